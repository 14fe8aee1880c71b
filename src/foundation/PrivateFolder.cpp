#include "foundation/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace {

bool IsOwnPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

bool EnsurePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

QString PrivateTemporaryRoot()
{
    static std::mutex mutex;
    static QString uniqueFallback;
    std::lock_guard lock(mutex);
    if (!uniqueFallback.isEmpty() && IsOwnPrivateFolder(QFile::encodeName(uniqueFallback)))
        return uniqueFallback;

    const QString temp = QDir::tempPath();
    const QString root = temp + QStringLiteral("/talvorium-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(root);
    if (::mkdir(path.constData(), 0700) == 0 || IsOwnPrivateFolder(path))
        return root;

    // Someone else holds the name (or it is a link): never use it.
    QByteArray pattern = QFile::encodeName(root + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()))
        uniqueFallback = QFile::decodeName(pattern);
    else
        uniqueFallback = root;  // no temporary folder can be made at all; callers then fail to write
    return uniqueFallback;
}
