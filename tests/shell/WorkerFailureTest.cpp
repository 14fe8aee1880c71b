// The shell's worker threads keep what their work throws from ending the program: a blocking run
// throws it again on the thread that waited for it, and the periodic requests' worker goes on with
// the next request.
#include "shell/BackgroundRequests.h"
#include "shell/RunWithoutFreezing.h"
#include "shell/WaitingDialogRun.h"
#include "support/RefusedAllocations.h"
#include "support/Waits.h"
#include "uikit/CDlgWaitingImg.h"

#include "foundation/WorkerFailure.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>
#include <stdexcept>

#include <gtest/gtest.h>

TEST(WorkerFailure, ABlockingRunThrowsOnTheCallersThread)
{
    EXPECT_THROW(RunWithoutFreezing<int>([]() -> int { throw std::runtime_error("no answer"); }), std::runtime_error);
    EXPECT_EQ(RunWithoutFreezing<int>([] { return 7; }), 7);
}

// A blocking run whose worker cannot post its end (memory run out for the call) still returns
// what the work gave: the run's loop finds the ended worker itself instead of waiting for ever.
TEST(WorkerFailure, ABlockingRunWhoseEndCannotBePostedStillReturns)
{
    ThrowInNextWorkOf(QStringLiteral("blocking run's report"));
    EXPECT_EQ(RunWithoutFreezing<int>([] { return 9; }), 9);
    ThrowInNextWorkOf(QStringLiteral("blocking run's report"));
    EXPECT_THROW(RunWithoutFreezing<int>([]() -> int { throw std::runtime_error("no answer"); }), std::runtime_error);
}

// A run behind the waiting animation whose worker cannot tell the dialog it is done (memory run
// out for the call) keeps that failure in the worker, and the dialog still closes with what the
// work gave: the call escaped the worker and ended the program.
TEST(WorkerFailure, AWaitingRunWhoseEndCannotBeToldStillReturns)
{
    CDlgWaitingImg dialog;
    WaitingDialogRun run(dialog);
    const int got = run.Run<int>([](const std::stop_token&) {
        testsupport::RefuseNextAllocationOnThisThread();
        return 11;
    });
    EXPECT_EQ(got, 11);
    EXPECT_FALSE(dialog.isVisible());
}

// A stoppable run hears its caller's stop inside the work, and the session's end alike.
TEST(WorkerFailure, AStoppableRunHearsItsCallersStop)
{
    std::stop_source stop;
    QTimer::singleShot(0, [&] { stop.request_stop(); });
    const bool heard = RunStoppable<bool>(
        [](std::stop_token token) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kPatientMs);
            while (!token.stop_requested() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return token.stop_requested();
        },
        stop.get_token());
    EXPECT_TRUE(heard);
}

TEST(WorkerFailure, APeriodicRequestThatThrowsLeavesTheNextOneToRun)
{
    QObject receiver;
    BackgroundRequests requests;
    std::optional<int> answered;
    requests.post<int>([]() -> int { throw std::bad_alloc(); }, &receiver, [&](int value) { answered = value; });
    requests.post<int>([] { return 5; }, &receiver, [&](int value) { answered = value; });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, 5);
}
