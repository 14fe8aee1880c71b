#pragma once
// Runs xdotool with the arguments on the test's X server (real pointer and keys); true once it
// ended well within the suite's bound.

#include "support/Waits.h"

#include <QProcess>
#include <QStringList>

namespace testsupport {

inline bool XdoTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kPatientMs) && process.exitCode() == 0;
}

}  // namespace testsupport
