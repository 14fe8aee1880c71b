#pragma once
// The settings view and its pages stand on a white background.

class QWidget;

namespace admin {

void PaintWhite(QWidget& page);

}  // namespace admin
