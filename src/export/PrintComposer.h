#pragma once
// Where each picture of a print-out goes on its page, and how it is drawn there. An invoice
// picture lies at the real size of its kind's paper in the middle of the printable area, turned
// with the page (a portrait page takes the invoice across); a voucher covers the whole area; an
// attachment keeps its physical size unless it is larger than the area, when it shrinks with
// its proportions until it touches the edges on one side. Every box fits inside the area.

#include <QRect>
#include <QSize>

class CDib;
class QPainter;
class QPrinter;

// The printable area of a page in device pixels and the device's resolution.
struct PrintPage {
    QSize area;
    double dpiX = 0;
    double dpiY = 0;
    bool landscape = false;
};

class PrintComposer {
public:
    // The page of a printer set up by the print dialog.
    static PrintPage PageOf(const QPrinter& printer);

    // The box of an invoice picture of that invoice type.
    static QRect InvoiceBox(const PrintPage& page, int invoiceTypeCode);
    // The box of an invoice picture in a bill's print-out: the paper size of its type like
    // InvoiceBox where the type has one of its own; for any other type the picture's physical
    // size, from its resolution when the horizontal one is a whole multiple of 50 dpi or the
    // picture is a PDF page the program drew (drawnPage, at the page's own size), else as if it
    // were 300 dpi (0 counts as 96, so also 300). Turned with the page and centred.
    static QRect BillInvoiceBox(const PrintPage& page, int invoiceTypeCode, const QSize& pixels, int xDpi, int yDpi,
                                bool drawnPage = false);
    // The whole printable area.
    static QRect VoucherBox(const PrintPage& page);
    // The box of an attachment of that many pixels at that resolution (0 counts as 96 dpi). The
    // height is converted with the vertical resolution only when the horizontal one is a whole
    // multiple of 50 dpi, else with the horizontal one.
    static QRect AttachmentBox(const PrintPage& page, const QSize& pixels, int xDpi, int yDpi);

    // Whether a picture of that size is turned before it is drawn into the box: a wide box and a
    // tall picture, or a box not wider than tall and a wide picture. A square never turns.
    static bool NeedsQuarterTurn(const QSize& box, const QSize& picture);
    // Draws the picture stretched into the box, turned a quarter clockwise first when it lies
    // across the box; smoothly scaled. Nothing for an empty picture.
    static void DrawPicture(QPainter& painter, const CDib& picture, const QRect& box);

private:
    // A box of paper of that size turned with the page: a portrait page takes it across.
    static QRect PaperBox(const PrintPage& page, double width, double height);
    // The box fitted into the area with its proportions kept, then centred.
    static QRect Placed(const PrintPage& page, double width, double height);
};
