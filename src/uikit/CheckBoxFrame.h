#pragma once
// The check box the owner-drawn controls draw for a row, a header item or a combo entry: the
// style's check-box indicator in the largest square that fits the rectangle, centred in it.

#include <QRect>

class QPainter;
class QWidget;

namespace uikit {

// The square the box takes inside the rectangle.
QRect CheckBoxSquare(const QRect& rect);

void DrawCheckBoxFrame(QPainter& painter, const QRect& rect, bool checked, const QWidget* widget);

}  // namespace uikit
