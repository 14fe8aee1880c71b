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
// all), and without it no helper works. What a helper cannot have of these it says once on its
// errors, and the program logs it (platform/HelperStartStatus.h).
//
// What a helper that a hostile file took over can still do: read and write the descriptors it
// holds (its socket to the program, its errors pipe, the document it was handed), read files
// beneath its readable folders (fonts and their settings, Poppler's data, libraries), spend its
// CPU time (the program ends it past a request's, platform::HelperProcess::LimitCpuFromNow) and
// address space, and answer the program wrongly, which the program holds to what it asked. It
// cannot reach the program: the program is not dumpable
// (platform::HelperProcess::CloseProgramToHelpers), so /proc/<program>/{environ,fd,mem} and
// ptrace are closed to its user's other processes, and no helper is to the others.

#include "platform/HelperStartStatus.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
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

// The largest file a helper may write: the page helper writes one page's JPEG, whose pixels are
// at most CPdfPageRenderer::kMaxBitmapBytes (400 MiB) and whose coded bytes are fewer; a scan
// kept as its own JPEG is far smaller. A helper writing past it is ended by the kernel.
constexpr long long kMostFileBytes = 512LL << 20;
// The most descriptors a helper may hold: its pipes, the file it reads and writes, and the font
// files Poppler keeps open while it draws (a few dozen at most).
constexpr long long kMostOpenFiles = 256;

// What a helper's work needs beyond reading its descriptors, computing and answering.
enum class Work {
    // Drawing pages: reading beneath its readable places (fonts, their settings, Poppler's data,
    // Qt's plugins), threads, polls.
    DrawsPages,
    // Reading the one descriptor it was handed: no open of any kind, one thread.
    ReadsHandedFile,
};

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

// Writes a line about the seal to this process's errors, which the program logs once
// (platform::HelperProcess). Safe in a signal handler.
inline void TellOfSeal(const char* const* parts, int count)
{
    char line[256];
    size_t length = 0;
    for (const char* part = kSealNotice; *part; ++part)
        line[length++] = *part;
    for (int i = 0; i < count; ++i) {
        for (const char* part = parts[i]; *part && length < sizeof line - 1; ++part)
            line[length++] = *part;
    }
    line[length++] = '\n';
    while (::write(STDERR_FILENO, line, length) < 0 && errno == EINTR) {
    }
}

inline void TellOfSeal(const char* text)
{
    TellOfSeal(&text, 1);
}

