/*
 * Decides in which form a cell read from a workbook is written back: formula, number, Boolean or
 * text. CellAsWrittenOf makes the full decision and can fill a note for the user;
 * TakenCellAsWritten borrows its formula branch, falls back to NumberAsWritten, and otherwise
 * returns nothing so that the caller keeps the text. Formulas carry the result the reader found
 * along with them, and formulas and numbers carry a format code.
 */
#include "platform/CellAsWritten.h"

#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetFormula.h"
#include "platform/SpreadsheetNumberFormat.h"
#include "platform/SpreadsheetShownValue.h"

namespace platform {

namespace {

// The result a formula cell's workbook stored, as the reader gave it.
FormulaResult StoredResultOf(const SpreadsheetCell& cell)
{
    switch (cell.kind) {
    case CellKind::Number:
        return {FormulaResult::Kind::Number, cell.number, {}};
    case CellKind::Text:
        return {FormulaResult::Kind::Text, 0, cell.text};
    case CellKind::Boolean:
        return {FormulaResult::Kind::Boolean, cell.number != 0 ? 1.0 : 0.0, {}};
    case CellKind::Error:
        // Only a known error code, with surrounding blanks removed, is kept; any other text gives
        // a result of kind None, so no made-up error is stored beside the formula.
        if (IsErrorCode(cell.text.trimmed()))
            return {FormulaResult::Kind::Error, 0, cell.text.trimmed()};
        return {};
    default:
        return {};
    }
}

}  // namespace

QString NumberFormatCodeOf(const SpreadsheetCell& cell)
{
    // The workbook's own code wins over the date flag and the built-in id; one that means General
    // becomes the empty string.
    if (!cell.formatCode.isEmpty())
        return IsGeneralFormatCode(cell.formatCode) ? QString() : cell.formatCode;
    if (cell.isDate) {
        // A built-in date format goes back spelled out, so that the date still shows as one.
        const DateFormatParts parts = DateFormatPartsOf(cell.numberFormatId, {});
        if (parts.date && parts.time)
            return QStringLiteral("yyyy-mm-dd hh:mm:ss");
        return parts.time ? QStringLiteral("hh:mm:ss") : QStringLiteral("yyyy-mm-dd");
    }
    return BuiltInFormatCode(cell.numberFormatId);
}

CellAsWritten NumberAsWritten(const SpreadsheetCell& cell)
{
    CellAsWritten written;
    written.kind = CellAsWritten::Kind::Number;
    written.number = cell.number;
    written.formatCode = NumberFormatCodeOf(cell);
    return written;
}

std::optional<CellAsWritten> TakenCellAsWritten(const SpreadsheetCell& cell, int row, int columnCount)
{
    if (cell.isFormula && !cell.formula.isEmpty()) {
        // The false for date1904 has no effect: with formula text present, CellAsWrittenOf returns
        // before it reads that argument. A formula that comes back as text is dropped here, so one
        // that reads another sheet and has the stored result 12.5 goes on below and returns as the
        // number 12.5.
        CellAsWritten formula = CellAsWrittenOf(cell, false, row, columnCount);
        if (formula.kind == CellAsWritten::Kind::Formula)
            return formula;
    }
    if (cell.kind != CellKind::Number || cell.isDate)
        return std::nullopt;
    return NumberAsWritten(cell);
}

QString UncomputedFormulaAsTextReason(const QString& columnName, int row, int column)
{
    // The two-argument arg() fills both places in one pass, so a column name that itself contains
    // "%2" stays as it is.
    return QStringLiteral("%1（单元格%2）是没有计算结果的公式，它读取了本行以外的单元格、其他工作表或名称，无法写回为公式，"
                          "已写成公式的文字：请填写它的值后重新导入，或用Excel、WPS等表格程序打开并保存原来的工作簿后重新导入原来的工作簿")
        .arg(columnName, SpreadsheetCellName(row, column));
}

CellAsWritten CellAsWrittenOf(const SpreadsheetCell& cell, bool date1904, int row, int columnCount, QString* note)
{
    CellAsWritten written;
    const QString name = SpreadsheetCellName(row, cell.column);
    if (cell.isFormula) {
        if (!cell.formula.isEmpty()) {
            const std::optional<SpreadsheetFormula> formula = SpreadsheetFormula::Parse(cell.formula);
            // All three tests must hold: the text parses, uses only what can be written, and reads
            // no cell outside this row and the first columnCount columns. Otherwise the formula's
            // text is written with "=" and the kind stays Text.
            if (formula && formula->isPortable() && formula->readsOnlyRow(row, columnCount)) {
                written.kind = CellAsWritten::Kind::Formula;
                written.text = cell.formula;
                written.row = row;
                written.formatCode = NumberFormatCodeOf(cell);
                written.result = StoredResultOf(cell);
                return written;
            }
            written.text = QLatin1Char('=') + cell.formula;
            written.formulaAsText = true;
            if (note)
                *note = QStringLiteral("（单元格%1的公式读取了本行以外的单元格、其他工作表或名称，无法写回为公式，已写成公式的文字，请填写它的值）").arg(name);
            return written;
        }
        // Its result is all the workbook keeps: an error or a Boolean goes back as one, so that
        // it is refused again for what it shows.
        const ShownCellValue shown = ShownValueOf(cell, date1904);
        // An error becomes a formula whose text, set further down, is the code itself, with the
        // same code as its stored result.
        if (cell.kind == CellKind::Error && IsErrorCode(shown.text)) {
            written.kind = CellAsWritten::Kind::Formula;
            written.row = row;
            written.result = {FormulaResult::Kind::Error, 0, shown.text};
        } else if (cell.kind == CellKind::Boolean) {
            written.kind = CellAsWritten::Kind::Boolean;
            written.number = cell.number != 0 ? 1 : 0;
        }
        // Set for all three kinds. When it is empty there is no value to give back, and the note
        // sends the user to the original workbook instead.
        written.text = shown.text;
        if (note)
            *note = written.text.isEmpty() ? QStringLiteral("（单元格%1的公式无法读出，请在原工作簿中查看）").arg(name)
                                           : QStringLiteral("（单元格%1的公式无法读出，已写成它显示的值）").arg(name);
        return written;
    }
    switch (cell.kind) {
    case CellKind::Boolean:
        written.kind = CellAsWritten::Kind::Boolean;
        written.number = cell.number != 0 ? 1 : 0;
        return written;
    case CellKind::Error:
        // For "#DIV/0!" both the formula text and the stored result are "#DIV/0!". An unknown code
        // leaves the switch and goes back as text.
        if (IsErrorCode(cell.text.trimmed())) {
            written.kind = CellAsWritten::Kind::Formula;
            written.text = cell.text.trimmed();
            written.result = {FormulaResult::Kind::Error, 0, written.text};
            written.row = row;
            return written;
        }
        break;
    case CellKind::Number: {
        ShownCellValue shown = ShownValueOf(cell, date1904);
        // In these two cases text would not give the number back exactly, so the number goes back
        // with its format; any other number goes back as text.
        if (shown.problem == ShownValueProblem::NumberPastExactDigits || shown.problem == ShownValueProblem::UnshowableFormat)
            return NumberAsWritten(cell);
        break;
    }
    default:
        break;
    }
    written.text = WrittenValueOf(cell, date1904);
    return written;
}

}  // namespace platform
