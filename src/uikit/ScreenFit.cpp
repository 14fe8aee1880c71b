#include "uikit/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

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

void ResizeToScreen(QWidget& window)
{
    // A body refilled since the window was last laid out (another invoice kind with more rows)
    // has a new size its layout has not heard of: its hint is asked for anew.
    for (ScrollingBody* body : window.findChildren<ScrollingBody*>())
        body->updateGeometry();
    const QSize wanted = window.sizeHint();
    QSize size = SizeOnScreen(window, wanted);
    // Cut short, a scrolling body shows a scroll bar: it gets the room of the bar rather than
    // lose that much of its other side. On a desktop scaled by a fraction the window manager sizes
    // a window in steps of whole device pixels and may leave it a pixel short: one to spare keeps
    // the body from a second bar.
    const qreal ratio = window.devicePixelRatioF();
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + (ratio == std::floor(ratio) ? 0 : 1);
    const QSize barsRoom(size.height() < wanted.height() ? bar : 0, size.width() < wanted.width() ? bar : 0);
    window.resize(SizeOnScreen(window, wanted + barsRoom));
}

ScrollingBody::ScrollingBody(QWidget* body, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(body);
    // The body keeps the dialog's own background.
    viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
}

QSize ScrollingBody::sizeHint() const
{
    const int frame = 2 * frameWidth();
    // A body of fixed size, placed by hand, has no hint of its own: its size is the hint then.
    const QSize body = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) : QSize();
    return body + QSize(frame, frame);
}

}  // namespace uikit
