#include "export/PrintComposer.h"

#include "imaging/CDib.h"
#include "invoiceface/FacePaperSize.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// What an image without a recorded resolution is taken to have.
constexpr int kUnknownDpi = 96;
// What a picture whose resolution is no whole multiple of 50 dpi is printed as.
constexpr double kAssumedPictureDpi = 300.0;
// No box side is ever longer, whatever a picture claims.
constexpr double kLargestSide = 1 << 24;

}  // namespace

PrintPage PrintComposer::PageOf(const QPrinter& printer)
{
    PrintPage page;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    page.area = area.size();
    page.dpiX = printer.resolution();
    page.dpiY = printer.resolution();
    page.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return page;
}

QRect PrintComposer::Placed(const PrintPage& page, double width, double height)
{
    const double areaWidth = page.area.width();
    const double areaHeight = page.area.height();
    const double sx = width > areaWidth && areaWidth > 0 ? width / areaWidth : 1.0;
    const double sy = height > areaHeight && areaHeight > 0 ? height / areaHeight : 1.0;
    const double s = std::max(sx, sy);
    // Cut toward zero like every size here; the tolerance keeps a side that the division should
    // give exactly (the one that touches the edge) from losing a pixel to rounding. The clamp
    // only matters for a page without area, where nothing is shrunk.
    const int w = int(std::clamp(width / s + 1e-6, 0.0, kLargestSide));
    const int h = int(std::clamp(height / s + 1e-6, 0.0, kLargestSide));
    return QRect((page.area.width() - w) / 2, (page.area.height() - h) / 2, w, h);
}

QRect PrintComposer::PaperBox(const PrintPage& page, double width, double height)
{
    double w = std::trunc(width);
    double h = std::trunc(height);
    if (!page.landscape) std::swap(w, h);
    return Placed(page, w, h);
}

QRect PrintComposer::InvoiceBox(const PrintPage& page, int invoiceTypeCode)
{
    const FacePaper paper = FacePaperSize(invoiceTypeCode);
    return PaperBox(page, paper.widthInches * page.dpiX, paper.heightInches * page.dpiY);
}

QRect PrintComposer::BillInvoiceBox(const PrintPage& page, int invoiceTypeCode, const QSize& pixels, int xDpi, int yDpi,
                                    bool drawnPage)
{
    if (HasOwnPaperSize(invoiceTypeCode)) return InvoiceBox(page, invoiceTypeCode);
    const int horizontal = xDpi > 0 ? xDpi : kUnknownDpi;
    const int vertical = yDpi > 0 ? yDpi : kUnknownDpi;
    const bool recorded = horizontal % 50 == 0 || drawnPage;
    const double xScale = page.dpiX / (recorded ? horizontal : kAssumedPictureDpi);
    const double yScale = page.dpiY / (recorded ? vertical : kAssumedPictureDpi);
    return PaperBox(page, pixels.width() * xScale, pixels.height() * yScale);
}

QRect PrintComposer::VoucherBox(const PrintPage& page)
{
    return QRect(QPoint(0, 0), page.area);
}

QRect PrintComposer::AttachmentBox(const PrintPage& page, const QSize& pixels, int xDpi, int yDpi)
{
    const int horizontal = xDpi > 0 ? xDpi : kUnknownDpi;
    const int vertical = yDpi > 0 ? yDpi : kUnknownDpi;
    const double w0 = double(pixels.width()) * page.dpiX / horizontal;
    const double h0 = double(pixels.height()) * page.dpiY / (horizontal % 50 == 0 ? vertical : horizontal);
    return Placed(page, w0, h0);
}

bool PrintComposer::NeedsQuarterTurn(const QSize& box, const QSize& picture)
{
    const bool wideBox = box.width() > box.height();
    return (wideBox && picture.width() < picture.height()) || (!wideBox && picture.width() > picture.height());
}

void PrintComposer::DrawPicture(QPainter& painter, const CDib& picture, const QRect& box)
{
    if (picture.IsEmpty()) return;
    const QSize size(picture.GetWidth(), picture.GetHeight());
    if (!NeedsQuarterTurn(box.size(), size)) {
        picture.Draw(painter, box.x(), box.y(), box.width(), box.height(), true);
        return;
    }
    CDib turned(picture);
    turned.Rotate(nullptr, 1, 0);
    turned.Draw(painter, box.x(), box.y(), box.width(), box.height(), true);
}
