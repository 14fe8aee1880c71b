#include "foundation/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <system_error>
#include <vector>

void ForEachSideBySide(std::size_t count, std::size_t maxAtOnce, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    // A call that throws stops the others from taking more; the first exception is thrown again
    // on the calling thread once every thread ended, never out of a helper thread.
    std::mutex failedMutex;
    std::exception_ptr failed;
    auto drain = [&] {
        try {
            for (std::size_t index = next++; index < count; index = next++)
                work(index);
        } catch (...) {
            next = count;
            const std::lock_guard lock(failedMutex);
            if (!failed)
                failed = std::current_exception();
        }
    };
    const std::size_t helpers = std::min(count, std::max<std::size_t>(maxAtOnce, 1)) - (count > 0 ? 1 : 0);
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(drain);
        } catch (const std::system_error&) {
            break;  // no thread to be had (memory run out): the ones started and this one do the rest
        }
    }
    drain();
    threads.clear();
    if (failed)
        std::rethrow_exception(failed);
}
