#pragma once
// What every helper process of the program (platform/HelperProcess.h starts them) does before
// it takes its first input: read the counts it was given, tie its life to the thread of the
// program that started it, hold itself to the address space and CPU time it was given, and seal
// itself off: no core dump, bounded files and descriptors, reads only beneath the folders its
// work needs and no write anywhere (where the kernel has Landlock), and an allowlist of system
// calls. The program's spawn cannot set these (posix_spawn has no say over them); set here, they
// hold before any hostile byte is read. The documents come as descriptors the program opened
// (HelperDescriptors.h), so a helper needs no path of the user's. Kept to the C library, so that
// a helper built without the C++ runtime can use it.
//
// What a helper that a hostile file took over can still do: read and write the descriptors it
// holds (its socket to the program, its errors pipe, the document it was handed), read files
// beneath its readable folders (fonts and their settings, Poppler's data, libraries) or, on a
// kernel without Landlock, any file its user may read, spend its CPU time and address space, and
// answer the program wrongly, which the program holds to what it asked. It cannot reach the
// program: the program is not dumpable (platform::HelperProcess::CloseProgramToHelpers), so
// /proc/<program>/{environ,fd,mem} and ptrace are closed to its user's other processes.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Folders (and files) a helper may read beneath, ended by a null: what its work needs besides the
// descriptors the program hands it. None for a helper that reads nothing but those.
using Readable = const char* const*;

namespace detail {

// The kernel's file-system sandbox (Landlock): reading only beneath the readable folders, writing,
// creating, removing, renaming and linking nowhere, connecting and binding no TCP port, reaching
// no abstract socket (a desktop's X server) and signalling no process outside this one's own
// sandbox, as far as the running kernel knows each of them; Landlock also closes ptrace and the
// /proc entries of every process outside the sandbox to it. A kernel without Landlock leaves the
// rest of the seal to do the work: true then.
constexpr unsigned long long kLandlockTruncate = 1ULL << 14;   // known from its version 3
constexpr unsigned long long kLandlockIoctlDevice = 1ULL << 15;  // from version 5
constexpr unsigned long long kLandlockNetBindTcp = 1ULL << 0;   // from version 4
constexpr unsigned long long kLandlockNetConnectTcp = 1ULL << 1;
constexpr unsigned long long kLandlockScopeAbstractUnix = 1ULL << 0;  // from version 6
constexpr unsigned long long kLandlockScopeSignal = 1ULL << 1;

struct LandlockRuleset {
    unsigned long long handledFs;
    unsigned long long handledNet;
    unsigned long long scoped;
};

struct __attribute__((packed)) LandlockBeneath {
    unsigned long long allowed;
    int parent;
};

inline bool ReadOnlyBeneath(Readable readable)
{
#if defined(TALVORIUM_HELPER_SANITIZED)
    // A sanitizer reads its process's /proc entries and writes its reports where it is told, at
    // the end: a sanitizer's helper runs without the sandbox, as without the filter.
    (void)readable;
    return true;
#elif defined(__NR_landlock_create_ruleset)
    const long version = ::syscall(__NR_landlock_create_ruleset, nullptr, 0, 1U /* LANDLOCK_CREATE_RULESET_VERSION */);
    if (version < 1)
        return true;
    constexpr unsigned long long kRead = (1ULL << 2) | (1ULL << 3);  // a file's bytes, a folder's names
    LandlockRuleset ruleset{};
    ruleset.handledFs = (1ULL << 13) - 1;  // executing, reading, writing, removing and making of every kind
    if (version >= 2)
        ruleset.handledFs |= 1ULL << 13;  // moving and linking across folders
    if (version >= 3)
        ruleset.handledFs |= kLandlockTruncate;
    if (version >= 5)
        ruleset.handledFs |= kLandlockIoctlDevice;
    unsigned long size = sizeof ruleset.handledFs;
    if (version >= 4) {
        ruleset.handledNet = kLandlockNetBindTcp | kLandlockNetConnectTcp;
        size += sizeof ruleset.handledNet;
    }
    if (version >= 6) {
        ruleset.scoped = kLandlockScopeAbstractUnix | kLandlockScopeSignal;
        size += sizeof ruleset.scoped;
    }
    const int rules = int(::syscall(__NR_landlock_create_ruleset, &ruleset, size, 0U));
    if (rules < 0)
        return false;
    // A place the kernel takes no rule for (some pseudo file systems) stays closed: the helper
    // reads less, never more.
    for (Readable place = readable; place && *place; ++place) {
        const int parent = ::open(*place, O_PATH | O_CLOEXEC);
        if (parent < 0)
            continue;  // not on this machine: nothing to read there
        struct stat what {};
        LandlockBeneath rule{kRead, parent};
        // A rule on a file may give only what a file has.
        if (::fstat(parent, &what) == 0 && !S_ISDIR(what.st_mode))
            rule.allowed = 1ULL << 2;
        ::syscall(__NR_landlock_add_rule, rules, 1 /* LANDLOCK_RULE_PATH_BENEATH */, &rule, 0U);
        ::close(parent);
    }
    const bool ok = ::syscall(__NR_landlock_restrict_self, rules, 0U) == 0;
    ::close(rules);
    return ok;
#else
    (void)readable;
    return true;
#endif
}

// The kernel's filter of system calls, an allowlist: a call not named here fails with EPERM.
class CallFilter {
public:
    static constexpr unsigned kAllow = SECCOMP_RET_ALLOW;
    static constexpr unsigned kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);

