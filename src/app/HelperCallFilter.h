#pragma once
// The helpers' filter of system calls (seccomp), an allowlist for each helper's work, and the
// answer to a call it refuses. Kept to the C library.

#include "app/HelperSealNotice.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace helperstart {

// What a helper's work needs beyond reading its descriptors, computing and answering.
enum class Work {
    // Drawing pages: reading beneath its readable places (fonts, their settings, Poppler's data,
    // Qt's plugins), threads, polls.
    DrawsPages,
    // Reading the one descriptor it was handed: no open of any kind, one thread.
    ReadsHandedFile,
};

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the helpers' filter of system calls knows no other architecture yet"
#endif

namespace detail {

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

}  // namespace helperstart
