#pragma once
// Where an import workbook's column titles stand. Templates start with a note above the titles,
// and users add a title of their own above that: the data begins under the titles wherever they are.

#include <QStringList>

namespace platform {

class SpreadsheetSheet;

// The first row of sheet whose text cells show more than half of titles, each in its own column
// from column 0 (blanks, "*" marks and letter case aside); -1 when no row does.
int FindTitleRow(const SpreadsheetSheet& sheet, const QStringList& titles);

}  // namespace platform
