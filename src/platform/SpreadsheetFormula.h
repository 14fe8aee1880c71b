#pragma once
// A formula as its user writes it (A1 references, without its "="), parsed so that it can be
// written somewhere else: its references moved as a spreadsheet program moves them when a formula
// is copied, and turned into the tokens of a BIFF8 FORMULA record. Constants, references and
// areas of the formula's own sheet, operators, parentheses and Excel's built-in functions are
// understood; a formula holding anything else (names, references to other sheets or workbooks,
// whole rows or columns, arrays) still parses for moving where its text allows, but is written
// nowhere: it would not compute there what it computed where it was written.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

class SpreadsheetFormula {
public:
    // Nothing for a text that is no formula (unbalanced parentheses or quotation marks, an
    // unknown character) or is longer than Excel's 8,192 characters.
    static std::optional<SpreadsheetFormula> Parse(QStringView text);

    // Whether it can be written into another workbook: built only of what this class understands.
    bool isPortable() const { return m_portable; }
    // Whether every reference it holds lies in its own sheet's row (from 0), in the columns below
    // columnCount, and it names nothing else: such a
    // formula computes the same in another row that holds its row's cells in the same columns.
    bool readsOnlyRow(int row, int columnCount) const;

    // The formula moved by rows and columns, as spreadsheet programs move a copied or a shared
    // formula: references without "$" move, fixed ones stay; with fixedToo every row moves,
    // "$" or not (a row's own cells given back in another row). Nothing when a reference would
    // leave the sheet.
    std::optional<SpreadsheetFormula> moved(int rows, int columns, bool fixedToo = false) const;

    // The formula's text, without "=".
    QString text() const;
    // The BIFF8 code of an error value's text ("#DIV/0!" → 0x07); nothing for another text.
    static std::optional<quint8> ErrorCodeOf(QStringView text);
    // Its BIFF8 tokens (the rgce of a FORMULA record); nothing when it is not portable or a part
    // lies beyond what BIFF8 holds (a text of over 255 characters, a row past 65,536, a column past IV).
    std::optional<QByteArray> biffTokens() const;

private:
    enum class Kind { Space, Number, String, Boolean, Error, Reference, Function, Name, Operator, Open, Close, Comma, Colon, Other };
    struct Token {
        Kind kind = Kind::Other;
        QString text;  // as written; a reference's sheet part ("Sheet2!"), a function's name
        // Reference: the cell; fixed parts are those written with "$".
        int row = 0;
        int column = 0;
        bool fixedRow = false;
        bool fixedColumn = false;
    };
    std::vector<Token> m_tokens;
    bool m_portable = true;

    friend class BiffFormulaCompiler;
};

}  // namespace platform
