#pragma once
// Runs independent pieces of work on several threads at once and waits for all of them.

#include <cstddef>
#include <functional>

// Calls work(0) … work(count - 1), each exactly once, on at most maxAtOnce threads (the calling
// thread among them), and returns when every call has returned. Each call writes only what
// belongs to its own index, so results keep their order whatever order the calls end in. A call
// that throws ends the run early: the first exception is thrown on the calling thread.
void ForEachSideBySide(std::size_t count, std::size_t maxAtOnce, const std::function<void(std::size_t)>& work);
