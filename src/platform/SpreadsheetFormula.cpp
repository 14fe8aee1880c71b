/*
 * Splits a spreadsheet formula into tokens, moves its cell references, writes it back as text and
 * compiles it to BIFF8 token bytes. Parse answers nullopt for text it cannot split; a formula that
 * splits but holds something the compiler does not take is kept with m_portable false. Parse
 * settles that flag with a trial compile that ignores BIFF8's size limits, and biffTokens compiles
 * again with them applied. Tokens count rows and columns from 0, and they include the spaces so
 * that text() can give them back.
 */
#include "platform/SpreadsheetFormula.h"

#include "platform/SpreadsheetSheet.h"

#include <QtEndian>

#include <cstring>

namespace platform {

namespace {

constexpr qsizetype kMaxFormulaText = 8192;
// BIFF8's last cell is IV65536, that is row 65535 and column 255 counted from 0.
constexpr int kBiffRows = 65536;
constexpr int kBiffColumns = 256;

struct Function {
    unsigned index;
    int arguments;  // fixed count, or -1 for a stated count
    const char* name;
};
constexpr Function kFunctions[] = {
#include "platform/SpreadsheetFunctions.inc"
};

const Function* FunctionNamed(const QString& name)
{
    const QByteArray upper = name.toUpper().toLatin1();
    for (const Function& function : kFunctions) {
        if (upper == function.name)
            return &function;
    }
    return nullptr;
}

struct ErrorCode {
    const char* text;
    quint8 code;
};
constexpr ErrorCode kErrors[] = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
                                 {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A}};

}  // namespace

std::optional<quint8> SpreadsheetFormula::ErrorCodeOf(QStringView text)
{
    for (const ErrorCode& error : kErrors) {
        if (text == QLatin1String(error.text))
            return error.code;
    }
    return std::nullopt;
}

namespace {

bool IsNameCharacter(QChar c)
{
    // The $ belongs here so that $B$3 is scanned as one run and only then tried as a reference.
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\';
}

// A cell reference such as "B3", "$B$3" or "b3" in all of text; false for anything else.
bool ParseReference(QStringView text, int& row, int& column, bool& fixedRow, bool& fixedColumn)
{
    qsizetype at = 0;
    fixedColumn = at < text.size() && text[at] == u'$';
    at += fixedColumn;
    int letters = 0;
    column = 0;
    // A fourth letter is still read, so that a longer word fails the count below. The letters
    // count in base 26 without a zero: AB is 1 * 26 + 2 = 28, stored as 27.
    while (at < text.size() && letters < 4 && text[at].isLetter() && text[at].unicode() < 128) {
        column = column * 26 + (text[at].toUpper().unicode() - u'A' + 1);
        ++at;
        ++letters;
    }
    if (letters == 0 || letters > 3 || column > SpreadsheetSheet::kMaxColumns)
        return false;
    column -= 1;
    fixedRow = at < text.size() && text[at] == u'$';
    at += fixedRow;
    if (at >= text.size() || text[at] == u'0')
        return false;
    row = 0;
    for (; at < text.size(); ++at) {
        // The bound is tested before the next digit is added, so a long run of digits stops here
        // instead of overflowing row.
        if (!text[at].isDigit() || text[at].unicode() >= 128 || row > SpreadsheetSheet::kMaxRows)
            return false;
        row = row * 10 + (text[at].unicode() - u'0');
    }
    if (row < 1 || row > SpreadsheetSheet::kMaxRows)
        return false;
    row -= 1;
    return true;
}

QString ColumnLetters(int column)
{
    QString letters;
    // The reverse of ParseReference's letters: column 27 starts with n = 28, where 27 % 26 = 1
    // gives B, then n = 27 / 26 = 1 gives A, so AB.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

}  // namespace

// Turns the tokens into BIFF8's reverse Polish tokens, by the precedence spreadsheet programs
// give the operators: comparison, "&", "+ -", "* /", "^", "%", a sign, then a value.
class BiffFormulaCompiler {
public:
    // Pointers into tokens are kept, so that vector must outlive the compiler. An instance
    // compiles once, as nothing resets its position and output.
    BiffFormulaCompiler(const std::vector<SpreadsheetFormula::Token>& tokens, bool checkLimits)
        : m_checkLimits(checkLimits)
    {
        for (const SpreadsheetFormula::Token& token : tokens) {
            if (token.kind != SpreadsheetFormula::Kind::Space)
                m_tokens.push_back(&token);
        }
    }

