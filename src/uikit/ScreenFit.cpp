#include "uikit/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace uikit {

namespace {
// Room the desktop's window frame takes around a window (its title bar above all), which is not
// known before the window is first shown.
const QSize kFrameAllowance(16, 40);
}  // namespace

QSize SizeOnScreen(const QWidget& widget, QSize wanted)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? wanted.boundedTo(screen->availableGeometry().size() - kFrameAllowance) : wanted;
}

}  // namespace uikit
