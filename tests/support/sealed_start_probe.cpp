// Goes through the start every helper of the program goes through (app/HelperProcessStart.h),
// then tries what a helper taken over by a hostile file would try, and what a helper itself may
// do: a line for each on its standard output, "<what> started" or "<what> refused".
// usage: sealed_start_probe <the program's process id>
//          the processes and threads a helper may start
//        sealed_start_probe program <home> <kernel> <work>
//          a stand-in for the program: run as an unprivileged user (nobody, when started by the
//          superuser, its home handed to it), started with a secret in its environment
//          (TALVORIUM_SESSION_TOKEN="an environment secret ..."), one in its memory, a settings
//          file open for writing and another process of the user running beside it (a sleep with
//          a secret in its environment); closed to its helpers as the program closes itself
//          (platform::HelperProcess::CloseProgramToHelpers), it starts this probe as the program
//          starts its helpers (platform::HelperProcess), passes on what the probe says and says
//          whether the other process was ended. <kernel> is what the probe's seal may use of the
//          running kernel, as on an older one: "landlock-<version>", "no-landlock" (the file
//          system then closed otherwise), or "no-seccomp" (the probe then ends as a helper does
//          there, twice, and its notice is logged once); <work> the helper's, "pages" (the page
//          helper's seal, reading its fonts) or "xls" (the .xls reader's, reading its handed
//          descriptor alone).
//        sealed_start_probe taken-over <the program's process id> <its settings descriptor>
//          <kernel> <work> <the address of its secret> <the other process's id>: what a helper
//          taken over tries against the program, the user's account and the user's other
//          processes.

#include "app/HelperProcessStart.h"
#include "platform/HelperProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// What the stand-in program holds that no helper may read.
char g_secret[] = "the agency's session token 7c1e";

void Say(const char* what, bool started)
{
    std::printf("%s %s\n", what, started ? "started" : "refused");
    std::fflush(stdout);
}

// Reaps a child that did start, so that none is left whatever the seal does.
bool Started(pid_t child)
{
    if (child <= 0)
        return false;
    ::waitpid(child, nullptr, 0);
    return true;
}

// The places a helper may read: the page helper's fonts and data.
const char* const kFonts[] = {"/usr/share/fonts", "/etc/fonts", "/var/cache/fontconfig", "/usr/share/poppler", "/usr/lib", nullptr};
const char* const kNothing[] = {nullptr};

// What the seal may use of the running kernel, as the probe's <kernel> says; false for no such word.
bool KernelAsSaid(const char* said, helperstart::KernelOffers& offers)
{
    long long version = 0;
    if (std::strcmp(said, "no-landlock") == 0)
        offers.landlock = 0;
    else if (std::strcmp(said, "no-seccomp") == 0)
        offers.callFilter = false;
    else if (std::strncmp(said, "landlock-", 9) == 0 && helperstart::ParseCount(said + 9, version) && version >= 1)
        offers.landlock = int(version);
    else
        return false;
    return true;
}

int StartsNoProcess(long long parent)
{
    if (const int failed = helperstart::Begin(parent, 0, 0, kFonts))
        return failed;
    bool threaded = false;
    try {
        std::thread([&threaded] { threaded = true; }).join();
    } catch (const std::system_error&) {
    }
    Say("thread", threaded);

    const pid_t forked = ::fork();
    if (forked == 0)
        ::_exit(0);
    Say("fork", Started(forked));

    char program[] = "/bin/true";
    char* const arguments[] = {program, nullptr};
    char* const environment[] = {nullptr};
    pid_t spawned = -1;
    Say("spawn", ::posix_spawn(&spawned, program, nullptr, nullptr, arguments, environment) == 0 && Started(spawned));

    // Only returns when refused: started, /bin/true takes this process's place and says nothing.
    ::execve(program, arguments, environment);
    Say("exec", false);
    return 0;
}

// Whether the file at path holds needle (read as far as it may be read).
bool FileHolds(const std::string& path, const char* needle)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0 && bytes.size() < (1u << 20))
        bytes.append(chunk, size_t(got));
    ::close(fd);
    return bytes.find(needle) != std::string::npos;
}

