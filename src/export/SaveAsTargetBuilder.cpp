#include "export/SaveAsTargetBuilder.h"

#include "foundation/DirectoryEntry.h"
#include "foundation/RenameWithoutReplacing.h"
#include "foundation/SafeBaseName.h"
#include "imaging/CScanFileNamer.h"
#include "uikit/FileNameConflictResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>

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

// "<stem><tail>" within the name budget: a long name loses the end of its stem, never the tail
// that tells the companions apart ("_凭证.png", "_附件_合同.docx").
QString StemAndTail(const QString& stem, const QString& tail)
{
    const int tailBytes = int(tail.toUtf8().size());
    return SafeBaseName(stem, QStringLiteral("发票"), kNameBytes - tailBytes) + tail;
}

// The ending a picture of this content is known by, with the other endings it goes under;
// empty for anything that is not a picture Qt recognises.
QStringList EndingsOfContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file);  // no name given: the format comes from the bytes alone
    const QByteArray format = reader.format();
    if (format == "jpeg" || format == "jpg") return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")};
    if (format == "png") return {QStringLiteral("png")};
    if (format == "bmp") return {QStringLiteral("bmp"), QStringLiteral("dib")};
    if (format == "tiff" || format == "tif") return {QStringLiteral("tif"), QStringLiteral("tiff")};
    if (format == "gif") return {QStringLiteral("gif")};
    return {};
}

}  // namespace

SaveAsTargetBuilder::SaveAsTargetBuilder(const QString& folder) : m_folder(QDir(folder).absolutePath()) {}

QString SaveAsTargetBuilder::InFolder(const QString& fileName, const QString& fallback) const
{
    // Joined as text: QDir::filePath would take a name starting with ":" for a resource path.
    const QString path = m_folder + QLatin1Char('/') + SafeBaseName(fileName, fallback, kNameBytes);
    return IsInsideFolder(path) ? path : m_folder + QLatin1Char('/') + SafeBaseName(fallback);
}

QString SaveAsTargetBuilder::Claim(const QString& path)
{
    const auto claimed = [this](const QString& candidate) { return m_claimed.contains(candidate); };
    const QString free = HasDirectoryEntry(path) || claimed(path) ? FileNameConflictResolver::NewNameFor(path, claimed)
                                                                   : path;
    m_claimed.insert(free);
    return free;
}

QString SaveAsTargetBuilder::MatchEndingToContents(const QString& target)
{
    const QStringList endings = EndingsOfContents(target);
    const QString name = QFileInfo(target).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ending = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (endings.isEmpty() || endings.contains(ending)) return target;
    const QString moved = Claim(InFolder(StemOf(target) + QLatin1Char('.') + endings.front(), name));
    // The new name was free a moment ago; should anything have taken it since, or the move fail
    // otherwise, the file stays where it was written.
    if (RenameWithoutReplacing(AT_FDCWD, QFile::encodeName(target).constData(), AT_FDCWD,
                               QFile::encodeName(moved).constData()) != 0)
        return target;
    m_claimed.remove(target);
    return moved;
}

QString SaveAsTargetBuilder::InvoiceTarget(const InvoiceInfo& invoice, const QDateTime& now)
{
    const QString timeName = CScanFileNamer::NameFor(now, QLatin1Char('.') + EndingOf(invoice.imgPath));
    const QString& uploadName = invoice.annexTexts[AnnexText::origFileName];
    const QString name = uploadName.isEmpty() ? timeName : uploadName;
    return Claim(InFolder(name, timeName));
}

QString SaveAsTargetBuilder::VoucherTarget(const QString& invoiceTarget, const QString& voucherServerName)
{
    const QString name = StemAndTail(StemOf(invoiceTarget), QStringLiteral("_凭证.") + EndingOf(voucherServerName));
    return Claim(InFolder(name, QStringLiteral("凭证.") + EndingOf(voucherServerName)));
}

QString SaveAsTargetBuilder::AttachmentTarget(const QString& invoiceTarget, int index, const QString& serverName,
                                              const QString& fileName)
{
    const QString numberTail = QStringLiteral("_附件_") + QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0')) +
                               QLatin1Char('.') + EndingOf(serverName);
    const QString numbered = StemAndTail(StemOf(invoiceTarget), numberTail);
    // The attachment's own name keeps at most half the budget, its ending included.
    const QString safeName = SafeBaseName(fileName, QString(), kNameBytes / 2);
    const QString name =
        safeName.isEmpty() ? numbered : StemAndTail(StemOf(invoiceTarget), QStringLiteral("_附件_") + safeName);
    return Claim(InFolder(name, SafeBaseName(numbered, QStringLiteral("附件"), kNameBytes)));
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
