#include "foundation/OutputFile.h"

#include "foundation/FileSystemCalls.h"
#include "foundation/NewFilePermissions.h"
#include "foundation/PrivateFolder.h"
#include "foundation/RenameWithoutReplacing.h"
#include "foundation/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameBytes = NAME_MAX;
constexpr int kRandomLetters = 6;
// Tries at a free hidden name before giving up; each try is one random name among 56 billion.
constexpr int kNameTries = 100;

// A hidden name beside the target that fits the file system's name limit whatever the target's
// length: ".<target name, cut at a character>.<six random letters>".
QByteArray HiddenNameFor(const QByteArray& name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray stem = name.left(kNameBytes - 2 - kRandomLetters);
    // A UTF-8 character is not cut in two: continuation bytes are 10xxxxxx.
    while (stem.size() < name.size() && !stem.isEmpty() && (uchar(name.at(stem.size())) & 0xC0) == 0x80)
        stem.chop(1);
    QByteArray hidden = '.' + stem + '.';
    for (int i = 0; i < kRandomLetters; ++i)
        hidden += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return hidden;
}

QByteArray DescriptorLink(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

// Gives a nameless file a name in the folder; fails with EEXIST when the name is in use.
int LinkNameless(const FileSystemCalls& calls, int descriptor, int folder, const char* name)
{
    if (calls.link(AT_FDCWD, DescriptorLink(descriptor).constData(), folder, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST)
        return error;
    // Without /proc: the descriptor itself, which takes a privilege most users lack.
    return calls.link(descriptor, "", folder, name, AT_EMPTY_PATH) == 0 ? 0 : error;
}

// Whether the folder's entry of that name is the open file.
bool HoldsFile(int folder, const char* name, int descriptor)
{
    struct stat written {}, placed {};
    return ::fstat(descriptor, &written) == 0 && ::fstatat(folder, name, &placed, AT_SYMLINK_NOFOLLOW) == 0
        && written.st_dev == placed.st_dev && written.st_ino == placed.st_ino;
}

}  // namespace

// Writes straight through the descriptor, without a buffer of its own: a write the file system
// cuts short (a full disk, a file size limit) is continued until the system call says why it
// stops, and that errno is the reason the file writer gives. Seeks are kept for writers that
// go back (TIFF, zip archives).
class OutputFile::Writer final : public QIODevice {
public:
    explicit Writer(int descriptor) : m_descriptor(descriptor) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    int failure() const { return m_failure; }
    qint64 size() const override
    {
        struct stat file {};
        return ::fstat(m_descriptor, &file) == 0 ? qint64(file.st_size) : 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::pwrite(m_descriptor, data + done, size_t(std::min<qint64>(size - done, 1 << 30)),
                                             off_t(pos() + done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A regular file answers 0 only where nothing more fits.
                m_failure = written < 0 ? errno : ENOSPC;
                setErrorString(SystemErrorText(m_failure));
                return -1;
            }
            done += written;
        }
        return size;
    }

private:
    int m_descriptor;
    int m_failure = 0;
};

OutputFile::OutputFile(const QString& path, AtTarget atTarget, const FileSystemCalls& calls)
    : m_path(path), m_atTarget(atTarget), m_kept(!IsScratchPath(path)), m_calls(calls)
{
}

OutputFile::~OutputFile()
{
    cancelWriting();
    if (m_folder >= 0)
        ::close(m_folder);
}

QString OutputFile::NameTakenText()
{
    return QStringLiteral("文件名已被另一个文件占用");
}

QString OutputFile::NoSafeNamingText()
{
    return QStringLiteral("此处的文件系统无法确保不覆盖同时存入的同名文件，未保存：请另选位置");
}

bool OutputFile::IsScratchPath(const QString& path)
{
    const QString root = PrivateTemporaryRoot();
    return !root.isEmpty() && QFileInfo(path).absoluteFilePath().startsWith(root + QLatin1Char('/'));
}

bool OutputFile::Fail(const QString& reason)
{
    m_error = reason;
    return false;
}

bool OutputFile::Fail(int error)
{
    return Fail(SystemErrorText(error));
}

bool OutputFile::open()
{
    cancelWriting();
    m_error.clear();
    m_failed = false;
    const QFileInfo target(m_path);
    const QByteArray name = QFile::encodeName(target.fileName());
    if (name.isEmpty())
        return Fail(QStringLiteral("没有文件名"));
    if (name.size() > kNameBytes)
        return Fail(ENAMETOOLONG);
    if (m_folder >= 0)
        ::close(m_folder);
    // The folder is held from here on: a folder moved or replaced by a link meanwhile does not
    // change where the file goes.
    m_folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return Fail(errno);
    m_descriptor = m_calls.openNameless(m_folder, O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_descriptor < 0) {
        // EISDIR, EOPNOTSUPP or EINVAL: a kernel or file system without nameless files.
        if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL)
            return Fail(errno);
        for (int attempt = 0; attempt < kNameTries && m_descriptor < 0; ++attempt) {
            m_workName = HiddenNameFor(name);
            m_descriptor = ::openat(m_folder, m_workName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                    S_IRUSR | S_IWUSR);
            if (m_descriptor < 0 && errno != EEXIST)
                break;
        }
        if (m_descriptor < 0) {
            const int error = errno;
            m_workName.clear();
            return Fail(error);
        }
    }
    m_pending = std::make_unique<Writer>(m_descriptor);
    return true;
}

