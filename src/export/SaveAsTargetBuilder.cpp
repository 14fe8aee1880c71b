#include "export/SaveAsTargetBuilder.h"

#include "foundation/SafeBaseName.h"
#include "imaging/CScanFileNamer.h"
#include "uikit/FileNameConflictResolver.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kOfdMarker = QStringLiteral(".ofd,");
// Room for "(副NN)" and the companions' suffixes within a file name's 255 bytes.
constexpr int kNameBytes = 200;

// The text after the last "." of a server name, as a safe ending.
QString EndingOf(const QString& serverName)
{
    return SafeBaseName(serverName.mid(serverName.lastIndexOf(QLatin1Char('.')) + 1), QStringLiteral("jpg"), 16);
}

// The file name without its ending.
QString StemOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace

SaveAsTargetBuilder::SaveAsTargetBuilder(const QString& folder) : m_folder(QDir(folder).absolutePath()) {}

QString SaveAsTargetBuilder::InFolder(const QString& fileName, const QString& fallback) const
{
    // Joined as text: QDir::filePath would take a name starting with ":" for a resource path.
    const QString path = m_folder + QLatin1Char('/') + SafeBaseName(fileName, fallback, kNameBytes);
    return IsInsideFolder(path) ? path : m_folder + QLatin1Char('/') + SafeBaseName(fallback);
}

QString SaveAsTargetBuilder::FreeName(const QString& path)
{
    return QFileInfo::exists(path) ? FileNameConflictResolver::NewNameFor(path) : path;
}

QString SaveAsTargetBuilder::InvoiceTarget(const InvoiceInfo& invoice, const QDateTime& now) const
{
    const QString timeName = CScanFileNamer::NameFor(now, QLatin1Char('.') + EndingOf(invoice.imgPath));
    const QString& uploadName = invoice.annexTexts[AnnexText::origFileName];
    const QString name = uploadName.isEmpty() ? timeName : uploadName;
    return FreeName(InFolder(name, timeName));
}

QString SaveAsTargetBuilder::VoucherTarget(const QString& invoiceTarget, const QString& voucherServerName) const
{
    const QString name = StemOf(invoiceTarget) + QStringLiteral("_凭证.") + EndingOf(voucherServerName);
    return FreeName(InFolder(name, QStringLiteral("凭证.") + EndingOf(voucherServerName)));
}

QString SaveAsTargetBuilder::AttachmentTarget(const QString& invoiceTarget, int index, const QString& serverName,
                                              const QString& fileName) const
{
    const QString numbered = StemOf(invoiceTarget) + QStringLiteral("_附件_") +
                             QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0')) + QLatin1Char('.') +
                             EndingOf(serverName);
    const QString safeName = SafeBaseName(fileName, QString(), kNameBytes);
    const QString name = safeName.isEmpty() ? numbered : StemOf(invoiceTarget) + QStringLiteral("_附件_") + safeName;
    return FreeName(InFolder(name, SafeBaseName(numbered, QStringLiteral("附件"), kNameBytes)));
}

QString SaveAsTargetBuilder::OfdFilePart(const QString& serverName)
{
    const qsizetype marker = serverName.indexOf(kOfdMarker);
    return marker < 0 ? serverName : serverName.left(marker + 4);
}

QString SaveAsTargetBuilder::InputTimeDigits(const QString& inputTime)
{
    QString digits = inputTime;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    qsizetype fraction = dot < 0 ? digits.size() : digits.size() - dot - 1;
    for (; fraction < 3; ++fraction) digits += QLatin1Char('0');
    return digits.remove(QLatin1Char('.'));
}

QString SaveAsTargetBuilder::InvoiceServerName(const InvoiceInfo& invoice)
{
    QString name = OfdFilePart(invoice.imgPath);
    const QString& uploadName = invoice.annexTexts[AnnexText::origFileName];
    if (uploadName.isEmpty()) return name;
    name.replace(QStringLiteral("invoiceimg"), QStringLiteral("originalImgs"));
    name = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
    return name + InputTimeDigits(invoice.annexTexts[AnnexText::inputTime]) + QLatin1Char('_') + uploadName;
}

bool SaveAsTargetBuilder::IsInsideFolder(const QString& path) const
{
    const QFileInfo file(QDir::cleanPath(path));
    return file.absolutePath() == QDir::cleanPath(m_folder) && !file.fileName().isEmpty() &&
           file.fileName() != QStringLiteral(".") && file.fileName() != QStringLiteral("..");
}
