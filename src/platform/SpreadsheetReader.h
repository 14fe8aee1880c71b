#pragma once
// Reads the first worksheet of a workbook into raw cells: .xlsx with libzip and Qt's XML
// reader, .xls (BIFF8) with a reader of our own in a process apart. Workbooks are outside input:
// every fault, oversized content included, ends in a failed read with a reason, never in a
// partial sheet.

#include "platform/SpreadsheetFormat.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReadLimits.h"
#include "platform/SpreadsheetSheet.h"

namespace platform {

class SpreadsheetReader {
public:
    SpreadsheetReader() = default;
    explicit SpreadsheetReader(const SpreadsheetReadLimits& limits) : m_limits(limits) {}

    // Reads the first sheet of the workbook at path in the given format. True when read;
    // false with errorString(), which names the file, when the file is missing, not a workbook
    // of that format, malformed, over a cap (its text included), or has no sheet.
    bool load(const QString& path, SpreadsheetFormat format);
    // The same, the format chosen by the name (see SpreadsheetFormatForPath).
    bool load(const QString& path) { return load(path, SpreadsheetFormatForPath(path)); }

    const SpreadsheetSheet& sheet() const { return m_sheet; }
    QString errorString() const { return m_error; }
    // What kind of failure ended the last load (None after one that read), and the sentence the
    // user is shown for it, naming the file.
    SpreadsheetReadFailure failure() const { return m_failure; }
    QString failureText() const { return SpreadsheetReadFailureText(m_failure, m_path); }

private:
    SpreadsheetReadLimits m_limits;
    SpreadsheetSheet m_sheet;
    QString m_error;
    QString m_path;
    SpreadsheetReadFailure m_failure = SpreadsheetReadFailure::None;
};

}  // namespace platform
