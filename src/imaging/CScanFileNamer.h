#pragma once
// Names of scan and converted-image files: the local time as year, month, day, hour, minute,
// second (two digits each but the year) and milliseconds (at least two digits), then the
// extension: "2026121020150745.jpg" at 20:15:07.045 on 10 December 2026.

#include <QDateTime>
#include <QString>

class CScanFileNamer {
public:
    static QString NameFor(const QDateTime& time, const QString& extension);
    // A path in folder named after the program clock. Never returns the same name twice in a
    // run nor the name of an existing file: it takes the next millisecond instead. Thread-safe.
    // issuedAt, when given, receives the time the name stands for.
    static QString NextPath(const QString& folder, const QString& extension, QDateTime* issuedAt = nullptr);
};
