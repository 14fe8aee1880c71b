#pragma once
// One cell as a workbook stores it, unformatted: callers turn it into display text themselves.

#include <QString>
#include <cstdint>

namespace platform {

// Uncomputed: a formula whose result the workbook does not hold (writers without a calculation
// engine leave it for a spreadsheet program to compute when it opens the file).
enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error, Uncomputed };

struct SpreadsheetCell {
    double number = 0;        // Number (a date's serial too) and Boolean (0 or 1)
    QString text;             // Text, and an Error's code such as "#DIV/0!"
    QString formula;          // a formula as the user wrote it, without its "=": where the workbook spells
                              // it out (.xlsx), or rebuilt from its tokens for a formula without its
                              // result (.xls); empty otherwise
    int column = 0;           // from 0
    std::uint16_t numberFormatId = 0;  // built-in id (0 General, 9 "0%", 14 date ...) or a custom id >= 164
    QString formatCode;       // the number format's code as the workbook states it ("000000", "yyyy-mm-dd");
                              // empty for General and for built-in formats the workbook does not spell out
    CellKind kind = CellKind::Empty;
    bool isDate = false;      // a number shown as a date or time
    bool isFormula = false;   // kind, number and text hold the formula's cached value
    bool merged = false;      // the value of a merged area's first cell, shown in another cell it covers
};

}  // namespace platform
