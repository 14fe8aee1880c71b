#pragma once
// The data rows of a company or staff import workbook as texts.

#include "platform/CellAsWritten.h"
#include "platform/SpreadsheetShownValue.h"

#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

// One data row of an import workbook.
struct ImportSheetRow {
    QStringList texts;  // by column number
    int sheetRow = 0;   // where it stands in the sheet, from 0
    // The first cell, by column, whose value cannot be taken as typed (a formula without its
    // result, an error, a Boolean, a number past exact digits or in a format that cannot be
    // shown exactly), and what it shows; -1 for none.
    int problemColumn = -1;
    // Whether that cell is a formula without its result that goes back as its text.
    bool problemAsText = false;
    // By column (bit 1 << column): a number cell whose format shows it with more than digits (a
    // currency sign, thousands separators, an accounting layout: "¥13,800,138,000"). Bits, not a
    // list: a workbook of many rows keeps one of these per row.
    std::uint32_t formattedNumbers = 0;
    bool formattedNumber(int column) const { return column >= 0 && column < 32 && (formattedNumbers >> column & 1u); }
    // By column (bit 1 << column): a number cell shown as a date or a time.
    std::uint32_t dates = 0;
    bool date(int column) const { return column >= 0 && column < 32 && (dates >> column & 1u); }
    // The cells that cannot be taken as other than text go back to the failed-rows workbook as
    // written here (platform::CellAsWrittenOf), a number shown with more than digits as that
    // number in its format, and why one that went back as text could not go back as its user
    // wrote it.
    platform::CellsAsWritten written;
    // What the problem cell shows, and why a cell that went back as text could not go back as its
    // user wrote it: made only for a row that has a cell that cannot be taken, as a workbook of
    // many rows keeps a row of these for each of its rows.
    struct Refusal {
        platform::ShownCellValue problem;
        QString writtenNotes;
    };
    std::unique_ptr<Refusal> refusal;
    Refusal& refused()
    {
        if (!refusal)
            refusal = std::make_unique<Refusal>();
        return *refusal;
    }

    // The reason the row fails for that cell, the column named by columnName, with the notes;
    // empty for none.
    QString problemReason(const QString& columnName) const
    {
        if (problemColumn < 0 || !refusal)
            return QString();
        return (problemAsText ? platform::UncomputedFormulaAsTextReason(columnName, sheetRow, problemColumn)
                              : platform::ShownValueProblemReason(refusal->problem, columnName, sheetRow, problemColumn))
               + refusal->writtenNotes;
    }

    // For a field that takes digits only (an account number, a mobile number): the reason the row
    // fails when its cell in column is a number shown with more than digits, naming the cell,
    // what it shows and what of it to leave out (a currency sign, separators, a unit ...), asking
    // for the whole number where the format shows other digits; empty otherwise. Such a number is refused rather than taken as its bare
    // digits: the user sees a sum of money, not the number he meant to type.
    QString formattedDigitsReason(int column, const QString& columnName) const;

    // For a field that holds a number (a taxpayer number, a telephone, an account or mobile
    // number): the reason the row fails when its cell in column is a date, of another kind than
    // its column, naming the cell and the date it shows; empty otherwise. The date sent would be
    // a number the user never wrote.
    QString dateReason(int column, const QString& columnName) const;
    // The first such reason of the columns given, by their titles (without "*"); empty for none.
    QString dateReason(std::initializer_list<int> columns, const QStringList& titles) const;
};

// The rows of the active sheet under the row holding titles (platform::FindTitleRow; row 2, under
// the template's note and titles, when no row holds them) to its last used row, each as
// titles.size() texts taken by column number (columns outside the used area stay empty), every
// cell read as the program that wrote the workbook shows it (platform::ShownValueOf) with
// carriage returns and line feeds removed, and a cell that cannot be taken as its user wrote it
// (platform::CellAsWrittenOf: its formula, or its number); a merged cell's value in the rows it
// covers in its own column (platform::SpreadsheetSheet::fieldCell). Rows without a value of their own in those columns, and without a cell that cannot be
// taken, are left out. Nothing when the workbook cannot be read, has no sheet or its sheet no cell, with the
// sentence the user is shown for it (naming the file) in error. stop ends the read at once (an
// .xls's reader process killed), or between two rows: nothing then.
std::optional<std::vector<ImportSheetRow>> ReadImportSheet(const QString& path, const QStringList& titles, QString* error = nullptr,
                                                           std::stop_token stop = {});
