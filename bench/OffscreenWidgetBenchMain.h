// The main of a bench that measures widgets: an offscreen application unless a platform is
// asked for, the program's font substitutions, then the inputs the bench prepares once.
#pragma once

#include "uikit/FontSetup.h"

#include <QApplication>

#include <benchmark/benchmark.h>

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
