#pragma once
// What the screen shows of a widget, as it was last drawn and handed to the display, never a fresh
// rendering (QWidget::grab paints the widget anew and so hides a stale picture): on an X server the
// pixels the server holds, on the offscreen platform the window's backing store.

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace testsupport {

inline QImage ShownPixels(const QWidget& widget)
{
    QScreen* screen = widget.screen();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint place = widget.mapToGlobal(QPoint(0, 0));
        return screen->grabWindow(0, place.x(), place.y(), widget.width(), widget.height()).toImage();
    }
    const QWidget* window = widget.window();
    const QPoint place = widget.mapTo(window, QPoint(0, 0));
    return screen->grabWindow(window->winId(), place.x(), place.y(), widget.width(), widget.height()).toImage();
}

}  // namespace testsupport