    void Return(unsigned action) { Put(BPF_STMT(BPF_RET | BPF_K, action)); }
    void LoadNumber() { Put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))); }
    void LoadArch() { Put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch))); }
    // Ends the process at a call of another architecture than arch (the value loaded).
    void RefuseOtherArch(unsigned arch)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0));
        Return(SECCOMP_RET_KILL_PROCESS);
    }
    // Refuses every call numbered from this on (the number loaded).
    void RefuseFrom(unsigned number)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, number, 0, 1));
        Return(kRefuse);
    }
    // The low or high word of an argument: system calls take their arguments as 64-bit words,
    // and the filter reads 32 bits at a time.
    void LoadArgument(int index, bool high = false)
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        Put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, unsigned(offsetof(seccomp_data, args) + 8 * index + (high ? 4 : 0))));
    }
    // Allows the call of this number as it comes.
    void Allow(long number)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, 1));
        Return(kAllow);
    }
    // The call of this number with action; its number reloaded afterwards.
    void Answer(long number, unsigned action)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, 1));
        Return(action);
    }
    // Allows the call of this number when no bit of refused is set in its argument, refuses it
    // otherwise; other calls go on to what follows.
    void AllowWithoutBits(long number, int argument, unsigned refused)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, 4));
        LoadArgument(argument);
        Put(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, refused, 0, 1));
        Return(kRefuse);
        Return(kAllow);
    }
    // Allows the call of this number when all bits of required are set in its argument.
    void AllowWithBits(long number, int argument, unsigned required)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, 5));
        LoadArgument(argument);
        Put(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, required));
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, required, 1, 0));
        Return(kRefuse);
        Return(kAllow);
    }
    // Allows the call of this number when its argument is one of values (up to four; a 64-bit
    // argument's high word zero), refuses it otherwise.
    void AllowWithArgument(long number, int argument, const unsigned* values, int count)
    {
        if (count < 1 || count > 4) {
            m_overflow = true;
            return;
        }
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, __u8(count + 5)));
        LoadArgument(argument, true);
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, __u8(count + 1)));
        LoadArgument(argument);
        for (int i = 0; i < count; ++i)
            Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, values[i], __u8(count - i), 0));
        Return(kRefuse);
        Return(kAllow);
    }

    bool Install()
    {
        if (m_overflow)
            return false;
        const sock_fprog filter{m_count, m_program};
        return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
    }

