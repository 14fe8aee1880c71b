// The names of a save-as built from the service's texts: upload names, attachment names and
// server paths. Whatever they hold, every file lands directly inside the chosen folder.
#include "export/SaveAsTargetBuilder.h"
#include "FuzzInputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// The input split at NUL bytes into four texts.
std::vector<QString> Pieces(const uint8_t* data, size_t size)
{
    std::vector<QString> pieces(4);
    size_t piece = 0;
    QByteArray current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && piece < 3) {
            pieces[piece++] = QString::fromUtf8(current);
            current.clear();
        } else {
            current.append(char(data[i]));
        }
    }
    pieces[piece] = QString::fromUtf8(current);
    return pieces;
}

void MustBeInside(const QString& folder, const QString& path)
{
    const QFileInfo file(path);
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder)) std::abort();
    const QString name = file.fileName();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || name.contains(QLatin1Char('/')))
        std::abort();
    if (name.toUtf8().size() > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QDir(FuzzFolder()).absolutePath();
    const std::vector<QString> text = Pieces(data, size);
    InvoiceInfo invoice;
    invoice.imgPath = text[0];
    invoice.annexTexts[AnnexText::origFileName] = text[1];
    invoice.annexTexts[AnnexText::inputTime] = text[2];
    SaveAsTargetBuilder targets(folder);
    const QString invoiceTarget = targets.InvoiceTarget(invoice, QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7, 45)));
    const QString chosen[] = {invoiceTarget, targets.VoucherTarget(invoiceTarget, text[3]),
                              targets.AttachmentTarget(invoiceTarget, 0, text[0], text[3]),
                              targets.AttachmentTarget(invoiceTarget, 9999, text[3], QString())};
    // The files of one save never share a name.
    QSet<QString> distinct;
    for (const QString& target : chosen) {
        MustBeInside(folder, target);
        distinct.insert(target);
    }
    if (distinct.size() != int(std::size(chosen))) std::abort();
    if (!targets.IsInsideFolder(invoiceTarget)) std::abort();
    SaveAsTargetBuilder::InvoiceServerName(invoice);
    return 0;
}
