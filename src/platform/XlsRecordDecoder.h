#pragma once
// Decodes the records of the .xls reader process (XlsRecordStream.h) as they arrive and hands
// their values to a sink. The stream comes from a process that reads hostile files, so it is
// checked as outside input: a record out of order, out of range or of an unknown kind fails the
// read; so does a cell past the cap (a merged area counts as a cell).

#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace platform {

// Where a cell's value comes from: its place (rows and columns from 0), and whether it is the
// cached value of a formula.
struct XlsCellPlace {
    int row = 0;
    int column = 0;
    bool formula = false;
};

class XlsRecordSink {
public:
    virtual ~XlsRecordSink() = default;
    // Once, before any cell: the first sheet's name and date mode, how many rows hold values and
    // how many cells follow (as the reader counted them: for sizing only, never trusted).
    virtual bool sheetInfo(QString name, bool date1904, qsizetype rows, qsizetype cells, QString& error) = 0;
    // A number format the workbook spells out, before any cell; a later one with the same id
    // replaces it.
    virtual bool numberFormat(std::uint16_t id, QString code, QString& error) = 0;
    // The value of a non-empty cell, in the order the reader sent them. A number comes with the
    // id of its number format (a built-in one, or one the workbook spelled out).
    virtual bool number(const XlsCellPlace& place, double value, std::uint16_t formatId, QString& error) = 0;
    // A cell's own text.
    virtual bool text(const XlsCellPlace& place, QString text, QString& error) = 0;
    // A text of the workbook's shared-string table met for the first time: it takes the next
    // shared index (0, 1, ...). The sink keeps it for the cells that show it again.
    virtual bool sharedText(const XlsCellPlace& place, QString text, QString& error) = 0;
    // The shared text of that index again (one the sink was handed).
    virtual bool sharedTextAgain(const XlsCellPlace& place, std::uint32_t index, QString& error) = 0;
    virtual bool boolean(const XlsCellPlace& place, bool value, QString& error) = 0;
    // An error value by the workbook's code (0x07 for #DIV/0! ...).
    virtual bool errorValue(const XlsCellPlace& place, std::uint8_t code, QString& error) = 0;
    // A formula whose result is an error value, and the formula as its user wrote it (without "=").
    virtual bool errorFormula(const XlsCellPlace& place, std::uint8_t code, QString formula, QString& error)
    {
        (void)formula;
        return errorValue(place, code, error);
    }
    // A formula whose result the workbook does not hold, and the formula as its user wrote it
    // (without "="), where the reader could rebuild it.
    virtual bool uncomputed(const XlsCellPlace& place, QString formula, QString& error) = 0;
    // A merged area (inclusive, rows and columns within the format's limits, first not after last).
    virtual bool merge(int firstRow, int firstColumn, int lastRow, int lastColumn, QString& error) = 0;
};

class XlsRecordDecoder {
public:
    XlsRecordDecoder(XlsRecordSink& sink, qsizetype maxCells) : m_sink(sink), m_maxCells(maxCells) {}

    // Decodes the whole records at the front of data and returns how many bytes they took (what
    // is left is the start of a record still arriving); -1 with error when a record is malformed
    // or the sink refused one. Bytes after the end or failure record are taken and ignored.
    qsizetype decode(const char* data, qsizetype size, QString& error);

    // The longest record; a record still incomplete in this many bytes is malformed.
    static qsizetype maxRecordBytes();

    bool ended() const { return m_ended; }
    bool failedInChild() const { return m_failedInChild; }
    const QString& childFailure() const { return m_childFailure; }
    // The kind the reader gave its failure (xlsrecords::FailureKind).
    std::uint8_t childFailureKind() const { return m_childFailureKind; }
    // Whether decoding stopped at the cap on cells.
    bool overCellCap() const { return m_overCellCap; }

private:
    enum class Step { Decoded, NeedMore, Failed };
    Step decodeOne(const char*& at, const char* end, QString& error);
    // A cell in a row and a column the format allows, within the cap; false with error otherwise.
    // Takes the formula flag the cell carries.
    bool countCell(std::uint16_t column, XlsCellPlace& place, QString& error);
    // One more cell (a merged area counts as one) within the cap; false with error otherwise.
    bool countOneMore(QString& error);

    XlsRecordSink& m_sink;
    qsizetype m_maxCells;
    qsizetype m_cells = 0;
    int m_row = -1;
    bool m_hadInfo = false;
    bool m_nextIsFormula = false;
    qsizetype m_formats = 0;
    bool m_ended = false;
    bool m_failedInChild = false;
    QString m_childFailure;
    std::uint8_t m_childFailureKind = 0;
    bool m_overCellCap = false;
    std::uint32_t m_sharedTexts = 0;  // how many shared texts were handed over
};

}  // namespace platform
