/*
 * Fits a font to a line height by measuring it once and scaling it down if it is too tall.
 */
#include "uikit/CellHeightFont.h"

#include <QFontMetrics>

#include <algorithm>

namespace uikit {

QFont FontByCellHeight(const QString& face, int cellHeight, int weight)
{
    QFont font(face);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    const int target = std::max(1, cellHeight);
    font.setPixelSize(target);
    const int lineHeight = QFontMetrics(font).height();
    // Assumes line height grows in proportion to pixel size: target 20 measured as 25 gives 400 /
    // 25 = 16.
    if (lineHeight > target)
        font.setPixelSize(std::max(1, target * target / lineHeight));
    return font;
}

}  // namespace uikit
