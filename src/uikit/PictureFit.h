#pragma once
// Where the report list and its header draw a picture inside a cell or a header item.

#include <QRect>
#include <QSize>

namespace uikit {

// The box of a picture of the given size fitted into the rectangle: as wide as the rectangle's
// height times the picture's whole-number aspect ratio (or as high as its width times it, for a
// rectangle that is not wider than high), centred, then inset by 15 % on every side. A box of
// width 0 or less means the picture is not drawn (a picture higher than wide, an empty picture).
QRect FitPictureIntoRect(const QRect& cell, const QSize& picture);

}  // namespace uikit
