#pragma once
// The update service's version answer: one leading character, the newest version, "_", a
// one-character flag, "#" and the setup program's size in whole megabytes ("V2.0.5.0_1#35").
// Callers take different slices of it; all of them are here.

#include <QString>

class UpdateVersionAnswer
{
public:
    explicit UpdateVersionAnswer(QString answer);

    bool isEmpty() const { return m_answer.isEmpty(); }
    // The text before the first "#" (the whole answer when it has none): names the setup file.
    QString updateVersionText() const;
    // The text after the first "#" (the whole answer when it has none): the size in MB.
    QString sizeText() const;
    // From the second character up to the first "_" after it; empty without such a "_" and
    // for an answer without "#", which counts as no newer version.
    QString newestVersion() const;
    // The one character after that "_"; empty when there is none.
    QString flag() const;
    // The about box's reading: from the second character to the end of the text before the
    // first "#", less its last two characters; empty without "#".
    QString newestVersionForAbout() const;

    // True when the newest version is newer than current and the flag is exactly "1".
    bool demandsUpdate(const QString& currentVersion) const;
    // True when newestVersion() is newer than current (flag not looked at).
    bool offersNewerVersion(const QString& currentVersion) const;

    // A version with its dots removed, read as a decimal number up to the first non-digit
    // (no digits gives 0): "2.0.4.0" gives 2040.
    static qint64 VersionNumber(const QString& version);

private:
    QString m_answer;
};
