// A worker thread held in a system call that does not return (here a read of a pipe no one
// writes to, as a stalled share holds a read) is given up after the bound: the wait ends, the
// worker reaches nothing of its owner from then on, and it ends by itself once let go.

#include "platform/BoundedThread.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <unistd.h>

TEST(BoundedThread, AWorkerHeldInASystemCallIsGivenUpAndReachesNothingAfter)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::atomic<bool> readReturned{false};
    std::atomic<bool> reachedOwner{false};
    std::atomic<bool> toldBeforeGivenUp{false};
    {
        platform::BoundedThread worker([&] {
            toldBeforeGivenUp = platform::BoundedThread::WhileWaitedFor([] {});
            char byte = 0;
            (void)::read(pipeEnds[0], &byte, 1);
            readReturned = true;
            reachedOwner = platform::BoundedThread::WhileWaitedFor([&] {});
        });
        EXPECT_FALSE(worker.JoinWithin(std::chrono::milliseconds(50)));
        EXPECT_FALSE(worker.Joinable());
        EXPECT_EQ(platform::BoundedThread::GivenUpStillRunning(), 1);
    }
    EXPECT_TRUE(toldBeforeGivenUp);
    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    EXPECT_TRUE(testsupport::WaitUntil([] { return platform::BoundedThread::GivenUpStillRunning() == 0; }));
    EXPECT_TRUE(readReturned);
    EXPECT_FALSE(reachedOwner) << "a worker given up on still reached its owner";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    // One that ends within the bound is joined.
    platform::BoundedThread quick([] {});
    EXPECT_TRUE(quick.JoinWithin());
    EXPECT_TRUE(quick.Ended());
}
