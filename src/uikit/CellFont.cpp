/*
 * Builds a font by setting its pixel height first, then stretching it to the wanted average width.
 */
#include "uikit/CellFont.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace uikit {

QFont MakeCellFont(int height, int width)
{
    QFont font(QStringLiteral("宋体"));
    font.setStyleHint(QFont::Serif);
    if (height != 0)
        font.setPixelSize(std::max(1, std::abs(height)));
    if (width != 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        // Measured at the height just set: width 8 against a natural 10 gives a stretch of 80
        // percent. Signs of both arguments are ignored.
        if (natural > 0)
            font.setStretch(std::clamp(std::abs(width) * 100 / natural, 1, 4000));
    }
    return font;
}

}  // namespace uikit
