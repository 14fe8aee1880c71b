#pragma once
// Legacy .xls: a BIFF8 Workbook stream (globals with an SST of UTF-16 strings, then one
// substream per sheet) inside a compound file. Cells are kept until the file is built,
// which the format's 65,536 rows keep small.

#include "platform/CellAsWritten.h"
#include "platform/WorkbookBackend.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace platform {

class BiffWorkbookBackend final : public WorkbookBackend {
public:
    int maxRow() const override { return 65535; }
    int maxColumn() const override { return 255; }
    bool addSheet(const QString& name, QString& error) override;
    bool writeText(int row, int column, const QString& text, bool wrapped, QString& error) override;
    bool mergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn, QString& error) override;
    bool setRowHeight(int row, double height, QString& error) override;
    bool writeNumber(int row, int column, double value, quint16 builtInFormatId, QString& error) override;
    bool writeNumberInFormat(int row, int column, double value, const QString& formatCode, QString& error) override;
    bool writeFormula(int row, int column, const SpreadsheetFormula& formula, const QString& formatCode,
                              const FormulaResult& result, QString& error) override;
    bool setColumnWidth(int column, double width, QString& error) override;
    bool writeBoolean(int row, int column, bool value, QString& error) override;
    // A number record holds the double's own eight bytes.
    bool holdsNumber(double) const override { return true; }
    bool finish(QIODevice& out, QString& error) override;

    // The Workbook stream as it goes into the compound file.
    QByteArray buildWorkbookStream() const;

    // What a cell format (XF) of the workbook's own shows: a number format (0 General, a built-in
    // one, or 164 + an index of the custom codes), and whether text wraps over lines.
    struct CellFormat {
        quint16 numberFormat = 0;
        bool wrapped = false;
        bool operator==(const CellFormat&) const = default;
    };

private:
    enum class CellKind : quint8 { Text, Number, Formula, Boolean };
    struct Cell {
        quint16 row = 0;
        quint16 column = 0;
        CellKind kind = CellKind::Text;
        quint16 xf = 15;          // the default cell format, or one of m_cellFormats'
        quint32 stringIndex = 0;  // a Text's into m_strings, a Formula's into m_formulas
        double number = 0;
        // A Formula's stored result: a number or Boolean in number, an error value's BIFF8 code
        // in errorCode, a text in m_formulaTexts at stringIndex.
        FormulaResult::Kind result = FormulaResult::Kind::None;
        quint8 errorCode = 0;
    };
    struct Sheet {
        QString name;
        std::vector<Cell> cells;  // in the order written
        std::map<quint16, quint16> columnWidths;  // in 1/256 of a digit's width, by column
    };

    // The cell XF of that number format, wrapping text or not.
    quint16 cellXf(quint16 numberFormat, bool wrapped = false);
    // The cell format showing numbers through the format of that code (the default for General).
    std::optional<quint16> codeXf(const QString& formatCode, QString& error);
    static std::vector<Cell> CellsInSheetOrder(const std::vector<Cell>& cells);
    QByteArray sheetSubstream(const std::vector<Cell>& cells, const std::map<quint16, quint16>& columnWidths, bool selected) const;

    std::vector<Sheet> m_sheets;
    QStringList m_strings;
    QHash<QString, quint32> m_stringIndex;
    std::vector<QByteArray> m_formulas;  // BIFF8 tokens
    std::vector<CellFormat> m_cellFormats;  // of the cell XF 16 + i
    QStringList m_formulaTexts;          // by formula: its text result, empty for any other
    QStringList m_formatCodes;
};

}  // namespace platform
