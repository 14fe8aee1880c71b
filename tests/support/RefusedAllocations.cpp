#include "support/RefusedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>

namespace {

thread_local bool t_refuseNext = false;
std::atomic<bool> g_refuseInHandlers{false};
std::atomic<std::thread::id> g_sparedThread{};
std::atomic<int> g_refused{0};

bool Refused()
{
    if (t_refuseNext) {
        t_refuseNext = false;
        return true;
    }
    // std::current_exception neither allocates nor throws: it only counts a reference.
    return g_refuseInHandlers.load() && std::this_thread::get_id() != g_sparedThread.load() && std::current_exception() != nullptr;
}

}  // namespace

namespace testsupport {

void RefuseNextAllocationOnThisThread()
{
    t_refuseNext = true;
}

RefusedInCatchHandlers::RefusedInCatchHandlers()
{
    g_sparedThread.store(std::this_thread::get_id());
    g_refuseInHandlers.store(true);
}

RefusedInCatchHandlers::~RefusedInCatchHandlers()
{
    g_refuseInHandlers.store(false);
}

int RefusedInCatchHandlers::Refused()
{
    return g_refused.load();
}

}  // namespace testsupport

// The replacement allocates with malloc and frees with free, as the C++ library's own does, so that
// a sanitizer sees each block freed as it was allocated.
void* operator new(std::size_t size)
{
    if (Refused()) {
        g_refused.fetch_add(1);
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
