#pragma once
// What every helper process of the program (platform/HelperProcess.h starts them) does before
// it takes its first input: read the counts it was given, tie its life to the thread of the
// program that started it, hold itself to the address space and CPU time it was given, and seal
// itself off: no core dump and not dumpable, bounded files and descriptors, reads only beneath
// the folders its work needs and no write anywhere, and an allowlist of system calls. The
// program's spawn cannot set these (posix_spawn has no say over them); set here, they hold before
// any hostile byte is read. The documents come as descriptors the program opened
// (HelperDescriptors.h), so a helper needs no path of the user's. Kept to the C library, so that
// a helper built without the C++ runtime can use it.
//
// The seal holds on every kernel from Linux 5.13 on. Landlock (5.13) keeps the file system to
// the readable folders; where the kernel offers none, a mount namespace of the helper's own
// holds only those folders, where the kernel lets a user make one; where neither, the helper may
// read every file its user may read, and says so. The filter of system calls keeps what Landlock
// knows only from later versions (signals from 6.12: no F_SETOWN nor F_SETSIG; sockets: none at
// all), and without it no helper works (HelperFileSystemSeal.h, HelperCallFilter.h). What a
// helper cannot have of these it says once on its errors, and the program logs it
// (HelperSealNotice.h).
//
// What a helper that a hostile file took over can still do: read and write the descriptors it
// holds (its socket to the program, its errors pipe, the document it was handed), read files
// beneath its readable folders (fonts and their settings, Poppler's data, libraries), spend its
// CPU time (the program ends it past a request's, platform::HelperProcess::LimitCpuFromNow) and
// address space, and answer the program wrongly, which the program holds to what it asked. It
// cannot reach the program: the program is not dumpable
// (platform::HelperProcess::CloseProgramToHelpers), so /proc/<program>/{environ,fd,mem} and
// ptrace are closed to its user's other processes, and no helper is to the others.

#include "app/HelperCallFilter.h"
#include "app/HelperFileSystemSeal.h"
#include "platform/HelperStartStatus.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace helperstart {

// The largest file a helper may write. No helper writes a file: the page helper hands a page's
// picture back over its socket (the program writes the file) and the .xls reader its cells, and
// the document a helper is handed is open for reading only. This only bounds a helper that a
// hostile file took over: writing a file past it, it is ended by the kernel.
constexpr long long kMostFileBytes = 512LL << 20;
// The most descriptors a helper may hold: its pipes, the file it reads and writes, and the font
// files Poppler keeps open while it draws (a few dozen at most).
constexpr long long kMostOpenFiles = 256;

// How much of the kernel's sandbox the seal may use: all the running kernel offers, unless a test
// of the seal asks for what an older kernel offers (Landlock up to a version, none at 0; no filter
// of system calls). The helpers themselves always use all of it.
struct KernelOffers {
    static constexpr int kNewestLandlock = INT_MAX;
    int landlock = kNewestLandlock;
    bool callFilter = true;
};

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

// Holds this process to at most seconds of CPU time for its whole life, a hard limit nothing in
// it can raise; the soft one a second below it, so that the process hears SIGXCPU (and ends, its
// core dump refused) before the kernel kills it without a word.
inline bool LimitCpuTime(long long seconds)
{
    if (seconds <= 0)
        return true;
    if (!LowerLimit(RLIMIT_CPU, rlim_t(seconds)))
        return false;
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0)
        return false;
    limit.rlim_cur = limit.rlim_max > 1 ? limit.rlim_max - 1 : limit.rlim_max;
    return ::setrlimit(RLIMIT_CPU, &limit) == 0;
}

// No core dump (a hostile file's bytes never land on the disk that way), no file written past
// kMostFileBytes, no more than kMostOpenFiles descriptors, reads only beneath readable, not
// dumpable (its /proc entries and ptrace closed to its user's other processes, the other helpers
// among them), and the calls of AllowOnlyHelperCalls alone. 0 when sealed, else the exit status
// to end with, said on its errors.
inline int Seal(Readable readable, Work work, const KernelOffers& offers = {})
{
    if (!LowerLimit(RLIMIT_CORE, 0) || !LowerLimit(RLIMIT_FSIZE, rlim_t(kMostFileBytes)) || !LowerLimit(RLIMIT_NOFILE, rlim_t(kMostOpenFiles))
        || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return kNoLimit;
    // The file system first: a namespace of its own is made through its own /proc entries, which
    // an undumpable process may no longer write.
    if (!detail::CloseFileSystem(readable, offers.landlock) || ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 || !detail::AnswerRefusedCalls())
        return kNoLimit;
    if (!offers.callFilter || !AllowOnlyHelperCalls(work)) {
        detail::TellOfSeal("the kernel takes no filter of system calls (seccomp): a helper does not work unsealed");
        return kNoCallFilter;
    }
    return 0;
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

// All of the above, the CPU time of its whole life (none for 0) included; the exit status to end
// with when they fail, else 0.
inline int Begin(long long parent, long long addressSpace, long long cpuSeconds, Readable readable, Work work = Work::DrawsPages,
                 const KernelOffers& offers = {})
{
    if (!EndWithProgram(parent))
        return kOrphaned;
    if (!LimitAddressSpace(addressSpace) || !LimitCpuTime(cpuSeconds))
        return kNoLimit;
    return Seal(readable, work, offers);
}

}  // namespace helperstart
