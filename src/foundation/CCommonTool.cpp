#include "foundation/CCommonTool.h"

#include "foundation/FolderTree.h"
#include "foundation/GbkCodec.h"
#include "foundation/PrivateFolder.h"
#include "platform/Clock.h"
#include "platform/NetworkProbe.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

CCommonTool theCommonTool;

namespace {

const QString kWorkFolderName = QStringLiteral("DravikInvoice_AGENT");

// Closes a POSIX descriptor when the scope ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::mutex g_logMutex;

}  // namespace

void CCommonTool::SetDpiScale(double scale)
{
    if (scale >= 1.0)
        m_dDpiScale = scale;
}

QString CCommonTool::GetTimeText() const
{
    return platform::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("   ");
}

void CCommonTool::WriteLog(const QString& filePath, const QString& message) const
{
    const QByteArray entry = Utf16Le(GetTimeText() + message);
    const QByteArray path = QFile::encodeName(filePath);

    // Threads of this process queue on the mutex, other processes on the file lock, so every
    // entry lands whole and only the very first one carries the byte-order mark.
    std::lock_guard guard(g_logMutex);
    FileDescriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return;
    if (::flock(fd.get(), LOCK_EX) != 0)
        return;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return;
    QByteArray bytes;
    if (info.st_size == 0)
        bytes.append("\xFF\xFE", 2);
    bytes.append(entry);
    WriteAll(fd.get(), bytes);
}

QString CCommonTool::GetLogFilePath() const
{
    return GetAppDataWorkPath() + QStringLiteral("/log.txt");
}

bool CCommonTool::IsNetworkConnected() const
{
    return platform::IsOnline();
}

QString CCommonTool::GetAppDataWorkPath() const
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + kWorkFolderName);
    EnsurePrivateFolder(folder);
    return folder;
}

QString CCommonTool::SharedTempWorkPath() const
{
    const QString shared = PrivateTemporaryRoot() + QLatin1Char('/') + kWorkFolderName;
    EnsurePrivateFolder(shared);
    return shared;
}

QString CCommonTool::GetTempWorkPath() const
{
    // Every running program works in a folder of its own: two programs side by side (a second
    // start, a test or fuzz run beside another, one in a container) neither take the same work
    // file name nor remove each other's files.
    std::lock_guard lock(m_tempWorkMutex);
    const QString shared = SharedTempWorkPath();
    if (!m_tempWork.held() && !m_tempWork.make(shared))
        return shared + QStringLiteral("/unavailable/");  // never made: every write there fails
    return m_tempWork.path() + QLatin1Char('/');
}

void CCommonTool::DeleteTempWorkFolder() const
{
    std::lock_guard lock(m_tempWorkMutex);
    m_tempWork.remove();
    // The folders of programs that ended without removing theirs go too; a running program's stay.
    WorkFolderHold::RemoveUnheld(SharedTempWorkPath(), QString());
}

bool CCommonTool::DeleteFolderTree(const QString& folder)
{
    return RemoveFolderTree(folder);
}

QString CCommonTool::GetExePath(const QString&) const
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QStringLiteral("./");
    return QString::fromStdString(exe.parent_path().string()) + QLatin1Char('/');
}

QString CCommonTool::EnsureWorkFile(const QString& fileName) const
{
    const QString target = GetAppDataWorkPath() + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(target)) {
        const QString source = GetExePath() + fileName;
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return target;
}

void CCommonTool::AnsiToUnicode(const char* narrow, QString& text) const
{
    text = narrow ? QString::fromUtf8(narrow) : QString();
}

int CCommonTool::UnicodeToGbk(const QString& text, QByteArray& gbk) const
{
    gbk = GbkCodec::FromUnicode(text);
    return static_cast<int>(gbk.size()) + 1;  // QByteArray keeps the terminating zero
}
