// The main of a bench that measures widgets: an offscreen application unless a platform is
// asked for, the program's font substitutions, then the inputs the bench prepares once.
#pragma once

#include "uikit/FontSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

// Shows the window and waits until the platform has exposed it, so repaint() really paints.
inline void ShowExposed(QWidget& widget)
{
    widget.show();
    QElapsedTimer waited;
    waited.start();
    while ((!widget.windowHandle() || !widget.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
}

inline int RunOffscreenWidgetBenchmarks(int argc, char** argv, void (*prepareInputs)() = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    if (prepareInputs)
        prepareInputs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
