/*
 * Measures how far text has grown on a scaled desktop and derives window and title sizes from that
 * growth.
 */
#include "uikit/TextScale.h"

#include "foundation/CCommonTool.h"
#include "uikit/FontSetup.h"
#include "uikit/ReportListSizing.h"

#include <QFontMetrics>
#include <QScreen>

#include <algorithm>

namespace uikit {

double TextScaleOn(const QScreen& screen)
{
    // 宋体 9 pt at 96 dots per inch.
    constexpr double kUnscaledTextPixels = 12.0;
    // Never below 1: a pixel ratio of 1.5 with 12-pixel text gives 1.5.
    return std::max(1.0, screen.devicePixelRatio() * ProgramTextPixelSize() / kUnscaledTextPixels);
}

std::optional<QSize> ScaledDesktopFractionBase(const QScreen& screen)
{
    if (TextScaleOn(screen) <= 1.0)
        return std::nullopt;
    constexpr QSize kUsualScreen(1600, 1000);
    constexpr int kUnscaledListTextPixels = 14;
    // List text of 21 pixels gives 1.5, so the base becomes 2400 x 1500.
    const double listGrowth = std::max(1.0, double(ScaledListFont(theCommonTool.GetDpiScale()).pixelSize()) / kUnscaledListTextPixels);
    return (QSizeF(kUsualScreen) * listGrowth).toSize();
}

int LargestTitleCellHeight(double scale)
{
    // Multiplied before the integer division, so a height of 17 gives 25, not 17.
    return QFontMetrics(ScaledListFont(scale)).height() * 3 / 2;
}

}  // namespace uikit