// A number as decimal digits, into a buffer of at least 24 characters; safe in a signal handler.
inline const char* Decimal(unsigned long long value, char* buffer)
{
    char* end = buffer + 23;
    *end = '\0';
    do {
        *--end = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

// The names of the calls a taken-over helper, or a library's road the allowlist missed, would
// most likely be refused; the others are logged by number.
struct CallName {
    long number;
    const char* name;
};
constexpr CallName kCallNames[] = {
    {SYS_openat, "openat"}, {SYS_openat2, "openat2"}, {SYS_socket, "socket"}, {SYS_connect, "connect"}, {SYS_bind, "bind"},
    {SYS_fcntl, "fcntl"}, {SYS_ioctl, "ioctl"}, {SYS_prctl, "prctl"}, {SYS_clone, "clone"}, {SYS_execve, "execve"},
    {SYS_execveat, "execveat"}, {SYS_kill, "kill"}, {SYS_tgkill, "tgkill"}, {SYS_tkill, "tkill"}, {SYS_ptrace, "ptrace"},
    {SYS_process_vm_readv, "process_vm_readv"}, {SYS_process_vm_writev, "process_vm_writev"}, {SYS_setrlimit, "setrlimit"},
    {SYS_prlimit64, "prlimit64"}, {SYS_unshare, "unshare"}, {SYS_setns, "setns"}, {SYS_mount, "mount"}, {SYS_mkdirat, "mkdirat"},
    {SYS_unlinkat, "unlinkat"}, {SYS_renameat2, "renameat2"}, {SYS_linkat, "linkat"}, {SYS_symlinkat, "symlinkat"},
    {SYS_fchmodat, "fchmodat"}, {SYS_fchownat, "fchownat"}, {SYS_getdents64, "getdents64"}, {SYS_newfstatat, "newfstatat"},
    {SYS_pidfd_open, "pidfd_open"}, {SYS_pidfd_send_signal, "pidfd_send_signal"}, {SYS_memfd_create, "memfd_create"},
    {SYS_inotify_init1, "inotify_init1"}, {SYS_timerfd_create, "timerfd_create"}, {SYS_signalfd4, "signalfd4"},
    {SYS_rt_sigaction, "rt_sigaction"}, {SYS_statfs, "statfs"}, {SYS_fstatfs, "fstatfs"}, {SYS_statx, "statx"},
    {SYS_readlinkat, "readlinkat"}, {SYS_faccessat2, "faccessat2"}, {SYS_sched_setaffinity, "sched_setaffinity"},
#if defined(__x86_64__)
    {SYS_open, "open"}, {SYS_creat, "creat"}, {SYS_fork, "fork"}, {SYS_vfork, "vfork"}, {SYS_mkdir, "mkdir"}, {SYS_unlink, "unlink"},
    {SYS_rename, "rename"}, {SYS_stat, "stat"}, {SYS_lstat, "lstat"}, {SYS_access, "access"}, {SYS_readlink, "readlink"},
    {SYS_getdents, "getdents"},
#endif
};

// Which calls were told of already: each once in a helper's life.
constexpr unsigned kTellableCalls = 1024;
inline unsigned char g_toldCalls[kTellableCalls];

// A refused call (the filter's trap): answered ENOSYS, as by a kernel that lacks it, so that a
// library falls back or fails as it does there; told once with its first two arguments (the
// command of fcntl, ioctl and prctl, the flags of clone).
extern "C" inline void AnswerRefusedCall(int, siginfo_t* info, void* context)
{
    if (info->si_code != 1 /* SYS_SECCOMP */)
        return;
    auto* registers = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    registers->uc_mcontext.gregs[REG_RAX] = -ENOSYS;
#elif defined(__aarch64__)
    registers->uc_mcontext.regs[0] = -ENOSYS;
#endif
    const int number = info->si_syscall;
    if (number >= 0 && unsigned(number) < kTellableCalls && __atomic_exchange_n(&g_toldCalls[number], 1, __ATOMIC_RELAXED) != 0)
        return;
    const char* name = nullptr;
    for (const CallName& known : kCallNames) {
        if (known.number == number)
            name = known.name;
    }
#if defined(__x86_64__)
    const unsigned long long first = static_cast<unsigned long long>(registers->uc_mcontext.gregs[REG_RDI]);
    const unsigned long long second = static_cast<unsigned long long>(registers->uc_mcontext.gregs[REG_RSI]);
#elif defined(__aarch64__)
    const unsigned long long first = registers->uc_mcontext.regs[0];
    const unsigned long long second = registers->uc_mcontext.regs[1];
#endif
    char numberText[24], firstText[24], secondText[24];
    const char* parts[] = {"refused the system call ", name ? name : "number ", name ? " (number " : "",
                           Decimal(unsigned(number), numberText), name ? "), " : ", ", "arguments ",
                           Decimal(first, firstText), ", ", Decimal(second, secondText)};
    const int callersErrno = errno;
    TellOfSeal(parts, int(sizeof parts / sizeof *parts));
    errno = callersErrno;
}

// A refused call is answered by AnswerRefusedCall; a thread that blocks SIGSYS is ended by the
// kernel at a refused call instead.
inline bool AnswerRefusedCalls()
{
    struct sigaction action {};
    action.sa_sigaction = AnswerRefusedCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigset_t trap;
    sigemptyset(&trap);
    sigaddset(&trap, SIGSYS);
    return ::sigaction(SIGSYS, &action, nullptr) == 0 && ::sigprocmask(SIG_UNBLOCK, &trap, nullptr) == 0;
}

// The kernel's file-system sandbox (Landlock): reading only beneath the readable folders, writing,
// creating, removing, renaming and linking nowhere, connecting and binding no TCP port, reaching
// no abstract socket (a desktop's X server) and signalling no process outside this one's own
// sandbox, as far as the running kernel knows each of them; Landlock also closes ptrace and the
// /proc entries of every process outside the sandbox to it. Signals and abstract sockets are
// known from Linux 6.12 (its version 6) only: on older kernels the filter of system calls keeps
// them (no F_SETOWN, no socket).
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

// The version of Landlock the running kernel offers, at most ceiling; 0 for none.
inline long LandlockVersion(int ceiling)
{
#if defined(__NR_landlock_create_ruleset)
    const long version = ::syscall(__NR_landlock_create_ruleset, nullptr, 0, 1U /* LANDLOCK_CREATE_RULESET_VERSION */);
    return version < 1 ? 0 : version < ceiling ? version : ceiling;
#else
    (void)ceiling;
    return 0;
#endif
}

inline bool ReadOnlyBeneath(Readable readable, long version)
{
#if defined(__NR_landlock_create_ruleset)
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
    (void)version;
    return false;
#endif
}

// Writes all of text to the file at path; false when it cannot.
inline bool WriteWhole(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(text);
    const bool written = ::write(fd, text, size) == ssize_t(size);
    return ::close(fd) == 0 && written;
}

// Makes path a place to mount on: its folders, and the folder or the empty file itself.
inline bool MakeMountPoint(char* path, bool folder)
{
    for (char* slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        const bool made = ::mkdir(path, 0755) == 0 || errno == EEXIST;
        *slash = '/';
        if (!made)
            return false;
    }
    if (folder)
        return ::mkdir(path, 0755) == 0 || errno == EEXIST;
    const int file = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return file >= 0 && ::close(file) == 0;
}

// Whether folder is place or holds it.
inline bool Beneath(const char* place, const char* folder)
{
    const size_t length = std::strlen(folder);
    return std::strncmp(place, folder, length) == 0 && (place[length] == '/' || place[length] == '\0');
}

// Where the kernel offers no Landlock: this process's file system becomes a root of its own that
// holds its readable places alone (each bound where it lies), in a mount namespace of a user
// namespace of its own, entered without rights (the kernel's unprivileged user namespaces); the
// rest of the user's files, /proc and every device are not there. It keeps no capability in that
// namespace afterwards, and the filter of system calls then closes mount, unshare and setns. False
// where the kernel does not allow it (unprivileged user namespaces turned off, or threads
// running); the file system stays then as the user sees it.
inline bool OnlyReadableInView(Readable readable)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    char uidMap[64], gidMap[64], number[24];
    const char* uidText = Decimal(uid, number);
    std::strcpy(uidMap, uidText);
    std::strcat(uidMap, " ");
    std::strcat(uidMap, uidText);
    std::strcat(uidMap, " 1");
    const char* gidText = Decimal(gid, number);
    std::strcpy(gidMap, gidText);
    std::strcat(gidMap, " ");
    std::strcat(gidMap, gidText);
    std::strcat(gidMap, " 1");
    bool closed = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteWhole("/proc/self/setgroups", "deny")
        && WriteWhole("/proc/self/uid_map", uidMap) && WriteWhole("/proc/self/gid_map", gidMap)
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // Opened in the new namespace before anything is mounted over them; bound through their
    // descriptors.
    constexpr int kMostPlaces = 64;
    int opened[kMostPlaces];
    const char* openedPlace[kMostPlaces];
    int count = 0;
    for (Readable place = readable; closed && place && *place && count < kMostPlaces; ++place) {
        if (std::strlen(*place) > PATH_MAX - 64)
            continue;
        const int fd = ::open(*place, O_PATH | O_CLOEXEC);
        if (fd < 0)
            continue;
        openedPlace[count] = *place;
        opened[count++] = fd;
    }
    // The new root: an empty memory file system, mounted over /tmp (there on every system) while
    // it is built, then made the root with the old one taken away.
    constexpr char kBuilt[] = "/tmp";
    const bool mounted = closed && ::mount("tmpfs", kBuilt, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=1m") == 0;
    closed = mounted;
    for (int i = 0; closed && i < count; ++i) {
        bool held = false;
        for (int j = 0; j < i && !held; ++j)
            held = opened[j] >= 0 && Beneath(openedPlace[i], openedPlace[j]);
        struct stat what {};
        if (held || ::fstat(opened[i], &what) != 0) {
            ::close(opened[i]);
            opened[i] = -1;
            continue;
        }
        char target[PATH_MAX];
        std::strcpy(target, kBuilt);
        std::strcat(target, openedPlace[i]);
        char source[64];
        std::strcpy(source, "/proc/self/fd/");
        std::strcat(source, Decimal(unsigned(opened[i]), number));
        closed = MakeMountPoint(target, S_ISDIR(what.st_mode)) && ::mount(source, target, nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }
    for (int i = 0; i < count; ++i) {
        if (opened[i] >= 0)
            ::close(opened[i]);
    }
    closed = closed && ::chdir(kBuilt) == 0 && ::mkdir(".old", 0700) == 0 && ::syscall(SYS_pivot_root, ".", ".old") == 0 && ::chdir("/") == 0
        && ::umount2("/.old", MNT_DETACH) == 0 && ::rmdir("/.old") == 0;
    if (mounted && !closed)
        ::umount2(kBuilt, MNT_DETACH);
    // No capability left in its namespace; the signal at the program's end asked for anew, as a
    // change of rights may drop it.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    const bool dropped = ::syscall(SYS_capset, &header, none) == 0 || errno == EPERM;
    return closed && dropped && ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
}

// Closes the file system but for the readable places: Landlock up to the version offered, else a
// root of its own (OnlyReadableInView); where neither can be had, says what stays open. False when
// the kernel refused the sandbox it offers.
inline bool CloseFileSystem(Readable readable, int landlockCeiling)
{
#if defined(TALVORIUM_HELPER_SANITIZED)
    // A sanitizer reads its process's /proc entries and writes its reports where it is told, at
    // the end: a sanitizer's helper runs without the sandbox, as without the filter.
    (void)readable;
    (void)landlockCeiling;
    return true;
#else
    if (const long version = LandlockVersion(landlockCeiling); version > 0) {
        if (ReadOnlyBeneath(readable, version))
            return true;
        TellOfSeal("the kernel refused the helper's Landlock rules");
        return false;
    }
    if (OnlyReadableInView(readable))
        TellOfSeal("the kernel offers no Landlock: a helper sees only the files its work reads, in a mount namespace of its own");
    else
        TellOfSeal("the kernel offers neither Landlock nor a mount namespace to a user: a helper may read every file its user may "
                   "read (it writes none, and reaches no other process)");
    return true;
#endif
}

// The kernel's filter of system calls, an allowlist: a call not named here is trapped
// (AnswerRefusedCall).
class CallFilter {
public:
    static constexpr unsigned kAllow = SECCOMP_RET_ALLOW;
    static constexpr unsigned kRefuse = SECCOMP_RET_TRAP;
    static constexpr unsigned kAbsent = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);

    // Ends the process at a call of another architecture than this one's (a 32-bit call on a
    // 64-bit kernel has other numbers), then loads the call's number.
    void OnlyThisArchitecture(unsigned arch)
    {
        Put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0));
        Put(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        Put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    }
    // Refuses every call numbered from this on.
    void RefuseFrom(unsigned number)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, number, 0, 1));
        Put(BPF_STMT(BPF_RET | BPF_K, kRefuse));
    }
    // Allows the call of this number as it comes.
    void Allow(long number) { Answer(number, kAllow); }
    // Answers the call of this number with action.
    void Answer(long number, unsigned action)
    {
        Put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, 1));
        Put(BPF_STMT(BPF_RET | BPF_K, action));
    }

    // A rule for one call: allowed when every check that follows passes, refused otherwise;
    // other calls go on past the rule.
    void When(long number) { Jump(BPF_JEQ, unsigned(number), To::Next, To::Past); }
    // The argument (a 32-bit value, or a 64-bit one whose high word must be 0) is one of values.
    void ArgumentIn(int argument, const unsigned* values, int count, bool wide = false)
    {
        if (wide) {
            LoadArgument(argument, true);
            Jump(BPF_JEQ, 0, To::Next, To::Refuse);
        }
        LoadArgument(argument);
        for (int i = 0; i < count; ++i)
            Jump(BPF_JEQ, values[i], To::Passed, i + 1 < count ? To::Next : To::Refuse);
        Resolve(To::Passed, m_count);
    }
    // The 64-bit argument is 0 (a null pointer).
    void ArgumentNull(int argument)
    {
        const unsigned zero[] = {0};
        ArgumentIn(argument, zero, 1, true);
    }
    // Where the argument is value, the other has none of bits.
    void WhereArgumentThenNone(int argument, unsigned value, int other, unsigned bits)
    {
        LoadArgument(argument);
        Jump(BPF_JEQ, value, To::Next, To::Passed);
        LoadArgument(other);
        Jump(BPF_JSET, bits, To::Refuse, To::Passed);
        Resolve(To::Passed, m_count);
    }
    // The argument has none of bits.
    void ArgumentWithout(int argument, unsigned bits)
    {
        LoadArgument(argument);
        Jump(BPF_JSET, bits, To::Refuse, To::Passed);
        Resolve(To::Passed, m_count);
    }
    // Ends the rule: what failed a check is refused with refusal.
    void EndRule(unsigned refusal = kRefuse)
    {
        const unsigned allow = m_count;
        Put(BPF_STMT(BPF_RET | BPF_K, kAllow));
        const unsigned refuse = m_count;
        Put(BPF_STMT(BPF_RET | BPF_K, refusal));
        Resolve(To::Allow, allow);
        Resolve(To::Refuse, refuse);
        Resolve(To::Past, m_count);
    }
    // Every call no rule allowed is refused.
    void RefuseTheRest() { Put(BPF_STMT(BPF_RET | BPF_K, kRefuse)); }

    // False where the kernel offers no filter (or the filter is too long).
    bool Install()
    {
        if (m_overflow)
            return false;
        const sock_fprog filter{m_count, m_program};
        return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
    }

