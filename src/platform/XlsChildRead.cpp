#include "platform/XlsChildRead.h"

#include "platform/XlsRecordStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {
class RecordDecoder {
public:
    RecordDecoder(const XlsChildRead::InfoSink& onInfo, const XlsChildRead::CellSink& onCell)
        : m_onInfo(onInfo), m_onCell(onCell)
    {
    }

    // Decodes every whole record received so far; false when a callback refused one or the
    // bytes make no sense (error set).
    bool feed(const char* data, std::size_t size, QString& error)
    {
        m_buffer.append(data, size);
        for (;;) {
            const std::size_t start = m_position;
            const Step step = decodeOne(error);
            if (step == Step::Failed)
                return false;
            if (step == Step::NeedMore) {
                m_position = start;
                break;
            }
        }
        if (m_position > (1u << 20)) {
            m_buffer.erase(0, m_position);
            m_position = 0;
        }
        return true;
    }

    bool ended() const { return m_ended; }
    bool failedInChild() const { return !m_childFailure.isEmpty(); }
    QString childFailure() const { return m_childFailure; }

private:
    enum class Step { Decoded, NeedMore, Failed };

    template <typename T>
    bool take(T& value)
    {
        if (m_buffer.size() - m_position < sizeof value)
            return false;
        std::memcpy(&value, m_buffer.data() + m_position, sizeof value);
        m_position += sizeof value;
        return true;
    }
    bool takeText(std::string& text)
    {
        std::uint32_t length = 0;
        if (!take(length) || m_buffer.size() - m_position < length)
            return false;
        text.assign(m_buffer.data() + m_position, length);
        m_position += length;
        return true;
    }

    Step decodeOne(QString& error)
    {
        if (m_ended || m_position == m_buffer.size())
            return Step::NeedMore;
        unsigned char tag = 0;
        take(tag);
        switch (tag) {
        case xlsrecords::kInfo: {
            unsigned char date1904 = 0;
            XlsRawSheetInfo info;
            if (!take(date1904) || !takeText(info.name))
                return Step::NeedMore;
            info.date1904 = date1904 != 0;
            return m_onInfo(info, error) ? Step::Decoded : Step::Failed;
        }
        case xlsrecords::kCell: {
            XlsRawCell cell;
            if (!take(cell.row) || !take(cell.column) || !take(cell.type))
                return Step::NeedMore;
            const bool complete = cell.type == FREEXL_CELL_INT      ? take(cell.intValue)
                                  : cell.type == FREEXL_CELL_DOUBLE ? take(cell.doubleValue)
                                                                    : takeText(cell.text);
            if (!complete)
                return Step::NeedMore;
            return m_onCell(cell, error) ? Step::Decoded : Step::Failed;
        }
        case xlsrecords::kFailure: {
            std::string message;
            if (!takeText(message))
                return Step::NeedMore;
            m_childFailure = QString::fromUtf8(message.data(), qsizetype(message.size()));
            m_ended = true;
            return Step::Decoded;
        }
        case xlsrecords::kEnd:
            m_ended = true;
            return Step::Decoded;
        default:
            error = QStringLiteral("the .xls reader sent an unknown record");
            return Step::Failed;
        }
    }

    const XlsChildRead::InfoSink& m_onInfo;
    const XlsChildRead::CellSink& m_onCell;
    std::string m_buffer;
    std::size_t m_position = 0;
    bool m_ended = false;
    QString m_childFailure;
};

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

bool XlsChildRead::Run(const QByteArray& encodedPath, qsizetype maxCells, const InfoSink& onInfo, const CellSink& onCell,
                       QString& error, int timeoutMs)
{
    auto failed = [&error](const char* what) {
        error = QStringLiteral("cannot start the .xls reader: %1").arg(QString::fromLocal8Bit(what));
        return false;
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return failed(std::strerror(errno));
    FileDescriptor readEnd(fds[0]);
    FileDescriptor writeEnd(fds[1]);

    // The reader's standard output is the pipe; its input is empty; its errors are ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const QByteArray reader = QFile::encodeName(ReaderPath());
    const QByteArray cells = QByteArray::number(maxCells);
    char* const arguments[] = {const_cast<char*>(reader.constData()), const_cast<char*>(encodedPath.constData()),
                               const_cast<char*>(cells.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, reader.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return failed(std::strerror(spawned));
    ChildProcess child(pid);
    writeEnd.reset();

    RecordDecoder decoder(onInfo, onCell);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[64 * 1024];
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
        const ssize_t got = ::read(readEnd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (!decoder.feed(chunk, std::size_t(got), error))
            return false;
    }
    const int status = child.waitForExit();
    if (decoder.failedInChild()) {
        error = decoder.childFailure();
        return false;
    }
    if (!decoder.ended() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = ExitText(status);
        return false;
    }
    return true;
}

}  // namespace platform
