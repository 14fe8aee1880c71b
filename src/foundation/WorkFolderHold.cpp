#include "foundation/WorkFolderHold.h"

#include "foundation/FolderTree.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file in each work folder whose lock says the folder is in use.
constexpr char kLockName[] = ".held";
// The file in the shared folder whose lock makes a folder's birth and a sweep take turns.
constexpr char kTurnName[] = ".turns";

// Holds an exclusive flock on the shared folder's turn file while it lives.
class SharedTurn {
public:
    explicit SharedTurn(const QString& shared)
        : m_fd(::open(QFile::encodeName(shared + QLatin1Char('/') + QLatin1String(kTurnName)).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~SharedTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // lets go of the lock
    }
    SharedTurn(const SharedTurn&) = delete;
    SharedTurn& operator=(const SharedTurn&) = delete;
    bool taken() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Whether a running program holds the folder: its lock file is there and locked. A lock file
// that cannot be opened for another reason than its absence counts as held.
bool IsHeld(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName)).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

}  // namespace

WorkFolderHold::~WorkFolderHold()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

bool WorkFolderHold::make(const QString& shared)
{
    if (m_lock >= 0)
        return true;
    const SharedTurn turn(shared);
    if (!turn.taken())
        return false;
    QByteArray pattern = QFile::encodeName(shared + QLatin1Char('/') + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return false;
    const QString folder = QFile::decodeName(pattern);
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName)).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        RemoveFolderTree(folder);
        return false;
    }
    // A file system without locks refuses the lock to every sweep alike, so the folder stays.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    m_lock = fd;
    m_path = folder;
    return true;
}

void WorkFolderHold::remove()
{
    if (m_lock < 0)
        return;
    RemoveFolderTree(m_path);
    ::close(m_lock);
    m_lock = -1;
    m_path.clear();
}

void WorkFolderHold::RemoveUnheld(const QString& shared, const QString& keep)
{
    const SharedTurn turn(shared);
    if (!turn.taken())
        return;
    const QDir folder(shared);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = folder.filePath(name);
        if (path != keep && !IsHeld(path))
            RemoveFolderTree(path);
    }
}
