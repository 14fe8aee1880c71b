#pragma once
// What SpreadsheetWriter asks of a format: sheets, cells and the bytes of the finished file.
// The writer checks names, places and lengths before a backend sees them.

#include <QString>

class QIODevice;

namespace platform {

class SpreadsheetFormula;
struct FormulaResult;

class WorkbookBackend {
public:
    virtual ~WorkbookBackend() = default;
    virtual int maxRow() const = 0;
    virtual int maxColumn() const = 0;
    virtual bool addSheet(const QString& name, QString& error) = 0;
    virtual bool writeText(int row, int column, const QString& text, bool wrapped, QString& error) = 0;
    virtual bool writeNumber(int row, int column, double value, quint16 builtInFormatId, QString& error) = 0;
    // A number shown through a number format the workbook states by its code ("0.00,,\"万元\"").
    virtual bool writeNumberInFormat(int row, int column, double value, const QString& formatCode, QString& error) = 0;
    // A formula for the program that opens the file to compute, its result shown through the
    // number format of that code (General when empty); stored with the result given (a number, a
    // text, a Boolean or an error value), or without one for None.
    virtual bool writeFormula(int row, int column, const SpreadsheetFormula& formula, const QString& formatCode,
                              const FormulaResult& result, QString& error) = 0;
    // A column's width in characters of the default font's digits.
    virtual bool setColumnWidth(int column, double width, QString& error) = 0;
    virtual bool writeBoolean(int row, int column, bool value, QString& error) = 0;
    // Whether the file holds the finite value as a number a reader takes back.
    virtual bool holdsNumber(double value) const = 0;
    // Joins the rectangle into one cell showing its top left cell.
    virtual bool mergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn, QString& error) = 0;
    // Height in points.
    virtual bool setRowHeight(int row, double height, QString& error) = 0;
    // Writes the finished workbook into out (opened for writing).
    virtual bool finish(QIODevice& out, QString& error) = 0;
};

}  // namespace platform
