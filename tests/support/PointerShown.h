#pragma once
// The pointer a person sees over a widget: the program's override where one is set, else the
// widget's own, which Qt does not show while the widget is disabled (the arrow then).

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace testsupport {

inline Qt::CursorShape PointerShownOver(const QWidget& widget)
{
    if (const QCursor* program = QGuiApplication::overrideCursor())
        return program->shape();
    return widget.isEnabled() ? widget.cursor().shape() : Qt::ArrowCursor;
}

}  // namespace testsupport