private:
    void Put(sock_filter instruction)
    {
        if (m_count == kMostInstructions)
            m_overflow = true;
        else
            m_program[m_count++] = instruction;
    }

    static constexpr unsigned short kMostInstructions = 512;
    sock_filter m_program[kMostInstructions];
    unsigned short m_count = 0;
    bool m_overflow = false;
};

}  // namespace detail

// The calls a helper makes to read its request, draw (Poppler, fontconfig, FreeType, Qt's
// pictures, their threads) and answer, and nothing else: a hostile file that took a helper over
// can run no program and start no process (execve, fork, vfork, a clone that is no thread),
// open no file for writing and make, remove, rename or link none, open no socket nor connect or
// bind one, reach no other process (ptrace, process_vm_readv/writev, kill and tgkill but of
// itself, pidfd calls), leave no namespace (unshare, setns, mount) and load nothing into the
// kernel. The kernel's filter holds every thread, for good, and cannot be lifted: no new
// privileges first, as an unprivileged filter requires. A call refused fails with EPERM; clone3
// and openat2 say ENOSYS, as on an older kernel, since their flags lie in memory the filter cannot
// read: the C library then falls back on clone and openat, whose flags it can.
inline bool AllowOnlyHelperCalls()
{
#ifdef TALVORIUM_HELPER_SANITIZED
    // The leak checker stops the process at its end from a process of its own (a clone sharing
    // its memory, not a thread): a sanitizer's helper runs without the filter.
    return true;
#else
    using detail::CallFilter;
    CallFilter filter;
    // Another architecture's calls (a 32-bit call on a 64-bit kernel) have other numbers.
    filter.LoadArch();
    filter.RefuseOtherArch(kAuditArch);
    filter.LoadNumber();
#if defined(__x86_64__)
    // The x32 calls share the architecture, their numbers marked by a high bit.
    filter.RefuseFrom(__X32_SYSCALL_BIT);
#endif
    static const long kPlain[] = {
        // its descriptors: the request's socket, the document handed over, its errors
        SYS_read, SYS_readv, SYS_pread64, SYS_write, SYS_writev, SYS_lseek, SYS_close, SYS_close_range, SYS_dup, SYS_dup3,
        SYS_fcntl, SYS_fstat, SYS_newfstatat, SYS_statx, SYS_fstatfs, SYS_statfs, SYS_faccessat, SYS_faccessat2, SYS_readlinkat,
        SYS_getdents64, SYS_getcwd, SYS_fadvise64, SYS_flock, SYS_pipe2, SYS_eventfd2, SYS_ppoll, SYS_pselect6,
        SYS_epoll_create1, SYS_epoll_ctl, SYS_epoll_pwait, SYS_sendmsg, SYS_recvmsg, SYS_sendto, SYS_recvfrom, SYS_shutdown,
        SYS_getsockopt,
        // memory
        SYS_brk, SYS_mmap, SYS_munmap, SYS_mremap, SYS_mprotect, SYS_madvise, SYS_mincore, SYS_membarrier,
        // threads and waiting
        SYS_futex, SYS_set_robust_list, SYS_get_robust_list, SYS_rseq, SYS_set_tid_address, SYS_sched_yield,
        SYS_sched_getaffinity, SYS_sched_getparam, SYS_sched_getscheduler, SYS_sched_get_priority_min,
        SYS_sched_get_priority_max, SYS_exit, SYS_exit_group, SYS_restart_syscall,
        // signals of its own
        SYS_rt_sigaction, SYS_rt_sigprocmask, SYS_rt_sigreturn, SYS_rt_sigtimedwait, SYS_sigaltstack,
        // time, its CPU clock and its limits
        SYS_clock_gettime, SYS_clock_getres, SYS_clock_nanosleep, SYS_nanosleep, SYS_gettimeofday, SYS_timer_create,
        SYS_timer_settime, SYS_timer_gettime, SYS_timer_getoverrun, SYS_timer_delete, SYS_getrusage, SYS_times,
        SYS_getrlimit, SYS_setrlimit,
        // who and where it is
        SYS_getpid, SYS_gettid, SYS_getppid, SYS_getuid, SYS_geteuid, SYS_getgid, SYS_getegid, SYS_getresuid, SYS_getresgid,
        SYS_getgroups, SYS_uname, SYS_sysinfo, SYS_getrandom, SYS_getcpu,
#if defined(__x86_64__)
        SYS_stat, SYS_lstat, SYS_access, SYS_readlink, SYS_dup2, SYS_poll, SYS_select, SYS_epoll_wait, SYS_time, SYS_arch_prctl,
#endif
    };
    for (const long number : kPlain)
        filter.Allow(number);
    // Threads, never a process: clone with CLONE_THREAD.
    filter.AllowWithBits(SYS_clone, 0, CLONE_THREAD | CLONE_VM);
    filter.Answer(SYS_clone3, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA));
    filter.Answer(SYS_openat2, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA));
    // Opens for reading only: nothing written, made, cut, appended to or made anew.
    // (O_TMPFILE holds O_DIRECTORY, which a folder's reading uses: its own bit alone.)
    constexpr unsigned kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_EXCL | (__O_TMPFILE & ~O_DIRECTORY);
    filter.AllowWithoutBits(SYS_openat, 2, kWriting);
