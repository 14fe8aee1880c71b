#pragma once
// The cells of one .xlsx sheet as the library's constant-memory mode writes them between
// "<sheetData>" and "</sheetData>": rows in ascending order, a row's cells by column, texts
// inline, each cell styled by its format's index in the library's workbook, each number as
// XlsxNumberTexts writes it. The library writes the rest of the sheet around no cells at all;
// dimension() is the range the library states for the same cells, merged ranges and rows.
// Rows given in order (constant memory) go to the body file once a later row begins, so one
// row is held at a time; rows given in any order are held until close() and written sorted.

#include "platform/CellAsWritten.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct lxw_format;

namespace platform {

class XlsxSheetData {
public:
    // bodyPath: a name in a private folder for the file the rows go to.
    XlsxSheetData(const QString& bodyPath, bool rowsInOrder);
    XlsxSheetData(const XlsxSheetData&) = delete;
    XlsxSheetData& operator=(const XlsxSheetData&) = delete;

    // utf8: the cell's text as the library takes it, not escaped for XML yet. A cell written
    // again replaces the one before. False with a reason once the body file cannot be written,
    // or for a row above the one under way when rows come in order.
    bool addText(int row, int column, std::string_view utf8, lxw_format* format, QString& error);
    bool addNumber(int row, int column, double value, lxw_format* format, QString& error);
    // A formula (utf8 without its "="), for the program that opens the workbook to compute, its
    // result shown in format; stored with its result of resultKind (resultNumber for a Number or
    // a Boolean, resultText, XML-safe UTF-8, for a Text or an error value such as "#DIV/0!"), or
    // without one for None.
    bool addFormula(int row, int column, std::string_view utf8, lxw_format* format, FormulaResult::Kind resultKind,
                    double resultNumber, std::string_view resultText, QString& error);
    bool addBoolean(int row, int column, bool value, QString& error);
    // Height in points; 0 hides the row.
    bool setRowHeight(int row, double height, QString& error);
    // A merged range: the library writes it, and the sheet's range takes in its last cell.
    void addMerge(int lastRow, int lastColumn);
    // Writes the rows still held: every format's index is taken once this returned true.
    bool close(QString& error);

    // Whether the sheet has a range: without one, the library writes "<sheetData/>".
    bool hasRange() const { return m_rowMin <= m_rowMax; }
    // The range as the library states it: "A1" without one, "C3" for one cell, "A1:Y301".
    std::string dimension() const;
    quint64 bodySize() const { return m_bodySize; }
    // Starts reading the rows written from their first byte; false with a reason when the
    // sheet is not closed or the body file cannot be read.
    bool startBody(QString& error);
    // The next at most size bytes of the rows into data: how many, 0 once all bodySize() were
    // read, -1 with a reason when the body file cannot be read or ends early.
    qint64 readBody(char* data, qint64 size, QString& error);

private:
    enum class Kind : std::uint8_t { Number, Text, Formula, Boolean };
    struct Cell {
        int column = 0;
        lxw_format* format = nullptr;
        Kind kind = Kind::Number;
        double number = 0;  // a Number's; a Boolean's 1 or 0; a Formula's number or Boolean result
        std::string text;   // a Text's or a Formula's
        FormulaResult::Kind result = FormulaResult::Kind::None;  // a Formula's stored result
        std::string resultText;  // a Formula's text or error result
    };
    bool add(int row, int column, Kind kind, std::string_view utf8, double number, lxw_format* format, QString& error);
    // A row's cells, their texts' buffers kept from row to row.
    struct Row {
        std::vector<Cell> cells;
        std::size_t used = 0;
        bool sorted = true;
        bool heightSet = false;
        double height = 0;
        Cell& at(int column);
        void clear();
    };

    Row* row(int index, QString& error);
    void takeIn(int row, int column);
    void render(int index, Row& row);
    bool flush(QString& error);
    bool fail(const QString& reason, QString& error);

    QFile m_body;
    bool m_rowsInOrder;
    Row m_current;  // rows in order: the row under way
    int m_currentIndex = -1;
    std::map<int, Row> m_rows;  // rows in any order
    std::string m_out;  // rendered rows not yet in the body file
    quint64 m_bodySize = 0;
    quint64 m_bodyRead = 0;  // of the rows handed out by readBody
    bool m_closed = false;
    QString m_failure;
    // The range, empty while m_rowMin > m_rowMax.
    int m_rowMin = 1 << 30;
    int m_rowMax = -1;
    int m_columnMin = 1 << 30;
    int m_columnMax = -1;
};

}  // namespace platform