    std::optional<QByteArray> compile()
    {
        // Tokens left over mean the text is no single expression, as in "1 2" or A1:B2:C3.
        if (m_tokens.empty() || !comparison() || m_at != m_tokens.size())
            return std::nullopt;
        return m_out;
    }

private:
    using Kind = SpreadsheetFormula::Kind;

    const SpreadsheetFormula::Token* peek() const { return m_at < m_tokens.size() ? m_tokens[m_at] : nullptr; }
    bool isOperator(const char* text) const
    {
        const SpreadsheetFormula::Token* token = peek();
        return token && token->kind == Kind::Operator && token->text == QLatin1String(text);
    }
    bool byte(quint8 value)
    {
        m_out.append(char(value));
        return true;
    }
    bool u16(quint16 value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        m_out.append(bytes, 2);
        return true;
    }

    // Binary operators of one level, left to right.
    template <class Next>
    bool level(const std::initializer_list<std::pair<const char*, quint8>>& operators, Next next)
    {
        // Both operands are written before their operator, which gives the postfix order: 1+2*3
        // becomes 1 2 3 * +. Equal levels group from the left, so 2^3^2 is compiled as (2^3)^2.
        if (!(this->*next)())
            return false;
        for (;;) {
            // 0 stands for no operator of this level, so no entry in the lists may use that code.
            quint8 code = 0;
            for (const auto& [text, token] : operators) {
                if (isOperator(text))
                    code = token;
            }
            if (code == 0)
                return true;
            ++m_at;
            if (!(this->*next)())
                return false;
            byte(code);
        }
    }
    bool comparison()
    {
        return level({{"<", 0x09}, {"<=", 0x0A}, {"=", 0x0B}, {">=", 0x0C}, {">", 0x0D}, {"<>", 0x0E}},
                     &BiffFormulaCompiler::concatenation);
    }
    bool concatenation() { return level({{"&", 0x08}}, &BiffFormulaCompiler::additive); }
    bool additive() { return level({{"+", 0x03}, {"-", 0x04}}, &BiffFormulaCompiler::multiplicative); }
    bool multiplicative() { return level({{"*", 0x05}, {"/", 0x06}}, &BiffFormulaCompiler::power); }
    bool power() { return level({{"^", 0x07}}, &BiffFormulaCompiler::percent); }
    bool percent()
    {
        if (!sign())
            return false;
        while (isOperator("%")) {
            ++m_at;
            byte(0x14);
        }
        return true;
    }
    // A sign binds tighter than "^" and "%": -2^2 is written as 2, minus, 2, power, which is
    // (-2)^2.
    bool sign()
    {
        if (isOperator("-") || isOperator("+")) {
            const bool minus = isOperator("-");
            ++m_at;
            // m_depth counts the signs, parentheses and function calls still open and stops the
            // recursion beyond 64 of them. A failing path leaves it raised, which does not matter
            // because the whole compile fails with it.
            if (++m_depth > kMaxDepth || !sign())
                return false;
            --m_depth;
            return byte(minus ? 0x13 : 0x12);
        }
        return value();
    }
    bool reference(const SpreadsheetFormula::Token& token)
    {
        // Without the limits, larger rows and columns are cut to their low bits below; Parse uses
        // only whether compiling succeeded, not the bytes.
        if (m_checkLimits && (token.row >= kBiffRows || token.column >= kBiffColumns))
            return false;
        u16(quint16(token.row));
        // The second word has the column in its low byte, bit 14 set for a relative column and bit
        // 15 for a relative row: B3 gives row 2 and 0xC001, $B$3 gives row 2 and 0x0001.
        return u16(quint16((token.column & 0xFF) | (token.fixedColumn ? 0 : 0x4000) | (token.fixedRow ? 0 : 0x8000)));
    }
    bool value()
    {
        const SpreadsheetFormula::Token* token = peek();
        if (!token)
            return false;
        ++m_at;
        switch (token->kind) {
        case Kind::Number: {
            bool ok = false;
            const double number = token->text.toDouble(&ok);
            if (!ok)
                return false;
            // The range is tested before the cast, since converting a double outside it to quint16
            // is undefined. 3 takes the short integer token; 0.5 and 65536 take the eight-byte
            // one.
            if (number >= 0 && number <= 65535 && number == double(quint16(number)))
                return byte(0x1E) && u16(quint16(number));
            char bytes[8];
            qToLittleEndian(number, bytes);
            byte(0x1F);
            m_out.append(bytes, 8);
            return true;
        }
        case Kind::String: {
            // The token still has its quotes: "a""b" loses the outer pair and becomes a"b, written
            // as length 3, a flag for two-byte characters and three UTF-16 units. The length is a
            // single byte, hence the limit of 255.
            QString text = token->text.mid(1, token->text.size() - 2);
            text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
            if (m_checkLimits && text.size() > 255)
                return false;
            byte(0x17);
            byte(quint8(text.size()));
            byte(0x01);
            for (QChar c : text)
                u16(c.unicode());
            return true;
        }
        case Kind::Boolean:
            return byte(0x1D) && byte(token->text.compare(u"TRUE", Qt::CaseInsensitive) == 0 ? 1 : 0);
        case Kind::Error:
            for (const ErrorCode& error : kErrors) {
                if (token->text.compare(QLatin1String(error.text), Qt::CaseInsensitive) == 0)
                    return byte(0x1C) && byte(error.code);
            }
            return false;
        case Kind::Reference: {
            if (!token->text.isEmpty())
                return false;  // another sheet's
            const SpreadsheetFormula::Token* colon = peek();
            if (colon && colon->kind == Kind::Colon) {
                ++m_at;
                const SpreadsheetFormula::Token* last = peek();
                // Colons are taken only here, between two references without a sheet, so
                // A1:Sheet2!B2 fails.
                if (!last || last->kind != Kind::Reference || !last->text.isEmpty())
                    return false;
                ++m_at;
                if (m_checkLimits && (last->row >= kBiffRows || last->column >= kBiffColumns || token->row >= kBiffRows
                                      || token->column >= kBiffColumns))
                    return false;
                // Both rows come first, then both columns: A1:B2 is written as 0, 1, 0xC000,
                // 0xC001. The corners stay in the order of the text.
                byte(0x25);
                u16(quint16(token->row));
                u16(quint16(last->row));
                u16(quint16((token->column & 0xFF) | (token->fixedColumn ? 0 : 0x4000) | (token->fixedRow ? 0 : 0x8000)));
                return u16(quint16((last->column & 0xFF) | (last->fixedColumn ? 0 : 0x4000) | (last->fixedRow ? 0 : 0x8000)));
            }
            byte(0x44);
            return reference(*token);
        }
        case Kind::Open:
            if (++m_depth > kMaxDepth || !comparison())
                return false;
            --m_depth;
            if (!peek() || peek()->kind != Kind::Close)
                return false;
            ++m_at;
            // Postfix order needs no parentheses; this token records them so that a program
            // reading the bytes can show them again.
            return byte(0x15);
        case Kind::Function:
            return function(*token);
        default:
            return false;
        }
    }
    bool function(const SpreadsheetFormula::Token& token)
    {
        const Function* function = FunctionNamed(token.text);
        if (!function || !peek() || peek()->kind != Kind::Open || ++m_depth > kMaxDepth)
            return false;
        ++m_at;
        int count = 0;
        if (peek() && peek()->kind == Kind::Close) {
            ++m_at;
        } else {
            for (;;) {
                const SpreadsheetFormula::Token* next = peek();
                // F(A1,,2) gets here at its second comma and counts three arguments, F(1,) at its
                // closing parenthesis and counts two. F() was taken above with none.
                if (next && (next->kind == Kind::Comma || next->kind == Kind::Close))
                    byte(0x16);  // an argument left out
                else if (!comparison())
                    return false;
                ++count;
                next = peek();
                if (!next)
                    return false;
                ++m_at;
                if (next->kind == Kind::Close)
                    break;
                if (next->kind != Kind::Comma)
                    return false;
            }
        }
        --m_depth;
        // The fixed-count token written below carries no count, so a wrong number of arguments has
        // to be refused here.
        if (count > 255 || (function->arguments >= 0 && function->arguments != count))
            return false;
        if (function->arguments >= 0)
            return byte(0x41) && u16(quint16(function->index));
        return byte(0x42) && byte(quint8(count)) && u16(quint16(function->index));
    }

