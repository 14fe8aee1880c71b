#include "uikit/TextScale.h"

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
    return std::max(1.0, screen.devicePixelRatio() * ProgramTextPixelSize() / kUnscaledTextPixels);
}

int LargestTitleCellHeight(double scale)
{
    return QFontMetrics(ScaledListFont(scale)).height() * 3 / 2;
}

}  // namespace uikit
