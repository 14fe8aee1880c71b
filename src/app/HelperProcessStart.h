#pragma once
// What every helper process of the program (platform/HelperProcess.h starts them) does before
// it takes its first input: read the counts it was given, tie its life to the thread of the
// program that started it, seal itself off (no core dump, bounded files and descriptors, no
// process of its own started), and hold itself to the address space it was given. The program's spawn cannot set these limits
// (posix_spawn has no say over them); set here, they hold before any hostile byte is read. Kept
// to the C library, so that a helper built without the C++ runtime can use it.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the helpers' filter of system calls knows no other architecture yet"
#endif

// No process started by a helper: a hostile file that took a helper over can run no program
// (execve), nor start a process beyond its limits (fork, vfork, posix_spawn, a clone that is not
// a thread). The helper's own threads still start (Qt converts large pictures on pooled threads,
// and waits for them for good where one cannot start), which rules out RLIMIT_NPROC 0: the
// kernel counts threads against it (and the user's other processes, and root not at all). The
// kernel's filter of system calls holds every thread, for good, and cannot be lifted: no new
// privileges first, as an unprivileged filter requires. A call refused fails with EPERM; clone3
// says ENOSYS, as on an older kernel, since its flags lie in memory the filter cannot read: the C
// library then starts a thread with clone, whose flags it can.
inline bool StartNoProcesses()
{
#ifdef TALVORIUM_HELPER_SANITIZED
    // The leak checker stops the process at its end from a process of its own (a clone sharing
    // its memory, not a thread): a sanitizer's helper runs without the filter.
    return true;
#else
    // On a big-endian machine the flags' low word would lie four bytes further.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    constexpr unsigned refused = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    sock_filter program[] = {
        // Another architecture's calls (a 32-bit call on a 64-bit kernel) have other numbers.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
        // The x32 calls share the architecture, their numbers marked by a high bit.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        // clone: allowed for a thread only.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
#endif
}

// No core dump (a hostile file's bytes never land on the disk that way), no file written past
// kMostFileBytes, no more than kMostOpenFiles descriptors, no process started.
inline bool Seal()
{
    return LowerLimit(RLIMIT_CORE, 0) && LowerLimit(RLIMIT_FSIZE, rlim_t(kMostFileBytes)) && LowerLimit(RLIMIT_NOFILE, rlim_t(kMostOpenFiles))
        && StartNoProcesses();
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
