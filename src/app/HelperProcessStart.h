#pragma once
// What every helper process of the program (platform/HelperProcess.h starts them) does before
// it takes its first input: read the counts it was given, tie its life to the thread of the
// program that started it, and hold itself to the address space it was given. Kept to the C
// library, so that a helper built without the C++ runtime can use it.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// A sanitizer reserves terabytes of address space for its own bookkeeping when the process
// starts, so no limit that leaves room for the work can be set under one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVORIUM_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TALVORIUM_HELPER_SANITIZED 1
#endif
#endif

namespace helperstart {

// Exit statuses of a helper that could not begin; the program fails the work it asked for.
constexpr int kBadArguments = 2;
constexpr int kOrphaned = 5;
constexpr int kNoLimit = 6;

// A count given on the command line: decimal digits only, not negative.
inline bool ParseCount(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

// Ends this process with the thread of the program that started it, however that ends. False
// when that had already ended before the signal was asked for: nobody reads what this process
// would answer, so it stops.
inline bool EndWithProgram(long long parent)
{
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == pid_t(parent);
}

// Holds this process to at most bytes of address space (none for 0, nor in a sanitizer build).
// A lower limit the program itself runs under is kept: no process may raise its own.
inline bool LimitAddressSpace(long long bytes)
{
#ifdef TALVORIUM_HELPER_SANITIZED
    (void)bytes;
    return true;
#else
    if (bytes <= 0)
        return true;
    rlimit inherited{};
    rlim_t most = rlim_t(bytes);
    if (::getrlimit(RLIMIT_AS, &inherited) == 0 && inherited.rlim_max != RLIM_INFINITY && inherited.rlim_max < most)
        most = inherited.rlim_max;
    const rlimit limit{most, most};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

// Both of the above; the exit status to end with when they fail, else 0.
inline int Begin(long long parent, long long addressSpace)
{
    if (!EndWithProgram(parent))
        return kOrphaned;
    return LimitAddressSpace(addressSpace) ? 0 : kNoLimit;
}

}  // namespace helperstart
