#pragma once
// Picture files of invoices drawn from their fields, at the paper size of their kind: what
// exports and printing use for an invoice without a scanned image of its own. Every face file
// of the program is made here.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/InvoiceFaceRenderer.h"

#include <QString>

#include <functional>

// File kinds of a face picture; the numbers are the ones the callers have always passed.
enum class InvoiceImageFormat { Jpeg = 1, Png = 2, Bmp = 3 };

// How one picture is written.
struct ImgSizeInfo
{
    int nImgType = int(InvoiceImageFormat::Jpeg);
    int nQuality = 80;   // JPEG quality, 0 to 100
    int nWidth = 0;      // pixels
    int nHeight = 0;
    int nDpi = 300;      // the density a JPEG records
};

// Draws one invoice at a time with a renderer of its own, on the calling thread; give each
// thread its own maker.
class InvoiceImageMaker
{
public:
    InvoiceImageMaker() = default;
    Q_DISABLE_COPY(InvoiceImageMaker)

    // Takes the record and its goods or flight rows (the first field keyed "invoiceLists" or
    // "flights", for every kind) for the next picture.
    void ParseInvoiceDetail(const InvoiceInfo& invoice);

    // Draws the kept record into a picture of the given size and writes it, safely replaced,
    // in the given format. The path gains the format's ending (".jpg", ".png", ".bmp") unless
    // its last three characters already are that ending in any letter case. Returns the path
    // written, or empty text when nothing was written (empty path or size, unknown format,
    // a folder that cannot be written).
    QString SaveInvoiceImage(const QString& path, const ImgSizeInfo& imgSize);

    // The renderer, with what ParseInvoiceDetail gave it.
    const InvoiceFaceRenderer& Renderer() const { return m_renderer; }

private:
    InvoiceFaceRenderer m_renderer{FaceVariant::ManagePage};
};

// The picture of the invoice as a JPEG of its kind's paper size at dpi (quality 80, the dpi
// recorded as its density), written to path or to path + ".jpg" when path does not end in
// "jpg" (any case). Returns the path written, or empty text when no file was written.
QString MakeInvoiceImage(const QString& path, const InvoiceInfo& invoice, int dpi);
// The picture of the invoice written as imgSize says (InvoiceImageMaker::SaveInvoiceImage).
QString MakeInvoiceImage(const QString& path, const InvoiceInfo& invoice, const ImgSizeInfo& imgSize);

// What a preview shows for an invoice without a picture of its own (entered by hand): a drawer
// that writes its face with MakeInvoiceImage at 300 dpi to the path it is given and returns the
// path written (empty when none). It holds its own copy of the invoice, so any thread may run it.
std::function<QString(const QString& path)> InvoiceFaceDrawer(InvoiceInfo invoice);
