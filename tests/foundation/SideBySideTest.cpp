// Work side by side: a call that throws on a helper thread is thrown again on the calling thread
// once every thread ended, never out of the helper thread.
#include "foundation/SideBySide.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

TEST(SideBySide, EveryIndexOnceAndAThrowReachesTheCaller)
{
    std::vector<std::atomic<int>> calls(40);
    ForEachSideBySide(calls.size(), 4, [&](std::size_t index) { ++calls[index]; });
    for (const auto& count : calls)
        EXPECT_EQ(count.load(), 1);

    std::atomic<int> ran{0};
    EXPECT_THROW(ForEachSideBySide(40, 4,
                                   [&](std::size_t index) {
                                       ++ran;
                                       if (index % 7 == 3)
                                           throw std::runtime_error("failed");
                                   }),
                 std::runtime_error);
    EXPECT_GE(ran.load(), 1);
}
