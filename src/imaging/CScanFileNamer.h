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
    // Forgets the names issued so far, as at the start of a run: the next name follows the clock
    // alone. For a test that sets the clock, so that names an earlier test issued in the same
    // process don't push its names on.
    static void ForgetIssuedNames();
};
