/*
 * Checks the folder's owner and mode, then the file's location, then its identity and size against
 * the download's record; the first mismatch refuses the start.
 */
#include "shell/SetupFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

bool SetupFileCheck::MayStart(const QString& path, const QString& privateFolder,
                              const CWebServiceClient::WrittenFile& written)
{
    struct stat folder {};
    // lstat does not follow a link, so a linked folder fails S_ISDIR. Mode 0700 passes, 0750 does
    // not.
    if (::lstat(QFile::encodeName(privateFolder).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        folder.st_uid != ::getuid() || (folder.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return false;
    // canonicalPath is empty for a missing folder; without the empty test, two missing folders
    // would compare as equal.
    const QString folderPath = QDir(privateFolder).canonicalPath();
    if (folderPath.isEmpty() || QDir(QFileInfo(path).absolutePath()).canonicalPath() != folderPath)
        return false;

    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    return quint64(file.st_dev) == written.device && quint64(file.st_ino) == written.inode &&
           qint64(file.st_size) == written.size;
}
