#include "export/ExportWorkFile.h"

#include "foundation/NewFilePermissions.h"
#include "foundation/RenameWithoutReplacing.h"
#include "foundation/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>

ExportWorkFile::~ExportWorkFile()
{
    Remove();
}

ExportWorkFile::ExportWorkFile(ExportWorkFile&& other) noexcept
    : m_path(std::exchange(other.m_path, QString())), m_calls(other.m_calls), m_drawnPage(std::exchange(other.m_drawnPage, false))
{
}

ExportWorkFile& ExportWorkFile::operator=(ExportWorkFile&& other) noexcept
{
    if (this != &other) {
        Remove();
        m_path = std::exchange(other.m_path, QString());
        m_calls = other.m_calls;
        m_drawnPage = std::exchange(other.m_drawnPage, false);
    }
    return *this;
}

QByteArray ExportWorkFile::Bytes() const
{
    QFile file(m_path);
    return !m_path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExportWorkFile::Remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

QString ExportWorkFile::Prepare(const QByteArray& to, const QString& target, struct stat* moved) const
{
    const auto failure = [](int error) { return SystemErrorText(error); };
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return FileDeviceErrorText(file);
    if (::fstat(file.handle(), moved) != 0)
        return failure(errno);
    // The work file is private to the user; the export gets the mode of a file placed by the file
    // writer: what the file it replaces had, or what a new file of the user gets.
    const bool scratch = OutputFile::IsScratchPath(target);
    if (const std::optional<mode_t> mode = ModeOnPlacing(AT_FDCWD, to.constData(), scratch, false); mode) {
        if (const int error = ApplyMode(*m_calls, file.handle(), *mode); error != 0)
            return failure(error);
    }
    // The name makes the file the user's: its bytes are on the disk before it has it.
    if (!scratch && m_calls->sync(file.handle()) != 0)
        return failure(errno);
    return {};
}

bool ExportWorkFile::MoveTo(const QString& target, QString* reason, OutputFile::AtTarget atTarget)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (m_path.isEmpty())
        return fail(QStringLiteral("没有文件"));
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(target);
    struct stat moved {};
    struct stat targetFolder {};
    // On the same file system a rename puts the file in place; onto another one it is copied.
    const bool sameFileSystem = ::lstat(from.constData(), &moved) == 0
                                && ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &targetFolder) == 0
                                && moved.st_dev == targetFolder.st_dev;
    int error = EXDEV;
    if (sameFileSystem) {
        if (const QString unprepared = Prepare(to, target, &moved); !unprepared.isEmpty())
            return fail(unprepared);
        // A rename replaces the target (a link included, which it does not follow) in one step,
        // or with KeepExisting leaves whatever took the name.
        error = atTarget == OutputFile::AtTarget::Replace
                    ? (m_calls->rename(AT_FDCWD, from.constData(), AT_FDCWD, to.constData()) == 0 ? 0 : errno)
                    : RenameWithoutReplacing(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), *m_calls);
    }
    if (error == 0) {
        m_path.clear();
        struct stat placed {};
        if (::lstat(to.constData(), &placed) != 0 || placed.st_dev != moved.st_dev || placed.st_ino != moved.st_ino)
            return fail(OutputFile::NameTakenText());
        return true;
    }
    if (error == EEXIST)
        return fail(OutputFile::NameTakenText());
    if (error == EOPNOTSUPP)
        return fail(OutputFile::NoSafeNamingText());
    if (error != EXDEV)
        return fail(SystemErrorText(error));
    // Another file system (or another mount of the same one): copied into a new file there.
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return fail(FileDeviceErrorText(source));
    OutputFile copy(target, atTarget, *m_calls);
    if (!copy.open())
        return fail(copy.errorString());
    char buffer[1 << 16];
    qint64 read;
    while ((read = source.read(buffer, sizeof buffer)) > 0) {
        if (copy.write(buffer, read) != read)
            return fail(copy.errorString());
    }
    if (read < 0)
        return fail(FileDeviceErrorText(source));
    if (!copy.commit())
        return fail(copy.errorString());
    Remove();
    return true;
}
