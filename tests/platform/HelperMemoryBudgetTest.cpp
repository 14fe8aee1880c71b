// The helpers' one memory budget: takers are served in the order they came, a share larger than
// the whole budget (a helper's address space on a small machine) is served alone instead of
// never, and a taker whose stop is requested leaves its place to the next.

#include "platform/HelperMemoryBudget.h"
#include "support/Waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using Share = platform::HelperMemoryBudget::Share;

bool Ready(std::future<Share>& taken)
{
    return taken.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

}  // namespace

TEST(HelperMemoryBudget, ASharePastTheWholeBudgetIsServedAloneAndInItsTurn)
{
    platform::HelperMemoryBudget budget(3);
    Share first = budget.Take(2, {});
    ASSERT_TRUE(first.Held());
    std::stop_source largeStop;
    auto large = std::async(std::launch::async, [&] { return budget.Take(5, largeStop.get_token()); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return budget.Waiting() == 1; }));
    // One more fits beside the first, but came after the large one: it waits its turn.
    auto small = std::async(std::launch::async, [&] { return budget.Take(1, {}); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return budget.Waiting() == 2; }));
    EXPECT_FALSE(Ready(large));
    EXPECT_FALSE(Ready(small));

    first.Release();
    ASSERT_EQ(large.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready)
        << "a share larger than the budget was never served";
    Share alone = large.get();
    EXPECT_TRUE(alone.Held());
    EXPECT_FALSE(Ready(small)) << "nothing beside a share past the budget";
    alone.Release();
    ASSERT_EQ(small.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready);
    EXPECT_TRUE(small.get().Held());
    EXPECT_EQ(budget.Waiting(), 0);
}

TEST(HelperMemoryBudget, ATakerStoppedWhileWaitingLeavesItsPlaceToTheNext)
{
    platform::HelperMemoryBudget budget(2);
    Share held = budget.Take(1, {});
    std::stop_source closed;
    auto stopped = std::async(std::launch::async, [&] { return budget.Take(2, closed.get_token()); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return budget.Waiting() == 1; }));
    auto next = std::async(std::launch::async, [&] { return budget.Take(1, {}); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return budget.Waiting() == 2; }));

    closed.request_stop();
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready);
    EXPECT_FALSE(stopped.get().Held());
    ASSERT_EQ(next.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready)
        << "the next taker fits beside the held share once the stopped one is gone";
    EXPECT_TRUE(next.get().Held());
}
