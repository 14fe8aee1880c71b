// A check run beside other work: what it throws stays on its thread and refuses the data, and a
// check whose answer is no longer wanted is stopped rather than waited for to its end.

#include "imaging/CheckBeside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

using imaging::CheckBeside;

// A check that throws, on its own thread or on the caller's, is a no, and the program goes on.
TEST(CheckBeside, AThrowingCheckRefusesTheDataAndEndsNothingElse)
{
    const CheckBeside::Check throwers[] = {
        [](std::stop_token) -> bool { throw std::bad_alloc(); },
        [](std::stop_token) -> bool { throw std::runtime_error("unreadable"); },
        [](std::stop_token) -> bool { throw 7; },
    };
    for (const auto& check : throwers) {
        CheckBeside beside(check, QStringLiteral("a test check"));
        EXPECT_FALSE(beside.Answer());
        EXPECT_FALSE(CheckBeside::RunCaught(check, {}, QStringLiteral("a test check")));
    }
    CheckBeside passing([](std::stop_token) { return true; }, QStringLiteral("a test check"));
    EXPECT_TRUE(passing.Answer());
    EXPECT_TRUE(passing.Answer()) << "asked twice, the answer stays";
}

// A check that would run until told to stop ends when stopped, and when its owner goes without
// asking for its answer; it runs on a thread of its own meanwhile.
TEST(CheckBeside, ACheckWhoseAnswerIsNotWantedIsStopped)
{
    std::mutex mutex;
    std::condition_variable_any started;
    bool running = false;
    std::atomic<int> stopped = 0;
    const auto untilStopped = [&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        running = true;
        started.notify_all();
        std::condition_variable_any never;
        never.wait(lock, stop, [] { return false; });
        ++stopped;
        return true;
    };
    const auto waitRunning = [&] {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return running; });
        running = false;
    };
    {
        CheckBeside beside(untilStopped, QStringLiteral("a test check"));
        waitRunning();  // on its own thread, or this one would wait forever
        beside.Stop();
        EXPECT_EQ(stopped, 1);
    }
    {
        CheckBeside beside(untilStopped, QStringLiteral("a test check"));
        waitRunning();
    }
    EXPECT_EQ(stopped, 2);
}
