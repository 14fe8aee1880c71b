#pragma once
// Turns a crash inside a scanner driver into a line that says so. While a thread is inside a
// driver call the process has a handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT that, for
// a signal raised on that thread, writes "扫描仪驱动异常,请检查驱动是否正常！" to standard error;
// then it puts the previous action back and raises the signal again, so the process ends as it
// would have without us (core dump, a crash reporter's own handler). The handlers are installed
// only around the call and the previous ones come back after it: a fault elsewhere, or later, is
// never blamed on the scanner. Calls on several threads may overlap; the first installs, the last
// restores.

#include <utility>

class ScannerDriverExceptionFilter {
public:
    // Installs the handlers for the life of the object (counted across threads) and marks this
    // thread as inside a driver call.
    ScannerDriverExceptionFilter();
    ~ScannerDriverExceptionFilter();
    ScannerDriverExceptionFilter(const ScannerDriverExceptionFilter&) = delete;
    ScannerDriverExceptionFilter& operator=(const ScannerDriverExceptionFilter&) = delete;

    // Runs one driver call under the filter and returns its result.
    template <class Call>
    static auto Run(Call&& call)
    {
        const ScannerDriverExceptionFilter filter;
        return std::forward<Call>(call)();
    }

    // The text written to standard error.
    static const char* Message();

private:
    bool m_outermostOnThread = false;
};
