#pragma once
// For targets that run widgets: one QApplication on the offscreen platform for the whole run,
// and fontconfig's caches kept out of the leak report. Include from one source of the target.

#include <QApplication>

// Fontconfig keeps the patterns of every font fallback it resolves for the life of the process;
// Qt's font database never hands them back, so they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends, like the program's own application object.
    static QApplication* app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}
