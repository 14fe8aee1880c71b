#pragma once
// The text a workbook's cells turn into, counted while they are read against the bound
// SpreadsheetReadLimits sets for the file: two bytes a character, a text shared by many cells
// counted in each.

#include <QString>
#include <QtGlobal>

namespace platform {

class SpreadsheetTextBudget {
public:
    explicit SpreadsheetTextBudget(qint64 bytes = 0) : m_bytes(bytes) {}

    // Counts a text of this many characters; false with error once the texts counted so far
    // pass the bound.
    bool take(qsizetype characters, QString& error)
    {
        m_used += 2 * qint64(characters);
        if (m_used <= m_bytes)
            return true;
        error = QStringLiteral("the workbook holds more text than a file of its size may (over %1 MB)").arg((m_bytes + (1 << 20) - 1) >> 20);
        return false;
    }

    // Whether a text was refused for passing the bound.
    bool overspent() const { return m_used > m_bytes; }

    // What was counted, and going back to it for a part read again from its start.
    qint64 used() const { return m_used; }
    void rewind(qint64 used) { m_used = used; }

private:
    qint64 m_bytes;
    qint64 m_used = 0;
};

}  // namespace platform
