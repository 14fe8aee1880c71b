#include "invoicecapture/ScannerDriverExceptionFilter.h"

#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int kFilteredSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kFilteredSignals / sizeof kFilteredSignals[0];
constexpr char kMessage[] = "扫描仪驱动异常,请检查驱动是否正常！\n";

// Written under the mutex by the threads that enter and leave; read by the handler, which runs
// only while installed, that is while the saved actions are complete and unchanged.
std::mutex g_mutex;
int g_callsInside = 0;
struct sigaction g_previous[kSignalCount];

// Set while this thread is inside a driver call. The filtered signals are delivered to the thread
// that raised them, so the handler can tell the scanner's faults from everyone else's.
thread_local bool t_insideDriverCall = false;

void WriteMessage()
{
    const char* text = kMessage;
    size_t left = sizeof kMessage - 1;
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

// Only async-signal-safe calls from here on.
void OnFatalSignal(int signal)
{
    if (t_insideDriverCall)
        WriteMessage();
    for (int i = 0; i < kSignalCount; ++i) {
        if (kFilteredSignals[i] == signal) {
            ::sigaction(signal, &g_previous[i], nullptr);
            break;
        }
    }
    // Blocked while this handler runs; delivered with the previous action once it returns. A
    // fault of an instruction happens again on return and meets that action as well.
    ::raise(signal);
}

}  // namespace

ScannerDriverExceptionFilter::ScannerDriverExceptionFilter()
{
    const std::lock_guard lock(g_mutex);
    if (g_callsInside++ == 0) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kFilteredSignals[i], &action, &g_previous[i]);
    }
    m_outermostOnThread = !t_insideDriverCall;
    t_insideDriverCall = true;
}

ScannerDriverExceptionFilter::~ScannerDriverExceptionFilter()
{
    if (m_outermostOnThread)
        t_insideDriverCall = false;
    const std::lock_guard lock(g_mutex);
    if (--g_callsInside == 0) {
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kFilteredSignals[i], &g_previous[i], nullptr);
    }
}

const char* ScannerDriverExceptionFilter::Message()
{
    return kMessage;
}
