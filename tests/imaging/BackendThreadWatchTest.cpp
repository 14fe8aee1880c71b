#include "imaging/BackendThreadWatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

// A thread started inside the tracked call is watched: busy it is not quiet, blocked in a pipe
// read it is, and once it ended it is forgotten. Threads that existed before are not watched.
TEST(BackendThreadWatchTest, FollowsTheThreadsACallStarted)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::atomic<bool> spin{true}, earlierSpins{true};
    std::thread earlier([&] {
        while (earlierSpins)
            ;
    });

    BackendThreadWatch watch;
    std::thread reader;
    const int started = watch.Track([&] {
        reader = std::thread([&] {
            while (spin)
                ;
            char byte = 0;
            (void)::read(pipeEnds[0], &byte, 1);
        });
        return 7;
    });
    EXPECT_EQ(started, 7);
    ASSERT_FALSE(watch.Empty());
    EXPECT_FALSE(watch.WaitUntilQuiet(50ms)) << "a running thread may be anywhere";

    spin = false;
    EXPECT_TRUE(watch.WaitUntilQuiet(5s)) << "blocked in read, while the earlier thread still runs";
    EXPECT_FALSE(watch.Empty());

    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    reader.join();
    EXPECT_TRUE(watch.WaitUntilQuiet(5s));
    EXPECT_TRUE(watch.Empty()) << "an ended thread is forgotten";
    earlierSpins = false;
    earlier.join();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}
