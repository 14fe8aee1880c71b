#include "imaging/CScanFileNamer.h"

#include "foundation/DirectoryEntry.h"
#include "platform/Clock.h"

#include <QDir>

#include <mutex>

QString CScanFileNamer::NameFor(const QDateTime& time, const QString& extension)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return QString::asprintf("%4d%.2d%.2d%.2d%.2d%.2d%.2d", date.year(), date.month(), date.day(), clock.hour(),
                             clock.minute(), clock.second(), clock.msec())
        + extension;
}

QString CScanFileNamer::NextPath(const QString& folder, const QString& extension, QDateTime* issuedAt)
{
    static std::mutex mutex;
    static qint64 lastIssued = 0;
    const std::lock_guard lock(mutex);
    QDateTime time = platform::Now();
    if (time.toMSecsSinceEpoch() <= lastIssued)
        time = time.addMSecs(lastIssued + 1 - time.toMSecsSinceEpoch());
    const QDir dir(folder);
    QString path = dir.filePath(NameFor(time, extension));
    while (HasDirectoryEntry(path)) {
        time = time.addMSecs(1);
        path = dir.filePath(NameFor(time, extension));
    }
    lastIssued = time.toMSecsSinceEpoch();
    if (issuedAt)
        *issuedAt = time;
    return path;
}
