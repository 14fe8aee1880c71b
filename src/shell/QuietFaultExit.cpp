/*
 * Turns five fatal signals into an immediate process exit, installed at most once.
 */
#include "shell/QuietFaultExit.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<bool> installed{false};

extern "C" void EndQuietly(int signalNumber)
{
    // _exit may be called in a signal handler and skips static destructors; signal 11 gives status
    // 139.
    _exit(128 + signalNumber);
}

}  // namespace

void QuietFaultExit::Install()
{
    if (installed.exchange(true))
        return;
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signalNumber, EndQuietly);
}

bool QuietFaultExit::IsInstalled()
{
    return installed.load();
}