private:
    // Where a check's jump goes: the next instruction, past the check (to the next one, or to the
    // allowing end of the rule), to the rule's refusal, or past the whole rule (another call).
    enum class To : unsigned char { Next, Passed, Refuse, Allow, Past };
    struct Pending {
        unsigned at;
        bool yes;
        To to;
    };

    // The low or high word of an argument: system calls take their arguments as 64-bit words,
    // and the filter reads 32 bits at a time.
    void LoadArgument(int index, bool high = false)
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
        Put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, unsigned(offsetof(seccomp_data, args) + 8 * index + (high ? 4 : 0))));
    }
    void Jump(unsigned condition, unsigned value, To yes, To no)
    {
        const unsigned at = m_count;
        Put(BPF_JUMP(BPF_JMP | condition | BPF_K, value, 0, 0));
        Await(at, true, yes);
        Await(at, false, no);
    }
    void Await(unsigned at, bool yes, To to)
    {
        if (to == To::Next)
            return;
        if (m_jumps == kMostPending)
            m_overflow = true;
        else
            m_pending[m_jumps++] = {at, yes, to};
    }
    // The jumps waiting to go to to go to target.
    void Resolve(To to, unsigned target)
    {
        int kept = 0;
        for (int i = 0; i < m_jumps; ++i) {
            const Pending jump = m_pending[i];
            if (jump.to != to) {
                m_pending[kept++] = jump;
                continue;
            }
            if (jump.at >= m_count || target - jump.at - 1 > 255) {
                m_overflow = true;
                continue;
            }
            (jump.yes ? m_program[jump.at].jt : m_program[jump.at].jf) = __u8(target - jump.at - 1);
        }
        m_jumps = kept;
    }
    void Put(sock_filter instruction)
    {
        if (m_count == kMostInstructions)
            m_overflow = true;
        else
            m_program[m_count++] = instruction;
    }

    static constexpr unsigned short kMostInstructions = 1024;
    static constexpr int kMostPending = 48;
    sock_filter m_program[kMostInstructions];
    unsigned short m_count = 0;
    bool m_overflow = false;
    Pending m_pending[kMostPending];
    int m_jumps = 0;
};

}  // namespace detail

