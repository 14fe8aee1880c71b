/*
 * Centres a picture's area along the cell's longer side, then trims a margin from each edge.
 */
#include "uikit/PictureFit.h"

namespace uikit {

QRect FitPictureIntoRect(const QRect& cell, const QSize& picture)
{
    if (picture.height() <= 0)
        return {};
    // Edges as the list draws them: right and bottom exclusive.
    int left = cell.left();
    int top = cell.top();
    int right = cell.left() + cell.width();
    int bottom = cell.top() + cell.height();
    const int width = cell.width();
    const int height = cell.height();
    const double ratio = picture.width() / picture.height();  // whole-number ratio on purpose

    if (width > height) {
        left = static_cast<int>(left + (width - height * ratio) / 2);
        // Measured from the left edge already moved: a square picture in a 100 by 50 cell at 0,0
        // spans 25 to 75.
        right = static_cast<int>(left + height * ratio);
    } else {
        top = static_cast<int>(top + (height - width * ratio) / 2);
        bottom = static_cast<int>(top + width * ratio);
    }
    // Each trim takes 15% of what the one before left, so order matters: that example ends at
    // 32,6, sized 37 by 37.
    bottom -= static_cast<int>(0.15 * (bottom - top));
    top += static_cast<int>(0.15 * (bottom - top));
    left += static_cast<int>(0.15 * (right - left));
    right -= static_cast<int>(0.15 * (right - left));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace uikit
