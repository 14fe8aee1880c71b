#include "platform/HelperProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {
// How often a wait looks at the caller's stop: a closed window never waits longer for its helper.
constexpr int kStopLookMs = 25;

void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
}  // namespace

QString HelperProcess::PathOf(const QString& name)
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(TALVORIUM_HELPER_DIR) + u'/' + name;
}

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
    // One socket both ways: a write to a helper that is gone fails instead of raising SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = QStringLiteral("cannot start %1: %2").arg(QFileInfo(executable).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A picture of a page is tens of megabytes: large buffers mean fewer switches between the two.
    const int buffer = 1 << 20;
    ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const QByteArray program = QFile::encodeName(executable);
    std::vector<QByteArray> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        error = QStringLiteral("cannot start %1: %2").arg(QFileInfo(executable).fileName(), QString::fromLocal8Bit(std::strerror(spawned)));
        return false;
    }
    m_pid = pid;
    m_socket = ends[0];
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
        pollfd waiting{m_socket, events, 0};
        const int ready = ::poll(&waiting, 1, int(std::min<long long>(left, kStopLookMs)));
        if (ready < 0 && errno != EINTR)
            return Io::Ended;
        if (ready > 0)
            return Io::Done;
    }
}

HelperProcess::Io HelperProcess::Write(const QByteArray& bytes, Deadline deadline, const std::stop_token& stop)
{
    if (m_socket < 0)
        return Io::Ended;
    qint64 written = 0;
    while (written < bytes.size()) {
        const Io ready = Wait(POLLOUT, deadline, stop);
        if (ready != Io::Done)
            return ready;
        const ssize_t put = ::send(m_socket, bytes.constData() + written, std::size_t(bytes.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (put < 0)
            return Io::Ended;
        written += put;
    }
    return Io::Done;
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

void HelperProcess::CloseAll()
{
    CloseDescriptor(m_socket);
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
    m_pid = -1;
    CloseAll();
    return true;
}

int HelperProcess::Kill()
{
    CloseAll();
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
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
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_pid = -1;
            CloseAll();
            return status;
        }
        if (ended < 0 && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // A helper whose output ended is most often gone a moment later: look again soon, then
        // less often.
        ::usleep(pause);
        pause = std::min(pause * 2, 2000u);
    }
    return Kill();
}

}  // namespace platform