    static constexpr int kMaxDepth = 64;
    std::vector<const SpreadsheetFormula::Token*> m_tokens;
    std::size_t m_at = 0;
    int m_depth = 0;
    bool m_checkLimits;
    QByteArray m_out;
};

// Goes through the text once: each branch moves at past its token, and the end of the loop cuts
// the token's text from start to at. Nullopt is for empty, overlong or broken text, such as a
// string left open or unbalanced parentheses; what only the compiler cannot take clears m_portable
// instead.
std::optional<SpreadsheetFormula> SpreadsheetFormula::Parse(QStringView text)
{
    if (text.isEmpty() || text.size() > kMaxFormulaText)
        return std::nullopt;
    SpreadsheetFormula formula;
    int depth = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        Token token;
        const qsizetype start = at;
        if (c.isSpace()) {
            while (at < text.size() && text[at].isSpace())
                ++at;
            token.kind = Kind::Space;
        } else if (c == u'"') {
            ++at;
            for (;;) {
                if (at >= text.size())
                    return std::nullopt;
                if (text[at] == u'"') {
                    if (at + 1 < text.size() && text[at + 1] == u'"') {
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                ++at;
            }
            token.kind = Kind::String;
        } else if ((c.isDigit() && c.unicode() < 128) || (c == u'.' && at + 1 < text.size() && text[at + 1].isDigit())) {
            while (at < text.size() && ((text[at].isDigit() && text[at].unicode() < 128) || text[at] == u'.'))
                ++at;
            // The e belongs to the number only when a digit follows, with or without a sign: 1e-5
            // is one token, while 1e is the number 1 and then the name e.
            if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
                qsizetype exponent = at + 1;
                if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
                    ++exponent;
                if (exponent < text.size() && text[exponent].isDigit()) {
                    at = exponent;
                    while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
                        ++at;
                }
            }
            token.kind = Kind::Number;
        } else if (c == u'#') {
            for (const ErrorCode& error : kErrors) {
                const QLatin1String code(error.text);
                if (text.mid(at).startsWith(code, Qt::CaseInsensitive)) {
                    at += code.size();
                    token.kind = Kind::Error;
                    break;
                }
            }
            if (token.kind != Kind::Error)
                return std::nullopt;
        } else if (c == u'\'' || c == u'[' || IsNameCharacter(c)) {
            // A name, a function, a reference, possibly after a sheet ('Sheet 2'!, Sheet2!,
            // [1]Sheet2!).
            QString sheet;
            if (c == u'\'' || c == u'[') {
                const QChar close = c == u'\'' ? u'\'' : u']';
                ++at;
                for (;;) {
                    if (at >= text.size())
                        return std::nullopt;
                    if (text[at] == close) {
                        if (close == u'\'' && at + 1 < text.size() && text[at + 1] == u'\'') {
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    ++at;
                }
                while (at < text.size() && IsNameCharacter(text[at]))
                    ++at;
                if (at >= text.size() || text[at] != u'!')
                    return std::nullopt;
                ++at;
                // Kept as written, quotes and "!" included, so that text() can put it in front of
                // the cell unchanged.
                sheet = text.mid(start, at - start).toString();
            }
            qsizetype nameStart = at;
            while (at < text.size() && IsNameCharacter(text[at]))
                ++at;
            if (sheet.isEmpty() && at < text.size() && text[at] == u'!') {
                ++at;
                sheet = text.mid(start, at - start).toString();
                nameStart = at;
                while (at < text.size() && IsNameCharacter(text[at]))
                    ++at;
            }
            const QStringView name = text.mid(nameStart, at - nameStart);
            if (name.isEmpty())
                return std::nullopt;
            // A "(" straight after makes it a function even when it has the shape of a reference,
            // as in LOG10(2). A failed ParseReference may leave numbers in the token; they are
            // read for Kind::Reference alone.
            if (ParseReference(name, token.row, token.column, token.fixedRow, token.fixedColumn)
                && !(at < text.size() && text[at] == u'(')) {
                token.kind = Kind::Reference;
                token.text = sheet;
                if (!sheet.isEmpty())
                    formula.m_portable = false;
            } else if (sheet.isEmpty() && at < text.size() && text[at] == u'(') {
                token.kind = Kind::Function;
                if (!FunctionNamed(name.toString()))
                    formula.m_portable = false;
            } else if (sheet.isEmpty()
                       && (name.compare(u"TRUE", Qt::CaseInsensitive) == 0 || name.compare(u"FALSE", Qt::CaseInsensitive) == 0)) {
                token.kind = Kind::Boolean;
            } else {
                token.kind = Kind::Name;
                formula.m_portable = false;
            }
        } else if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
            if (depth < 0)
                return std::nullopt;
            token.kind = c == u'(' ? Kind::Open : Kind::Close;
            ++at;
        } else if (c == u',') {
            token.kind = Kind::Comma;
            ++at;
        } else if (c == u':') {
            token.kind = Kind::Colon;
            ++at;
        } else if (c == u'<' || c == u'>') {
            ++at;
            // "<=", ">=" and "<>" must each become one token, because the compiler compares whole
            // operator texts.
            if (at < text.size() && (text[at] == u'=' || (c == u'<' && text[at] == u'>')))
                ++at;
            token.kind = Kind::Operator;
        } else if (QStringView(u"+-*/^&=%").contains(c)) {
            token.kind = Kind::Operator;
            ++at;
        } else {
            // Arrays, intersections with other separators and the like: kept as written.
            token.kind = Kind::Other;
            formula.m_portable = false;
            ++at;
        }
        // A reference's text holds only its sheet; the cell itself is in row and column, where
        // moved() can change it. So b3 comes back from text() as B3.
        if (token.kind != Kind::Reference)
            token.text = text.mid(start, at - start).toString();
        formula.m_tokens.push_back(std::move(token));
    }
    if (depth != 0)
        return std::nullopt;
    // Finds what splits well but is no expression, such as "1+". The limits stay off because
    // moved() may still bring a reference inside BIFF8's sheet.
    if (formula.m_portable && !BiffFormulaCompiler(formula.m_tokens, false).compile())
        formula.m_portable = false;
    return formula;
}

// row counts from 0 and columnCount is one past the last column allowed. A range is covered by
// testing its two corners. Names are refused because the tokens do not tell what they point to,
// and a reference with a sheet is refused even when its row matches.
bool SpreadsheetFormula::readsOnlyRow(int row, int columnCount) const
{
    for (const Token& token : m_tokens) {
        if (token.kind == Kind::Name
            || (token.kind == Kind::Reference && (!token.text.isEmpty() || token.row != row || token.column >= columnCount)))
            return false;
    }
    return true;
}

// Works on a copy and gives nullopt as soon as one reference leaves the sheet. moved(2, 1, false)
// turns $A1+B$1 into $A3+C$1. fixedToo moves rows behind a $ as well, but a column behind a $
// stays. m_portable is copied along, since moving changes no token's kind.
std::optional<SpreadsheetFormula> SpreadsheetFormula::moved(int rows, int columns, bool fixedToo) const
{
    SpreadsheetFormula formula = *this;
    for (Token& token : formula.m_tokens) {
        if (token.kind != Kind::Reference)
            continue;
        if (!token.fixedRow || fixedToo)
            token.row += rows;
        if (!token.fixedColumn)
            token.column += columns;
        if (token.row < 0 || token.row >= SpreadsheetSheet::kMaxRows || token.column < 0
            || token.column >= SpreadsheetSheet::kMaxColumns)
            return std::nullopt;
    }
    return formula;
}

QString SpreadsheetFormula::text() const
{
    QString text;
    for (const Token& token : m_tokens) {
        if (token.kind != Kind::Reference) {
            text += token.text;
            continue;
        }
        text += token.text;
        if (token.fixedColumn)
            text += QLatin1Char('$');
        text += ColumnLetters(token.column);
        if (token.fixedRow)
            text += QLatin1Char('$');
        text += QString::number(token.row + 1);
    }
    return text;
}

std::optional<QByteArray> SpreadsheetFormula::biffTokens() const
{
    if (!m_portable)
        return std::nullopt;
    // Can still give nullopt for a portable formula: a cell outside BIFF8's rows and columns or a
    // string over 255 characters is refused only in this compile.
    return BiffFormulaCompiler(m_tokens, true).compile();
}

}  // namespace platform
