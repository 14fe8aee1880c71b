/*
 * Issues file names from the program clock. NextPath moves the time forward until it is later than
 * the last one issued and its name is free in the folder, and keeps that time as the new mark for
 * the next call.
 */
#include "imaging/CScanFileNamer.h"

#include "foundation/DirectoryEntry.h"
#include "platform/Clock.h"

#include <QDir>

#include <mutex>

namespace {

// The last name issued in this run, as milliseconds since the epoch.
struct IssuedNames {
    std::mutex mutex;
    qint64 last = 0;
};

IssuedNames& Issued()
{
    static IssuedNames issued;
    return issued;
}

}  // namespace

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
    IssuedNames& issued = Issued();
    // Held until the new time is stored, so two threads can't settle on the same one.
    const std::lock_guard lock(issued.mutex);
    QDateTime time = platform::Now();
    // Also covers a clock set back: with last = 1000 and the clock at 990, 11 ms are added, giving
    // 1001.
    if (time.toMSecsSinceEpoch() <= issued.last)
        time = time.addMSecs(issued.last + 1 - time.toMSecsSinceEpoch());
    const QDir dir(folder);
    QString path = dir.filePath(NameFor(time, extension));
    while (HasDirectoryEntry(path)) {
        time = time.addMSecs(1);
        path = dir.filePath(NameFor(time, extension));
    }
    issued.last = time.toMSecsSinceEpoch();
    if (issuedAt)
        *issuedAt = time;
    return path;
}

void CScanFileNamer::ForgetIssuedNames()
{
    IssuedNames& issued = Issued();
    const std::lock_guard lock(issued.mutex);
    issued.last = 0;
}
