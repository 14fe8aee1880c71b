#pragma once
// Reads values of an ini file the way the classic Windows profile reader does for the values
// this program keeps there: sections and keys match without regard to case, the first match
// wins, blanks around the value go, and one pair of matching quotes around it is dropped.
// (QSettings treats commas as list separators and quotes differently.)

#include <QString>

class ProfileIni {
public:
    // Loads the file; false when it cannot be read (every value then reads as its default).
    bool load(const QString& path);
    void parse(const QByteArray& text);

    // The value, at most 259 characters (the classic reader's buffer); `fallback` when the section
    // or key is missing.
    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;

    // The decimal number at the start of the text as the C library's atoi reads it; 0 for none.
    static int LeadingInt(const QString& text);

private:
    QString m_text;
};
