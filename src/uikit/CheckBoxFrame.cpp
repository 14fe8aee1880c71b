#include "uikit/CheckBoxFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace uikit {

QRect CheckBoxSquare(const QRect& rect)
{
    const int side = std::max(0, std::min(rect.width(), rect.height()));
    return QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
}

void DrawCheckBoxFrame(QPainter& painter, const QRect& rect, bool checked, const QWidget* widget)
{
    const QRect square = CheckBoxSquare(rect);
    if (square.isEmpty())
        return;
    QStyleOptionButton option;
    if (widget)
        option.initFrom(widget);
    option.rect = square;
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QStyle* style = widget ? widget->style() : nullptr;
    if (!style)
        return;
    painter.save();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    painter.restore();
}

}  // namespace uikit
