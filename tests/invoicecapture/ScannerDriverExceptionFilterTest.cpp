// The crash filter around scanner driver calls, in child processes that really die.

#include "invoicecapture/ScannerDriverExceptionFilter.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct ChildEnd {
    int signal = 0;  // the signal that ended the child, 0 when it exited
    std::string errorText;
};

// Runs body in a forked child whose standard error is collected; no core file is written. The
// child's fault signals start from their default action: a sanitizer build has put its own
// handlers there, which report the fault and exit instead of ending by the signal.
ChildEnd RunInChild(const std::function<void()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            ::signal(fault, SIG_DFL);
        body();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildEnd end;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        end.errorText.append(buffer, size_t(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

// Stores to an address on the first page, which is never mapped. Not through a null pointer: the
// undefined-behaviour checks of a sanitizer build would stop there before the access faults.
int StoreToTheFirstPage()
{
    volatile int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{16});
    *nowhere = 1;
    return 0;
}

// The body of a child started as a new copy of the test program: no core file, and SIGABRT from its
// default action (see RunInChild).
void AbortOnAnotherThreadDuringADriverCall()
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGABRT, SIG_DFL);
    ScannerDriverExceptionFilter::Run([] {
        std::thread([] { ::raise(SIGABRT); }).join();
        return 0;
    });
}

const std::string kMessage = "扫描仪驱动异常,请检查驱动是否正常！";

TEST(ScannerDriverExceptionFilter, AFaultInsideADriverCallIsNamedAndEndsTheProcessByItsSignal)
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        SCOPED_TRACE(signal);
        const ChildEnd end = RunInChild([signal] {
            ScannerDriverExceptionFilter::Run([signal] { return ::raise(signal); });
        });
        EXPECT_EQ(end.signal, signal);
        EXPECT_EQ(end.errorText, kMessage + "\n");
    }
    // A real bad access, not a raised signal: the faulting instruction runs again on return from
    // the handler and meets the default action.
    const ChildEnd end = RunInChild([] {
        ScannerDriverExceptionFilter::Run(StoreToTheFirstPage);
    });
    EXPECT_EQ(end.signal, SIGSEGV);
    EXPECT_EQ(end.errorText, kMessage + "\n");
}

TEST(ScannerDriverExceptionFilter, FaultsOutsideTheDriverCallAreNotBlamedOnTheScanner)
{
    const ChildEnd after = RunInChild([] {
        ScannerDriverExceptionFilter::Run([] { return 0; });
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(after.signal, SIGSEGV);
    EXPECT_EQ(after.errorText, "");

    // Another thread's fault while the scanner's call runs. A child forked from this test process,
    // which runs threads of its own, may not start a thread, so this one runs in a freshly started
    // copy of the test program; its standard error must stay empty.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AbortOnAnotherThreadDuringADriverCall(), testing::KilledBySignal(SIGABRT), "^$");
}

void OwnHandler(int) {}

TEST(ScannerDriverExceptionFilter, ThePreviousHandlersComeBackAfterOverlappingCalls)
{
    struct sigaction own {};
    own.sa_handler = OwnHandler;
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGFPE, &own, &saved), 0);
    {
        const ScannerDriverExceptionFilter first;
        {
            const ScannerDriverExceptionFilter second;  // another scan worker's call
        }
        struct sigaction during {};
        ::sigaction(SIGFPE, nullptr, &during);
        EXPECT_NE(during.sa_handler, &OwnHandler) << "still filtered while the first call runs";
    }
    struct sigaction after {};
    ::sigaction(SIGFPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, &OwnHandler);
    ::sigaction(SIGFPE, &saved, nullptr);
}

}  // namespace
