/*
 * Draws a check-box indicator through the widget's style into a pixmap, keeps that in Qt's
 * application-wide pixmap cache and copies it to the painter. CheckBoxSquare decides size and
 * place; only the size enters the cache key, so equal boxes at different positions share one
 * picture.
 */
#include "uikit/CheckBoxFrame.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace uikit {

QRect CheckBoxSquare(const QRect& rect)
{
    const int side = std::max(0, std::min(rect.width(), rect.height()));
    // In a rectangle 30 wide and 16 high the side is 16 and the box starts 7 pixels from the left.
    return QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
}

void DrawCheckBoxFrame(QPainter& painter, const QRect& rect, bool checked, const QWidget* widget)
{
    const QRect square = CheckBoxSquare(rect);
    if (square.isEmpty())
        return;
    // The style comes from the widget alone; without one nothing is drawn.
    QStyle* style = widget ? widget->style() : nullptr;
    if (!style)
        return;
    // A list shows the same few boxes on every row: drawn once per size and state, then copied.
    const QString key = QStringLiteral("talvorium-checkbox-%1-%2-%3-%4")
                            .arg(reinterpret_cast<quintptr>(style))
                            .arg(square.width())
                            .arg(checked ? 1 : 0)
                            .arg(painter.device() ? painter.device()->devicePixelRatio() : 1.0);
    QPixmap box;
    if (!QPixmapCache::find(key, &box)) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
        // Sized in device pixels: a side of 16 at ratio 1.5 needs 24. Setting the ratio lets the
        // drawing below go on in logical pixels.
        box = QPixmap(square.size() * ratio);
        box.setDevicePixelRatio(ratio);
        box.fill(Qt::transparent);
        QStyleOptionButton option;
        option.initFrom(widget);
        option.rect = QRect(QPoint(0, 0), square.size());
        // Replaces the state taken from the widget, so its focus or hover does not get into the
        // shared picture.
        option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        QPainter boxPainter(&box);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &boxPainter, widget);
        boxPainter.end();
        QPixmapCache::insert(key, box);
    }
    painter.drawPixmap(square.topLeft(), box);
}

}  // namespace uikit
