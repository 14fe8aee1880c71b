#include "platform/HelperProcess.h"

#include "platform/HelperStartStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {
// How often a wait looks at the caller's stop: a closed window never waits longer for its helper.
constexpr int kStopLookMs = 25;
// What one look at a helper's errors reads at most: a helper that writes them without end never
// keeps a wait from its answer or its stop.
constexpr qint64 kErrorsReadAtOnce = qint64(1) << 20;

void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString StartError(const QString& executable, int error)
{
    return QStringLiteral("cannot start %1: %2").arg(QFileInfo(executable).fileName(), QString::fromLocal8Bit(std::strerror(error)));
}

// The spawn's settings of a helper, released however the start ends.
class SpawnSettings {
public:
    SpawnSettings(int channel, int errors)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // Its socket as standard input and output, its errors pipe as standard error, and no other
        // descriptor of the program: not one opened without close-on-exec by a library, nor one
        // opened by another thread between its opening and its flag.
        m_ok = posix_spawn_file_actions_adddup2(&m_actions, channel, STDIN_FILENO) == 0
            && posix_spawn_file_actions_adddup2(&m_actions, channel, STDOUT_FILENO) == 0
            && posix_spawn_file_actions_adddup2(&m_actions, errors, STDERR_FILENO) == 0
            && posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0;
        // Nothing blocked and every signal's default action, whatever the program's thread blocks
        // or ignores (a write to a closed pipe, say).
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        m_ok = m_ok && posix_spawnattr_setsigmask(&m_attributes, &none) == 0 && posix_spawnattr_setsigdefault(&m_attributes, &all) == 0
            && posix_spawnattr_setflags(&m_attributes, short(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)) == 0;
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool Ok() const { return m_ok; }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_ok = false;
};

// Null-terminated pointers to texts that live as long as this.
class CStrings {
public:
    explicit CStrings(QList<QByteArray> texts) : m_texts(std::move(texts))
    {
        for (QByteArray& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char* const* Get() { return m_pointers.data(); }

private:
    QList<QByteArray> m_texts;
    std::vector<char*> m_pointers;
};
}  // namespace

bool HelperProcess::CloseProgramToHelpers()
{
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

QString HelperProcess::SealFailure(int status)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        return QStringLiteral("a system call its seal refuses ended it");
    if (!WIFEXITED(status))
        return {};
    switch (WEXITSTATUS(status)) {
    case helperstart::kNoCallFilter:
        return QStringLiteral("this system's kernel takes no filter of system calls (seccomp), without which no helper reads a file");
    case helperstart::kNoLimit: return QStringLiteral("it could not hold itself to its limits nor seal itself");
    default: return {};
    }
}

QString HelperProcess::PathOf(const QString& name)
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(TALVORIUM_HELPER_DIR) + u'/' + name;
}

QList<QByteArray> HelperProcess::HelperEnvironment()
{
    // A C locale in UTF-8 whatever the user's: paths come as UTF-8, numbers in the C locale.
    // The C library's allocator asks for transparent huge pages for its large blocks (its
    // glibc.malloc.hugetlb tunable, where the kernel gives them on request): a page drawn at
    // 300 dpi is a block of tens of megabytes, which a fresh helper otherwise takes a few
    // thousand page faults to touch, a third of a drawn page's time where faults are costly.
    QList<QByteArray> environment{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                  "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
    // fontconfig finds the user's fonts, settings and cache through the home and XDG folders
    // (Poppler substitutes the fonts a PDF does not embed through it), Qt its image writers
    // through its plugin path where the program's is set; the rest as said above.
    static const char* const kPassed[] = {
        "HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
        "TMPDIR", "LD_LIBRARY_PATH", "QT_PLUGIN_PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS",
    };
    for (const char* name : kPassed) {
        if (const char* value = std::getenv(name))
            environment.push_back(QByteArray(name) + '=' + value);
    }
    return environment;
}

HelperProcess::HelperProcess(ErrorsLog logErrors) : m_logErrors(std::move(logErrors)) {}

HelperProcess::~HelperProcess()
{
    Kill();
}

bool HelperProcess::Start(const QString& executable, const QStringList& arguments, QString& error)
{
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    return Start(executable, bytes, error);
}

bool HelperProcess::Start(const QString& executable, const QList<QByteArray>& arguments, QString& error)
{
    Kill();
    m_lastErrors.clear();
    // One socket both ways: a write to a helper that is gone fails instead of raising SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = StartError(executable, errno);
        return false;
    }
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0 || ::fcntl(errors[0], F_SETFL, O_NONBLOCK) != 0) {
        error = StartError(executable, errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    // A picture of a page is tens of megabytes: large buffers mean fewer switches between the two.
    const int buffer = 1 << 20;
    ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);

    const QByteArray program = QFile::encodeName(executable);
    CStrings argv(QList<QByteArray>{program} + arguments);
    CStrings environment(HelperEnvironment());
    pid_t pid = -1;
    int spawned = EINVAL;
    {
        const SpawnSettings settings(ends[1], errors[1]);
        if (settings.Ok())
            spawned = ::posix_spawn(&pid, program.constData(), settings.Actions(), settings.Attributes(), argv.Get(), environment.Get());
    }
    ::close(ends[1]);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        ::close(errors[0]);
        error = StartError(executable, spawned);
        return false;
    }
    m_name = QFileInfo(executable).fileName();
    m_pid = pid;
    m_cpuLimitMs = -1;
    m_pastCpuLimit = false;
    m_socket = ends[0];
    m_errors = errors[0];
    return true;
}

