#pragma once
// How many re-verifications of the invoice management page are running, for the whole
// program. The re-verification counts itself in from the moment its worker starts until the
// worker ended (a cancelled run included); export and printing refuse while the count is above
// zero. Readable from any thread.

#include <atomic>

extern std::atomic<int> theReverifyCount;

// Counts one running re-verification for its lifetime.
class ReverifyCountScope
{
public:
    ReverifyCountScope() { ++theReverifyCount; }
    ~ReverifyCountScope() { --theReverifyCount; }
    ReverifyCountScope(const ReverifyCountScope&) = delete;
    ReverifyCountScope& operator=(const ReverifyCountScope&) = delete;
};
