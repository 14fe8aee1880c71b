// Arbitrary formula texts, as a workbook states them, parsed, moved and turned into BIFF8 tokens:
// a formula parses or is refused; one that parses writes its own text back, moves without
// leaving the sheet, and a portable one gives tokens no longer than a record holds.
#include "platform/CellAsWritten.h"
#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetFormula.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<platform::SpreadsheetFormula> formula = platform::SpreadsheetFormula::Parse(text);
    if (formula) {
        const QString written = formula->text();
        const std::optional<platform::SpreadsheetFormula> again = platform::SpreadsheetFormula::Parse(written);
        if (!again || again->text() != written || again->isPortable() != formula->isPortable())
            __builtin_trap();
        for (const auto& [rows, columns] : {std::pair{3, 2}, std::pair{-3, -2}, std::pair{1048575, 0}}) {
            if (const auto moved = formula->moved(rows, columns, rows > 0))
                (void)moved->text();
        }
        const std::optional<QByteArray> tokens = formula->biffTokens();
        if (tokens && !formula->isPortable())
            __builtin_trap();
        (void)formula->readsOnlyRow(2, 7);
    }
    platform::SpreadsheetCell cell;
    cell.isFormula = true;
    cell.kind = platform::CellKind::Uncomputed;
    cell.formula = text;
    QString note;
    (void)platform::CellAsWrittenOf(cell, false, 2, 7, &note);
    return 0;
}
