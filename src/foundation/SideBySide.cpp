#include "foundation/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ForEachSideBySide(std::size_t count, std::size_t maxAtOnce, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t index = next++; index < count; index = next++)
            work(index);
    };
    const std::size_t helpers = std::min(count, std::max<std::size_t>(maxAtOnce, 1)) - (count > 0 ? 1 : 0);
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(drain);
    drain();
}