// The calls a helper makes to read its request, do its work and answer, and nothing else: a
// hostile file that took a helper over can run no program and start no process (execve, fork,
// vfork, a clone that is not the C library's thread), open no file for writing and make, remove,
// rename or link none, open no socket nor connect or bind one, reach no other process (ptrace,
// process_vm_readv/writev, kill and tgkill but of itself, pidfd calls, a descriptor's signals
// sent elsewhere with F_SETOWN, F_SETOWN_EX or F_SETSIG, leases and folder watches), raise no
// limit of its own (setrlimit, prlimit with a new limit), leave no namespace (unshare, setns,
// mount) and load nothing into the kernel. The .xls reader, which reads only the descriptor it
// was handed, opens nothing at all and lists no folder. The kernel's filter holds every thread,
// for good, and cannot be lifted: no new privileges first, as an unprivileged filter requires. A
// call refused is answered ENOSYS and told once (AnswerRefusedCall); clone3 and openat2 say ENOSYS
// untold, as on an older kernel, since their flags lie in memory the filter cannot read: the C
// library then falls back on clone and openat, whose flags it can. False where the kernel takes
// no filter.
inline bool AllowOnlyHelperCalls(Work work)
{
#ifdef TALVORIUM_HELPER_SANITIZED
    // The leak checker stops the process at its end from a process of its own (a clone sharing
    // its memory, not a thread): a sanitizer's helper runs without the filter.
    (void)work;
    return true;
#else
    using detail::CallFilter;
    CallFilter filter;
    filter.OnlyThisArchitecture(kAuditArch);
#if defined(__x86_64__)
    // The x32 calls share the architecture, their numbers marked by a high bit.
    filter.RefuseFrom(__X32_SYSCALL_BIT);
#endif
    // Both: reading and writing their descriptors, memory, ending, their own signals and clocks.
    static const long kEither[] = {
        SYS_read, SYS_readv, SYS_pread64, SYS_write, SYS_writev, SYS_lseek, SYS_close, SYS_dup, SYS_fstat, SYS_recvmsg,
        SYS_sendmsg, SYS_brk, SYS_mmap, SYS_munmap, SYS_mremap, SYS_mprotect, SYS_madvise, SYS_futex, SYS_exit, SYS_exit_group,
        SYS_restart_syscall, SYS_rt_sigreturn, SYS_rt_sigprocmask, SYS_getpid, SYS_gettid, SYS_getrandom, SYS_clock_gettime,
        SYS_getrlimit,
    };
    for (const long number : kEither)
        filter.Allow(number);
    // The calls of drawing: Poppler, fontconfig, FreeType, Qt's pictures and their threads.
    static const long kDrawing[] = {
        SYS_close_range, SYS_dup3, SYS_newfstatat, SYS_statx, SYS_fstatfs, SYS_statfs, SYS_faccessat, SYS_faccessat2, SYS_readlinkat,
        SYS_getdents64, SYS_getcwd, SYS_fadvise64, SYS_flock, SYS_pipe2, SYS_eventfd2, SYS_ppoll, SYS_pselect6, SYS_epoll_create1,
        SYS_epoll_ctl, SYS_epoll_pwait, SYS_sendto, SYS_recvfrom, SYS_shutdown, SYS_getsockopt, SYS_mincore, SYS_membarrier,
        SYS_set_robust_list, SYS_get_robust_list, SYS_rseq, SYS_set_tid_address, SYS_sched_yield, SYS_sched_getaffinity,
        SYS_sched_getparam, SYS_sched_getscheduler, SYS_sched_get_priority_min, SYS_sched_get_priority_max, SYS_rt_sigaction,
        SYS_rt_sigtimedwait, SYS_sigaltstack, SYS_clock_getres, SYS_clock_nanosleep, SYS_nanosleep, SYS_gettimeofday,
        // its own alarm clock of CPU time (a request's; the program holds it to that from outside)
        SYS_timer_create, SYS_timer_settime, SYS_timer_gettime, SYS_timer_getoverrun, SYS_timer_delete, SYS_getrusage, SYS_times,
        SYS_getppid, SYS_getuid, SYS_geteuid, SYS_getgid, SYS_getegid, SYS_getresuid, SYS_getresgid, SYS_getgroups, SYS_uname,
        SYS_sysinfo, SYS_getcpu,
#if defined(__x86_64__)
        SYS_stat, SYS_lstat, SYS_access, SYS_readlink, SYS_dup2, SYS_poll, SYS_select, SYS_epoll_wait, SYS_time, SYS_arch_prctl,
#endif
    };
    const bool drawing = work == Work::DrawsPages;
    if (drawing) {
        for (const long number : kDrawing)
            filter.Allow(number);
    }
    // A signal to itself only (abort raises SIGABRT on its own thread; the CPU timer's SIGXCPU).
    const unsigned self[] = {unsigned(::getpid())};
    static const long kSignalling[] = {SYS_kill, SYS_tgkill};
    for (const long signalling : kSignalling) {
        filter.When(signalling);
        filter.ArgumentIn(0, self, 1, true);
        filter.EndRule();
    }
    // Its limits read, never set (the C library's getrlimit asks for process 0).
    const unsigned selfOrNone[] = {0, unsigned(::getpid())};
    filter.When(SYS_prlimit64);
    filter.ArgumentIn(0, selfOrNone, 2, true);
    filter.ArgumentNull(2);
    filter.EndRule();
    // A descriptor's flags and copies; no signals of it sent anywhere (F_SETOWN, F_SETOWN_EX,
    // F_SETSIG, O_ASYNC), no lease, no watch of a folder (F_NOTIFY).
    const unsigned descriptorCommands[] = {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD, F_DUPFD_CLOEXEC};
    filter.When(SYS_fcntl);
    filter.ArgumentIn(1, descriptorCommands, drawing ? int(sizeof descriptorCommands / sizeof *descriptorCommands) : 4);
    filter.WhereArgumentThenNone(1, F_SETFL, 2, O_ASYNC);
    filter.EndRule();
    filter.Answer(SYS_clone3, CallFilter::kAbsent);
    if (!drawing)
        filter.Answer(SYS_clone, CallFilter::kAbsent);
    if (drawing) {
        // Threads as the C library starts them, never a process nor anything between. Any other
        // clone is answered ENOSYS untold: the C library clones with every signal blocked (a
        // thread, posix_spawn), where a trap would end the process instead.
        const unsigned threadFlags[] = {CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM | CLONE_SIGHAND | CLONE_THREAD | CLONE_SETTLS
                                        | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID};
        filter.When(SYS_clone);
        filter.ArgumentIn(0, threadFlags, 1);
        filter.EndRule(CallFilter::kAbsent);
        filter.Answer(SYS_openat2, CallFilter::kAbsent);
        // Opens for reading only: nothing written, made, cut, appended to or made anew.
        // (O_TMPFILE holds O_DIRECTORY, which a folder's reading uses: its own bit alone.)
        constexpr unsigned kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_EXCL | (__O_TMPFILE & ~O_DIRECTORY);
        filter.When(SYS_openat);
        filter.ArgumentWithout(2, kWriting);
        filter.EndRule();
#if defined(__x86_64__)
        filter.When(SYS_open);
        filter.ArgumentWithout(1, kWriting);
        filter.EndRule();
#endif
        // A thread's name, a mapping's name, whether it may be dumped.
        const unsigned namings[] = {PR_SET_NAME, PR_GET_NAME, 0x53564d41 /* PR_SET_VMA */, PR_GET_DUMPABLE};
        filter.When(SYS_prctl);
        filter.ArgumentIn(0, namings, 4);
        filter.EndRule();
        // Terminal questions on its own descriptors: is it a terminal, how much waits, blocking.
        const unsigned questions[] = {TCGETS, FIONREAD, FIONBIO, FIOCLEX};
        filter.When(SYS_ioctl);
        filter.ArgumentIn(1, questions, 4);
        filter.EndRule();
    }
    filter.RefuseTheRest();
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && filter.Install();
#endif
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