bool HelperProcess::Halted() const
{
    if (m_pid <= 0)
        return false;
    // Looked at without taking the report: the kill that follows reaps the helper as usual.
    siginfo_t info{};
    info.si_pid = 0;
    if (::waitid(P_PID, id_t(m_pid), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0 || info.si_pid != m_pid)
        return false;
    return info.si_code == CLD_STOPPED || info.si_code == CLD_TRAPPED;
}

qint64 HelperProcess::CpuMsUsed() const
{
    clockid_t clock{};
    timespec used{};
    if (m_pid <= 0 || ::clock_getcpuclockid(m_pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return -1;
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1'000'000;
}

void HelperProcess::LimitCpuFromNow(qint64 ms)
{
    const qint64 used = CpuMsUsed();
    m_cpuLimitMs = used >= 0 && ms >= 0 ? used + ms : -1;
}

bool HelperProcess::KilledPastCpuLimit()
{
    if (m_cpuLimitMs < 0 || m_pid <= 0 || CpuMsUsed() <= m_cpuLimitMs)
        return false;
    m_pastCpuLimit = true;
    Kill();
    return true;
}

HelperProcess::Io HelperProcess::Wait(short events, Deadline deadline, const std::stop_token& stop)
{
    for (;;) {
        if (stop.stop_requested())
            return Io::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return Io::TimedOut;
        pollfd waiting[2] = {{m_socket, events, 0}, {m_errors, POLLIN, 0}};
        const nfds_t count = m_errors >= 0 ? 2 : 1;
        const int ready = ::poll(waiting, count, int(std::min<long long>(left, kStopLookMs)));
        if (ready < 0 && errno != EINTR)
            return Io::Ended;
        if (ready > 0 && count == 2 && waiting[1].revents != 0)
            ReadErrors();
        // Looked at before its answer is taken: a helper past its time answers nothing more.
        if (KilledPastCpuLimit())
            return Io::Ended;
        if (ready > 0 && waiting[0].revents != 0)
            return Io::Done;
        // Nothing came for a while: a helper stopped from outside would never answer.
        if (ready == 0 && Halted())
            return Io::Halted;
    }
}

HelperProcess::Io HelperProcess::Write(const QByteArray& bytes, Deadline deadline, const std::stop_token& stop, const QList<int>& descriptors)
{
    if (m_socket < 0)
        return Io::Ended;
    if (bytes.isEmpty() && !descriptors.isEmpty())
        return Io::Ended;
    qint64 written = 0;
    bool handed = descriptors.isEmpty();
    while (written < bytes.size()) {
        const Io ready = Wait(POLLOUT, deadline, stop);
        if (ready != Io::Done)
            return ready;
        if (!handed) {
            const ssize_t put = SendWithDescriptors(bytes, descriptors);
            if (put < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (put <= 0)
                return Io::Ended;
            handed = true;
            written += put;
            continue;
        }
        const ssize_t put = ::send(m_socket, bytes.constData() + written, std::size_t(bytes.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (put < 0)
            return Io::Ended;
        written += put;
    }
    return Io::Done;
}

ssize_t HelperProcess::SendWithDescriptors(const QByteArray& bytes, const QList<int>& descriptors)
{
    iovec part{const_cast<char*>(bytes.constData()), std::size_t(bytes.size())};
    std::vector<char> control(CMSG_SPACE(sizeof(int) * std::size_t(descriptors.size())));
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * std::size_t(descriptors.size()));
    std::memcpy(CMSG_DATA(header), descriptors.constData(), sizeof(int) * std::size_t(descriptors.size()));
    return ::sendmsg(m_socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

HelperProcess::Io HelperProcess::Read(char* out, qint64 size, Deadline deadline, const std::stop_token& stop)
{
    qint64 read = 0;
    while (read < size) {
        qint64 got = 0;
        const Io io = ReadSome(out + read, size - read, got, deadline, stop);
        if (io != Io::Done)
            return io;
        read += got;
    }
    return m_socket < 0 ? Io::Ended : Io::Done;
}

HelperProcess::Io HelperProcess::ReadSome(char* out, qint64 most, qint64& got, Deadline deadline, const std::stop_token& stop)
{
    got = 0;
    if (m_socket < 0)
        return Io::Ended;
    for (;;) {
        const Io ready = Wait(POLLIN, deadline, stop);
        if (ready != Io::Done)
            return ready;
        const ssize_t taken = ::recv(m_socket, out, std::size_t(std::min<qint64>(most, qint64(1) << 24)), MSG_DONTWAIT);
        if (taken < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (taken <= 0)
            return Io::Ended;
        got = taken;
        return Io::Done;
    }
}

void HelperProcess::ReadErrors()
{
    char chunk[16384];
    qint64 taken = 0;
    while (m_errors >= 0 && taken < kErrorsReadAtOnce) {
        const ssize_t got = ::read(m_errors, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            CloseDescriptor(m_errors);
        if (got <= 0)
            return;
        taken += got;
        m_errorBytes += got;
        const qsizetype kept = std::min<qsizetype>(qsizetype(got), kKeptErrorBytes - m_keptErrors.size());
        if (kept > 0)
            m_keptErrors.append(chunk, kept);
        const qsizetype last = std::min<qsizetype>(qsizetype(got), kLastErrorBytes);
        m_lastErrors = (m_lastErrors + QByteArray::fromRawData(chunk + got - last, last)).right(kLastErrorBytes);
    }
}

void HelperProcess::Reaped()
{
    m_pid = -1;
    CloseDescriptor(m_socket);
    ReadErrors();
    CloseDescriptor(m_errors);
    QString text = QString::fromLocal8Bit(m_keptErrors);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t')
            c = u'?';
    }
    text = TakeSealNotices(text).trimmed();
    if (m_errorBytes > 0 && m_logErrors && (!text.isEmpty() || m_errorBytes > m_keptErrors.size())) {
        QString line = QStringLiteral("%1 wrote to its errors: %2").arg(m_name, text);
        if (m_errorBytes > m_keptErrors.size())
            line += QStringLiteral(" [... %1 bytes in all, the rest not kept]").arg(m_errorBytes);
        m_logErrors(line);
    }
    m_keptErrors.clear();
    m_errorBytes = 0;
}

QString HelperProcess::TakeSealNotices(const QString& errors) const
{
    static std::mutex toldMutex;
    static QSet<QString> told;
    const QString notice = QString::fromLatin1(helperstart::kSealNotice);
    QStringList rest;
    for (const QString& line : errors.split(u'\n')) {
        if (!line.startsWith(notice)) {
            rest << line;
            continue;
        }
        {
            const std::lock_guard lock(toldMutex);
            if (told.contains(line))
                continue;
            told.insert(line);
        }
        const QString said = QStringLiteral("%1: %2").arg(m_name, line);
        if (m_logErrors)
            m_logErrors(said);
        else
            qWarning("%s", qPrintable(said));
    }
    return rest.join(u'\n');
}

void HelperProcess::CloseAll()
{
    CloseDescriptor(m_socket);
    CloseDescriptor(m_errors);
}

bool HelperProcess::EndedMeanwhile()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t ended = -1;
    while ((ended = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended != m_pid)
        return false;
    Reaped();
    return true;
}

int HelperProcess::Kill()
{
    CloseDescriptor(m_socket);
    if (m_pid <= 0) {
        CloseAll();
        return -1;
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    Reaped();
    return status;
}

int HelperProcess::Finish(Deadline deadline)
{
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_WR);
    if (m_pid <= 0) {
        CloseAll();
        return -1;
    }
    int status = 0;
    unsigned pause = 50;  // microseconds
    for (;;) {
        // A helper whose errors pipe is full waits for it to be read before it can end.
        ReadErrors();
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            Reaped();
            return status;
        }
        if (ended < 0 && errno != EINTR)
            break;
        // A helper stopped from outside would never end of itself.
        if (std::chrono::steady_clock::now() >= deadline || Halted())
            break;
        // A helper whose output ended is most often gone a moment later: look again soon, then
        // less often.
        ::usleep(pause);
        pause = std::min(pause * 2, 2000u);
    }
    return Kill();
}

}  // namespace platform