#if defined(__x86_64__)
    filter.AllowWithoutBits(SYS_open, 1, kWriting);
#endif
    // A signal to itself only (abort raises SIGABRT on its own thread; the CPU timer's SIGXCPU).
    const unsigned self[] = {unsigned(::getpid())};
    filter.AllowWithArgument(SYS_kill, 0, self, 1);
    filter.AllowWithArgument(SYS_tgkill, 0, self, 1);
    // Its own limits only (the C library's getrlimit and setrlimit ask for process 0).
    const unsigned selfOrNone[] = {0, unsigned(::getpid())};
    filter.AllowWithArgument(SYS_prlimit64, 0, selfOrNone, 2);
    // A thread's name, a mapping's name, whether it may be dumped.
    const unsigned namings[] = {PR_SET_NAME, PR_GET_NAME, 0x53564d41 /* PR_SET_VMA */, PR_GET_DUMPABLE};
    filter.AllowWithArgument(SYS_prctl, 0, namings, 4);
    // Terminal questions on its own descriptors: is it a terminal, how much waits, blocking.
    const unsigned questions[] = {TCGETS, FIONREAD, FIONBIO, FIOCLEX};
    filter.AllowWithArgument(SYS_ioctl, 1, questions, 4);
    filter.Return(CallFilter::kRefuse);
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && filter.Install();
#endif
}

// No core dump (a hostile file's bytes never land on the disk that way), no file written past
// kMostFileBytes, no more than kMostOpenFiles descriptors, reads only beneath readable, and the
// calls of AllowOnlyHelperCalls alone.
inline bool Seal(Readable readable)
{
    return LowerLimit(RLIMIT_CORE, 0) && LowerLimit(RLIMIT_FSIZE, rlim_t(kMostFileBytes)) && LowerLimit(RLIMIT_NOFILE, rlim_t(kMostOpenFiles))
        && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && detail::ReadOnlyBeneath(readable) && AllowOnlyHelperCalls();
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
inline int Begin(long long parent, long long addressSpace, long long cpuSeconds, Readable readable)
{
    if (!EndWithProgram(parent))
        return kOrphaned;
    return LimitAddressSpace(addressSpace) && LimitCpuTime(cpuSeconds) && Seal(readable) ? 0 : kNoLimit;
}

}  // namespace helperstart
