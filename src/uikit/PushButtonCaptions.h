#pragma once
// Push buttons whose places a page computes as fractions of its room: the size that still holds
// their captions at the program's font, which grows with the desktop's scale.

#include <QSize>

#include <vector>

class QPushButton;

namespace uikit {

// The size for each button of a row that a page planned `planned` large: grown where a caption
// would not fit the button's face (the part its style leaves for the text), so the row stays
// alike and every caption whole; `room` is what a caption keeps free around it besides, both
// sides together.
QSize SizeForCaptions(const std::vector<const QPushButton*>& row, QSize planned, QSize room = QSize(0, 0));

}  // namespace uikit
