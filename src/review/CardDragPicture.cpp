/*
 * Draws a card into an image with an alpha channel: first the rounded background, then the texts
 * in fixed shares of the size. Amount and seller share the left half, one above the other; the
 * date takes the third quarter and the check state the last. Text sizes come from the row height
 * and not from the picture's size.
 */
#include "review/CardDragPicture.h"

#include "review/CardGridPainter.h"
#include "uikit/CellHeightFont.h"

#include <QPainter>

namespace {

QColor CheckStateColour(int checkState)
{
    switch (checkState) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(0, 250, 0);
    case 4: return QColor(150, 150, 150);
    default: return QColor(Qt::black);
    }
}

QRect Span(double x1, double y1, double x2, double y2) { return CardGridPainter::Span(x1, y1, x2, y2); }

}  // namespace

QImage DrawCardDragPicture(const ScanCardInfo& card, QSize size, int itemHeight)
{
    // An image without width or height is null and cannot be painted on, so each side is at least
    // one pixel.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(50, 205, 50), 1));
    painter.setBrush(QColor(240, 255, 240));
    // The outline reaches one pixel beyond the rectangle at the right and bottom; one pixel less
    // each way keeps it inside the picture.
    painter.drawRoundedRect(QRect(QPoint(0, 0), size - QSize(1, 1)), 2.5, 2.5);

    // A row height of 40 gives cells of 16 pixels for the amount and 10 for the other texts.
    const QFont amountFont = uikit::FontByCellHeight(QStringLiteral("黑体"), static_cast<int>(itemHeight * 0.4));
    const QFont textFont = uikit::FontByCellHeight(QStringLiteral("黑体"), static_cast<int>(itemHeight * 0.25));
    const double w = size.width();
    const double h = size.height();
    constexpr int singleLine = Qt::AlignVCenter | Qt::TextSingleLine;
    constexpr int centred = Qt::AlignCenter | Qt::TextSingleLine;

    painter.setFont(amountFont);
    painter.setPen(Qt::black);
    painter.drawText(Span(0.05 * w, 0.05 * h, 0.5 * w, 0.5 * h), singleLine, CardGridPainter::AmountText(card.strAmount));
    painter.setFont(textFont);
    painter.setPen(QColor(50, 50, 50));
    // The lower left text may wrap within its half of the height; the others stay on a single
    // line.
    painter.drawText(Span(0.05 * w, 0.5 * h, 0.5 * w, h), Qt::AlignVCenter | Qt::TextWordWrap,
                     card.strSalesName.isEmpty() ? card.strInvType : card.strSalesName);
    painter.setPen(QColor(100, 100, 100));
    painter.drawText(Span(0.5 * w, 0, 0.75 * w, h), centred, card.strBillingDate);
    painter.setPen(CheckStateColour(card.nCheckState));
    painter.drawText(Span(0.75 * w, 0, w, h), centred, card.strCheckState);
    return picture;
}
