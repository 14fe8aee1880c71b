#pragma once
// The data rows of a company or staff import workbook as texts.

#include <QStringList>
#include <optional>
#include <vector>

namespace platform {
struct SpreadsheetCell;
}

// The rows of the first sheet from row 2 to its last used row, each as `columns` texts taken by
// column number (columns outside the used area stay empty), with carriage returns and line
// feeds removed. The format follows the name (".xlsx" in any case, else .xls). Nothing when the
// workbook cannot be read or has no sheet, with the sentence the user is shown for it (naming
// the file) in error.
std::optional<std::vector<QStringList>> ReadImportSheet(const QString& path, int columns, QString* error = nullptr);

// The value an import takes from a cell: text as it stands; a number (a date's serial number
// too) as its integer digits while it lies below 1e15 in magnitude, beyond that as the literal
// the file stored or, without one, platform::ShortestGeneralNotationText of the double (its digits with
// an exponent), so no digit is ever invented; booleans, errors and empty cells as an empty text.
QString ImportCellText(const platform::SpreadsheetCell& cell);
