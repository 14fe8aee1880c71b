// The shell's worker threads keep what their work throws from ending the program: a blocking run
// throws it again on the thread that waited for it, and the periodic requests' worker goes on with
// the next request.
#include "shell/BackgroundRequests.h"
#include "shell/RunWithoutFreezing.h"
#include "support/Waits.h"

#include <QObject>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

TEST(WorkerFailure, ABlockingRunThrowsOnTheCallersThread)
{
    EXPECT_THROW(RunWithoutFreezing<int>([]() -> int { throw std::runtime_error("no answer"); }), std::runtime_error);
    EXPECT_EQ(RunWithoutFreezing<int>([] { return 7; }), 7);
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
