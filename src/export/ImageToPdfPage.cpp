/*
 * Sizes and fills the page from one read of the picture; each failure returns before the removal,
 * so only a successful save costs the picture.
 */
#include "export/ImageToPdfPage.h"

#include "export/HaruDocument.h"
#include "export/PdfPageSize.h"

#include <QFile>

bool ImageToPdfPage(const QString& imagePath, const QString& pdfPath, int invoiceTypeCode, OutputFile::AtTarget atTarget,
                    bool drawnPage)
{
    QFile picture(imagePath);
    if (!picture.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = picture.readAll();
    picture.close();
    const std::optional<PdfPageSize> size = InvoicePageSizeOfBytes(bytes, invoiceTypeCode, drawnPage);
    if (!size)
        return false;
    HaruDocument document;
    if (!document.AddPicturePage(bytes, *size) || !document.SaveTo(pdfPath, nullptr, atTarget))
        return false;
    // The result is ignored: a picture that cannot be deleted still counts as exported.
    QFile::remove(imagePath);
    return true;
}
