#include "platform/XlsChildRead.h"

#include "platform/XlsRecordDecoder.h"
#include "platform/XlsRecordStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The reader process: killed and reaped when the read ends early, reaped once otherwise.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ~ChildProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitForExit();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's wait status once it ended.
    int waitForExit()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid;
};

SpreadsheetReadFailure FailureOfChild(std::uint8_t kind)
{
    switch (kind) {
    case xlsrecords::kTooLarge: return SpreadsheetReadFailure::TooLarge;
    case xlsrecords::kNotAWorkbook: return SpreadsheetReadFailure::NotAWorkbook;
    case xlsrecords::kUnsupported: return SpreadsheetReadFailure::UnsupportedKind;
    default: return SpreadsheetReadFailure::Damaged;
    }
}

QString ExitText(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("the .xls reader failed on this file (signal %1)").arg(WTERMSIG(status));
    return QStringLiteral("the .xls reader failed on this file (exit %1)").arg(WEXITSTATUS(status));
}
}  // namespace

QString XlsChildRead::ReaderPath()
{
    const QString name = QStringLiteral("talvorium-xls-reader");
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(TALVORIUM_HELPER_DIR) + u'/' + name;
}

bool XlsChildRead::Run(const QByteArray& encodedPath, const Bounds& bounds, XlsRecordSink& sink, QString& error,
                       SpreadsheetReadFailure* kind)
{
    // Whatever ends a read early is a damaged file unless something says otherwise.
    SpreadsheetReadFailure ignored;
    SpreadsheetReadFailure& failure = kind ? *kind : ignored;
    failure = SpreadsheetReadFailure::Damaged;
    auto failed = [&error](const char* what) {
        error = QStringLiteral("cannot start the .xls reader: %1").arg(QString::fromLocal8Bit(what));
        return false;
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return failed(std::strerror(errno));
    FileDescriptor readEnd(fds[0]);
    FileDescriptor writeEnd(fds[1]);
    // A sheet is megabytes of records: a pipe of a megabyte (where the system allows one) lets
    // the reader write on while this side converts, with fewer switches between the two.
    ::fcntl(readEnd.get(), F_SETPIPE_SZ, 1 << 20);

    // The reader's standard output is the pipe; its input is empty; its errors are ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const QByteArray reader = QFile::encodeName(ReaderPath());
    // The reader limits its own address space and asks for a signal when this process ends; it
    // stops at once when this process is no longer its parent by then.
    const QByteArray cells = QByteArray::number(bounds.maxCells);
    const QByteArray addressSpace = QByteArray::number(qMax<qint64>(bounds.addressSpaceBytes, 0));
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    char* const arguments[] = {const_cast<char*>(reader.constData()), const_cast<char*>(encodedPath.constData()),
                               const_cast<char*>(cells.constData()), const_cast<char*>(addressSpace.constData()),
                               const_cast<char*>(parent.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, reader.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return failed(std::strerror(spawned));
    ChildProcess child(pid);
    writeEnd.reset();

    XlsRecordDecoder decoder(sink, bounds.maxCells);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bounds.timeoutMs);
    // Records are decoded where they were read; an incomplete one moves to the front and waits for
    // the rest, in a buffer grown only for a record longer than it.
    qsizetype capacity = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[std::size_t(capacity)]);
    qsizetype pending = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = QStringLiteral("the .xls reader took too long");
            return false;
        }
        pollfd waiting{readEnd.get(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;  // the deadline check above ends the wait
        if (pending == capacity) {
            const qsizetype larger = qMin(capacity * 2, XlsRecordDecoder::maxRecordBytes());
            if (larger <= capacity) {
                error = QStringLiteral("the .xls reader sent a malformed record");
                return false;
            }
            std::unique_ptr<char[]> grown(new char[std::size_t(larger)]);
            std::memcpy(grown.get(), buffer.get(), std::size_t(pending));
            buffer = std::move(grown);
            capacity = larger;
        }
        const ssize_t got = ::read(readEnd.get(), buffer.get() + pending, std::size_t(capacity - pending));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const qsizetype filled = pending + qsizetype(got);
        const qsizetype taken = decoder.decode(buffer.get(), filled, error);
        if (taken < 0) {
            if (decoder.overCellCap())
                failure = SpreadsheetReadFailure::TooLarge;
            return false;
        }
        pending = filled - taken;
        if (pending > 0 && taken > 0)
            std::memmove(buffer.get(), buffer.get() + taken, std::size_t(pending));
    }
    const int status = child.waitForExit();
    if (decoder.failedInChild()) {
        error = decoder.childFailure();
        failure = FailureOfChild(decoder.childFailureKind());
        return false;
    }
    if (!decoder.ended() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = ExitText(status);
        return false;
    }
    failure = SpreadsheetReadFailure::None;
    return true;
}

}  // namespace platform
