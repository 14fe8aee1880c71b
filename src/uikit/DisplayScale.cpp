/*
 * Scales by the primary screen alone: 144 logical dots per inch give 1.5, and no screen gives 1.0.
 */
#include "uikit/DisplayScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace uikit {

double DisplayScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    return std::max(1.0, screen->logicalDotsPerInchY() / 96.0);
}

}  // namespace uikit
