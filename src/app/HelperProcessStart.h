#pragma once
// What every helper process of the program (platform/HelperProcess.h starts them) does before
// it takes its first input: read the counts it was given, tie its life to the thread of the
// program that started it, seal itself off (no core dump, bounded files and descriptors), and
// hold itself to the address space it was given. The program's spawn cannot set these limits
// (posix_spawn has no say over them); set here, they hold before any hostile byte is read. Kept
// to the C library, so that a helper built without the C++ runtime can use it.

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

// The largest file a helper may write: the page helper writes one page's JPEG, whose pixels are
// at most CPdfPageRenderer::kMaxBitmapBytes (400 MiB) and whose coded bytes are fewer; a scan
// kept as its own JPEG is far smaller. A helper writing past it is ended by the kernel.
constexpr long long kMostFileBytes = 512LL << 20;
// The most descriptors a helper may hold: its pipes, the file it reads and writes, and the font
// files Poppler keeps open while it draws (a few dozen at most).
constexpr long long kMostOpenFiles = 256;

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

// Holds this process to at most most of a resource, soft and hard alike, so that nothing in it
// raises the limit again. A lower limit the program itself runs under is kept: no process may
// raise its own. (The resource's type is the C library's own, an enumeration in C++.)
template <class Resource>
inline bool LowerLimit(Resource resource, rlim_t most)
{
    rlimit inherited{};
    if (::getrlimit(resource, &inherited) == 0 && inherited.rlim_max != RLIM_INFINITY && inherited.rlim_max < most)
        most = inherited.rlim_max;
    const rlimit limit{most, most};
    return ::setrlimit(resource, &limit) == 0;
}

// No core dump (a hostile file's bytes never land on the disk that way), no file written past
// kMostFileBytes, no more than kMostOpenFiles descriptors.
inline bool Seal()
{
    return LowerLimit(RLIMIT_CORE, 0) && LowerLimit(RLIMIT_FSIZE, rlim_t(kMostFileBytes)) && LowerLimit(RLIMIT_NOFILE, rlim_t(kMostOpenFiles));
}

// Holds this process to at most bytes of address space (none for 0, nor in a sanitizer build).
inline bool LimitAddressSpace(long long bytes)
{
#ifdef TALVORIUM_HELPER_SANITIZED
    (void)bytes;
    return true;
#else
    return bytes <= 0 || LowerLimit(RLIMIT_AS, rlim_t(bytes));
#endif
}

// All of the above; the exit status to end with when they fail, else 0.
inline int Begin(long long parent, long long addressSpace)
{
    if (!EndWithProgram(parent))
        return kOrphaned;
    return Seal() && LimitAddressSpace(addressSpace) ? 0 : kNoLimit;
}

}  // namespace helperstart
