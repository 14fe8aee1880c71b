#pragma once
// The data rows of a company or staff import workbook as texts.

#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// One data row of an import workbook.
struct ImportSheetRow {
    QStringList texts;  // by column number
    // The cells holding a number too long to read exactly, by column number, with that number.
    std::map<int, double> pastExactNumbers;

    // The first column holding such a number, or -1.
    int pastExactColumn() const { return pastExactNumbers.empty() ? -1 : pastExactNumbers.begin()->first; }
};

// The rows of the first sheet from row 2 to its last used row, each as `columns` texts taken by
// column number (columns outside the used area stay empty), every cell read as the program that
// wrote the workbook shows it (platform::ShownValueOf) with carriage returns and line feeds
// removed. Rows without a value in those columns are left out. The format follows the name
// (".xlsx" in any case, else .xls). Nothing when the workbook cannot be read or has no sheet,
// with the sentence the user is shown for it (naming the file) in error.
std::optional<std::vector<ImportSheetRow>> ReadImportSheet(const QString& path, int columns, QString* error = nullptr);
