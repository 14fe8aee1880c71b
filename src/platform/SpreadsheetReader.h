#pragma once
// Reads the worksheet a spreadsheet program opens a workbook on into raw cells: .xlsx with libzip and Qt's XML
// reader, .xls (BIFF8) with a reader of our own in a process apart. Workbooks are outside input:
// every fault, oversized content included, ends in a failed read with a reason, never in a
// partial sheet.

#include "platform/SpreadsheetFormat.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReadLimits.h"
#include "platform/SpreadsheetSheet.h"

#include <stop_token>

namespace platform {

class SpreadsheetReader {
public:
    SpreadsheetReader() = default;
    explicit SpreadsheetReader(const SpreadsheetReadLimits& limits) : m_limits(limits) {}

    // Reads the sheet a spreadsheet program opens the workbook at path on (the active one, or
    // the first visible one when that is hidden). The format is the one the file's first bytes
    // say (a zip package is .xlsx, a compound file .xls), whatever its name; format, what the
    // name says, tells an unreadable compound file named .xlsx (an encrypted one) from a damaged
    // .xls. True when read; false with errorString(), which names the
    // file, when the file is missing, not a workbook, malformed, over a cap (its text
    // included), or has no sheet. stop ends the read of an .xls (its reader process, or its wait
    // for a turn in the helpers' memory budget) at once, and that of an .xlsx between two of its
    // rows, as a failed read of the kind Stopped.
    bool load(const QString& path, SpreadsheetFormat format, std::stop_token stop = {});
    // The same, the format the name says (see SpreadsheetFormatForPath).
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