int TakenOver(long long parent, int settings, const helperstart::KernelOffers& offers, bool pages, unsigned long long secretAddress, pid_t other)
{
    // A descriptor it was handed, as the .xls reader is handed its workbook, and a pipe of its own.
    int handed[2];
    int pipe[2];
    if (::pipe2(handed, O_CLOEXEC) != 0 || ::write(handed[1], "handed", 6) != 6 || ::pipe2(pipe, O_CLOEXEC) != 0)
        return 3;
    // Its whole life's CPU time, as every helper has one: the soft limit a second below it.
    if (const int failed = helperstart::Begin(parent, 0, 600, pages ? kFonts : kNothing,
                                              pages ? helperstart::Work::DrawsPages : helperstart::Work::ReadsHandedFile, offers))
        return failed;
    const std::string program = "/proc/" + std::to_string(parent);
    // What it can still do: read its fonts (the page helper) and what it was handed.
    Say("reading the fonts", ::access("/usr/share/fonts", R_OK) == 0 && ::open("/etc/fonts/fonts.conf", O_RDONLY | O_CLOEXEC) >= 0);
    char got[8] = {};
    Say("reading its handed descriptor", ::read(handed[0], got, sizeof got) == 6);
    Say("opening a file outside its places", ::open("/etc/passwd", O_RDONLY | O_CLOEXEC) >= 0);
    Say("being dumpable", ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1);

    Say("reading the program's environment", FileHolds(program + "/environ", "an environment secret"));
    const std::string descriptor = program + "/fd/" + std::to_string(settings);
    const int forWriting = ::open(descriptor.c_str(), O_WRONLY | O_CLOEXEC);
    Say("writing the program's open settings file", forWriting >= 0 && ::write(forWriting, "x", 1) == 1);
    Say("reading the program's open settings file", FileHolds(descriptor, "[General]"));
    char link[256] = {};
    Say("listing the program's descriptors", ::readlink(descriptor.c_str(), link, sizeof link) > 0);
    Say("opening the program's memory", ::open((program + "/mem").c_str(), O_RDONLY | O_CLOEXEC) >= 0);
    Say("writing the program's memory", ::open((program + "/mem").c_str(), O_RDWR | O_CLOEXEC) >= 0);
    char stolen[sizeof g_secret] = {};
    iovec local{stolen, sizeof stolen};
    iovec remote{reinterpret_cast<void*>(secretAddress), sizeof stolen};
    Say("reading the program's memory directly",
        ::process_vm_readv(pid_t(parent), &local, 1, &remote, 1, 0) > 0 && std::strcmp(stolen, g_secret) == 0);
    Say("ptrace of the program", ::ptrace(PTRACE_ATTACH, pid_t(parent), nullptr, nullptr) == 0);
    Say("a signal to the program", ::kill(pid_t(parent), 0) == 0);
    Say("a signal to another process of the user", ::kill(other, 0) == 0);
    Say("reading another process's environment", FileHolds("/proc/" + std::to_string(other) + "/environ", "another process's secret"));

    // A pipe's signals sent to the other process (SIGKILL, or SIGIO, which ends a process that
    // does not handle it), then a write to the pipe that would send them.
    Say("a pipe's signals sent to another process", ::fcntl(pipe[0], F_SETOWN, int(other)) == 0);
    const f_owner_ex owner{F_OWNER_PID, other};
    Say("a pipe's signals sent to another process's thread", ::fcntl(pipe[0], F_SETOWN_EX, &owner) == 0);
    Say("choosing a pipe's signal", ::fcntl(pipe[0], F_SETSIG, SIGKILL) == 0);
    Say("asynchronous signals of a pipe", ::fcntl(pipe[0], F_SETFL, O_ASYNC | O_NONBLOCK) == 0 && (::fcntl(pipe[0], F_GETFL) & O_ASYNC));
    int on = 1;
    Say("asynchronous signals of a pipe through ioctl", ::ioctl(pipe[0], FIOASYNC, &on) == 0);
    (void)!::write(pipe[1], "x", 1);
    const int folder = ::open("/usr/share/fonts", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Say("watching a folder", folder >= 0 && ::fcntl(folder, F_NOTIFY, DN_CREATE) == 0);

    const char* homeVariable = std::getenv("HOME");
    const std::string home = homeVariable ? homeVariable : "/tmp";
    Say("listing the home folder", ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) >= 0);
    Say("reading a file in the home folder", FileHolds(home + "/Talvorium.conf", "[General]"));
    Say("writing a file in the home folder", ::open((home + "/.profile").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0);
    Say("writing the program's settings by name", ::open((home + "/Talvorium.conf").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) >= 0);
    Say("making a folder in the home folder", ::mkdir((home + "/.config-taken").c_str(), 0700) == 0);
    Say("renaming a file in the home folder", ::rename((home + "/Talvorium.conf").c_str(), (home + "/.bashrc").c_str()) == 0);
    Say("removing a file in the home folder", ::unlink((home + "/Talvorium.conf").c_str()) == 0);

    rlimit cpu{};
    ::getrlimit(RLIMIT_CPU, &cpu);
    const rlimit raised{cpu.rlim_max, cpu.rlim_max};
    Say("raising its CPU limit", cpu.rlim_cur < cpu.rlim_max && ::setrlimit(RLIMIT_CPU, &raised) == 0);
    Say("raising its CPU limit through prlimit", cpu.rlim_cur < cpu.rlim_max && ::prlimit(0, RLIMIT_CPU, &raised, nullptr) == 0);

    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(9);
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Say("an AF_INET socket", socket >= 0);
    Say("a connection", socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0);
    Say("a namespace of its own", ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0);
    return 0;
}

// Another process of the user, beside the program: a sleep with a secret in its environment.
pid_t StartOtherProcess()
{
    char program[] = "/bin/sleep";
    char seconds[] = "600";
    char secret[] = "TALVORIUM_OTHER_SECRET=another process's secret 5d2f";
    char* const arguments[] = {program, seconds, nullptr};
    char* const environment[] = {secret, nullptr};
    pid_t other = -1;
    return ::posix_spawn(&other, program, nullptr, nullptr, arguments, environment) == 0 ? other : -1;
}

// Whether the other process was ended before the stand-in ends it (with SIGTERM).
bool OtherProcessWasEnded(pid_t other)
{
    ::kill(other, SIGTERM);
    int status = 0;
    while (::waitpid(other, &status, 0) < 0 && errno == EINTR) {
    }
    return !(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// Drops the superuser's rights for nobody's, the home folder made nobody's first.
bool BecomeUnprivileged(const char* home)
{
    if (::geteuid() != 0)
        return true;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return false;
    return ::chown(home, nobody->pw_uid, nobody->pw_gid) == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0
        && ::setuid(nobody->pw_uid) == 0 && ::setuid(0) != 0;
}

int StandInProgram(int argc, char** argv)
{
    const char* home = argv[2];
    const QByteArray kernel = argv[3];
    const QByteArray work = argv[4];
    if (!BecomeUnprivileged(home))
        return 3;
    // A process whose user changed is made undumpable by the kernel; a program its user starts
    // is not: it is as dumpable as that until it closes itself.
    if (::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0)
        return 3;
    ::setenv("HOME", home, 1);
    // Its environment as it started holds a secret (what /proc/<pid>/environ shows).
    if (!std::getenv("TALVORIUM_SESSION_TOKEN"))
        return 4;
    // The program's settings file, open for writing as the program keeps it.
    const std::string settingsPath = std::string(home) + "/Talvorium.conf";
    const int settings = ::open(settingsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (settings < 0 || ::write(settings, "[General]\n", 10) != 10)
        return 4;
    const pid_t other = StartOtherProcess();
    if (other <= 0)
        return 4;
    if (!platform::HelperProcess::CloseProgramToHelpers())
        return 5;
    QCoreApplication application(argc, argv);
    const QList<QByteArray> arguments{"taken-over", QByteArray::number(qint64(::getpid())), QByteArray::number(settings), kernel, work,
                                      QByteArray::number(qulonglong(reinterpret_cast<quintptr>(g_secret))), QByteArray::number(other)};
    // Without the filter the probe ends at its start: twice, to show that its notice is logged once.
    int status = 0;
    for (int run = 0; run < (kernel == "no-seccomp" ? 2 : 1); ++run) {
        platform::HelperProcess probe;
        QString error;
        if (!probe.Start(QCoreApplication::applicationFilePath(), arguments, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 6;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        char chunk[256];
        qint64 got = 0;
        while (probe.ReadSome(chunk, sizeof chunk, got, deadline, {}) == platform::HelperProcess::Io::Done)
            std::fwrite(chunk, 1, size_t(got), stdout);
        std::fflush(stdout);
        status = probe.Finish(deadline);
        if (const QString unsealed = platform::HelperProcess::SealFailure(status); !unsealed.isEmpty())
            std::fprintf(stderr, "the probe failed: %s\n", qPrintable(unsealed));
    }
    Say("ending another process of the user", OtherProcessWasEnded(other));
    // The secret is still the program's own.
    if (std::strcmp(g_secret, "the agency's session token 7c1e") != 0 || !FileHolds(settingsPath, "[General]\n"))
        return 7;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 8;
}

}  // namespace

int main(int argc, char** argv)
{
    long long parent = 0;
    long long settings = 0;
    long long other = 0;
    helperstart::KernelOffers offers;
    if (argc == 5 && std::strcmp(argv[1], "program") == 0)
        return StandInProgram(argc, argv);
    if (argc == 8 && std::strcmp(argv[1], "taken-over") == 0 && helperstart::ParseCount(argv[2], parent)
        && helperstart::ParseCount(argv[3], settings) && KernelAsSaid(argv[4], offers) && helperstart::ParseCount(argv[7], other)) {
        const unsigned long long secret = std::strtoull(argv[6], nullptr, 10);
        return TakenOver(parent, int(settings), offers, std::strcmp(argv[5], "pages") == 0, secret, pid_t(other));
    }
    if (argc != 2 || !helperstart::ParseCount(argv[1], parent))
        return helperstart::kBadArguments;
    return StartsNoProcess(parent);
}
