#pragma once
// 另存为 and 打印 of the invoice review dialog: the shown invoice's own file, its verification
// voucher and its attachments saved into a folder or printed one page each, as the reviewer
// ticks them. The dialog keeps one of these and hands it the invoice and its review mode with
// each command; attachments are taken only in the browse review (mode 2). The invoice picture
// drawn from the fields is made here too, off any widget.
//
// Save-as reports nothing at the end: a file that could not be fetched is simply not there.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/GoodsRows.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CRawImage;
class QPainter;
class QRect;
class QWidget;

class ReviewInvoiceFiles {
public:
    // The dialog owns the commands and lends its window to their dialogs.
    explicit ReviewInvoiceFiles(QWidget* dialog);
    ~ReviewInvoiceFiles();
    ReviewInvoiceFiles(const ReviewInvoiceFiles&) = delete;
    ReviewInvoiceFiles& operator=(const ReviewInvoiceFiles&) = delete;

    // 另存为: asks which files and which folder, then fetches them there under names that
    // overwrite nothing.
    void OnSaveAs(const InvoiceInfo& invoice, int reviewMode);
    // 打印: asks which files and which printer, then prints them.
    void OnPrint(const InvoiceInfo& invoice, int reviewMode);

    // The invoice drawn from its fields as a JPEG of its kind's paper size at 300 dpi (quality
    // 80); the path gains ".jpg" unless it ends in "jpg". Returns the path written, or empty text.
    QString DrawInvoicePicture(const QString& path, InvoiceInfo record);
    // The record becomes the pictured invoice, with the goods or flight rows of its first field
    // keyed "invoiceLists" or "flights".
    void SetPictureRows(InvoiceInfo record);
    // Draws the pictured invoice into a picture of width × height and writes it: format 1 JPEG
    // (with quality, 300 dpi recorded), 2 PNG, 3 BMP, the path gaining the format's ending unless
    // it has it. False when nothing was written, also for any other format.
    bool SaveInvoiceImage(QString path, int format, int quality, int width, int height);
    // Draws the print image stretched into the box, turned a quarter first when it lies across
    // the box; nothing without a print image. The angle is not used.
    void DrawPrintImage(QPainter& painter, const QRect& box, int angle);
    // Index of Qt's image writer for that MIME type, its format name in format; -1 without one.
    static int GetEncoderClsid(const QString& mimeType, QByteArray* format);

    const InvoiceInfo& PictureInvoice() const { return m_pictureInvoice; }
    const GoodsRows& PictureRows() const { return m_pictureRows; }

private:
    QWidget* m_dialog;
    InvoiceInfo m_pictureInvoice;
    GoodsRows m_pictureRows;
    // The picture of the page being printed; exists only while that page is drawn.
    std::unique_ptr<CRawImage> m_pPrintImage;
};
