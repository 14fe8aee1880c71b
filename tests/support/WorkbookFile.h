#pragma once
// Test workbooks saved into a plain file: how the program saves its workbooks (through its file
// writer) is tested where it does so.

#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetWriter.h"

#include <QFile>

namespace testsupport {

inline bool SaveWorkbook(platform::SpreadsheetWriter& writer, const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writer.save(file) && file.flush();
}

// A cell as its user typed it, as a spreadsheet program shows it in its formula bar: a formula
// with "=", a Boolean "TRUE" or "FALSE", a number its digits (in a format this program cannot
// show, its plain number), a text as it stands.
inline QString TypedText(const platform::SpreadsheetCell& cell)
{
    if (cell.isFormula && !cell.formula.isEmpty())
        return QLatin1Char('=') + cell.formula;
    if (cell.kind == platform::CellKind::Text)
        return cell.text;
    platform::ShownCellValue shown = platform::ShownValueOf(cell, false);
    if (shown.problem == platform::ShownValueProblem::UnshowableFormat)
        return platform::NumberValueOf(cell).text;
    return shown.text;
}

}  // namespace testsupport