qint64 OutputFile::write(const char* data, qint64 size)
{
    QIODevice* target = device();
    const qint64 written = target ? target->write(data, size) : -1;
    if (written != size) {
        m_failed = true;
        if (!m_pending)
            m_error = QStringLiteral("文件未打开");
    }
    return written;
}

QByteArray OutputFile::DescriptorPath() const
{
    return m_descriptor >= 0 ? DescriptorLink(m_descriptor) : QByteArray();
}

QIODevice* OutputFile::device()
{
    return m_pending.get();
}

bool OutputFile::Place(const QByteArray& name)
{
    const char* target = name.constData();
    if (m_workName.isEmpty() && m_atTarget == AtTarget::KeepExisting) {
        // Linking fails on a name in use: nothing that took the name since it was chosen is lost.
        const int error = LinkNameless(m_calls, m_descriptor, m_folder, target);
        return error == 0 || Fail(error == EEXIST ? NameTakenText() : SystemErrorText(error));
    }
    if (m_workName.isEmpty()) {
        // A name cannot be linked over: the file gets a hidden name first, which then replaces
        // the target in one step.
        for (int attempt = 0; attempt < kNameTries; ++attempt) {
            const QByteArray hidden = HiddenNameFor(name);
            const int error = LinkNameless(m_calls, m_descriptor, m_folder, hidden.constData());
            if (error == 0) {
                m_workName = hidden;
                break;
            }
            if (error != EEXIST)
                return Fail(error);
        }
        if (m_workName.isEmpty())
            return Fail(EEXIST);
    }
    if (m_atTarget == AtTarget::Replace) {
        // renameat() replaces an existing entry (a link included, which it does not follow).
        if (m_calls.rename(m_folder, m_workName.constData(), m_folder, target) != 0)
            return Fail(errno);
        m_workName.clear();
        return true;
    }
    // Whatever took the name since it was found free stays, on every file system.
    if (const int error = RenameWithoutReplacing(m_folder, m_workName.constData(), m_folder, target, m_calls);
        error != 0)
        return Fail(error == EEXIST        ? NameTakenText()
                    : error == EOPNOTSUPP ? NoSafeNamingText()
                                          : SystemErrorText(error));
    m_workName.clear();
    return true;
}

bool OutputFile::commit()
{
    if (!m_pending) {
        if (m_error.isEmpty()) m_error = QStringLiteral("文件未打开");
        return false;
    }
    const QByteArray name = QFile::encodeName(QFileInfo(m_path).fileName());
    // Every write went to the descriptor already; a failed one, through write() or device(),
    // left its reason.
    bool written = !m_failed && m_pending->failure() == 0;
    if (!written)
        Fail(errorString());
    // On a file system that keeps no modes ApplyMode changes nothing and answers 0: the file has
    // the mode the mount gives every file, an owner-only file's included.
    if (const std::optional<mode_t> mode = ModeOnPlacing(m_folder, name.constData(), !m_kept, m_ownerOnly); written && mode) {
        if (const int error = ApplyMode(m_calls, m_descriptor, *mode); error != 0)
            written = Fail(error);
    }
    if (written && m_kept && m_calls.sync(m_descriptor) != 0)
        written = Fail(errno);
    written = written && Place(name);
    // Another writer may have put its own file at the name right after: the commit says so.
    if (written && !HoldsFile(m_folder, name.constData(), m_descriptor))
        written = Fail(NameTakenText());
    Release();
    return written;
}

void OutputFile::Release()
{
    if (m_pending) {
        m_pending->close();
        m_pending.reset();
    }
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_workName.isEmpty()) {
        m_calls.unlink(m_folder, m_workName.constData());
        m_workName.clear();
    }
}

void OutputFile::cancelWriting()
{
    Release();
}

QString OutputFile::errorString() const
{
    if (m_pending && m_pending->failure() != 0) return m_pending->errorString();
    return m_error;
}
