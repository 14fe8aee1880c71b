/*
 * Turns a formula's BIFF8 tokens, which come in postfix order, back into the text a user would
 * type. rebuild reads the tokens once from left to right: an operand token pushes its text onto
 * m_stack, and an operator or function token has join replace its operands with one combined text.
 * All the helpers share m_stack and m_depth, and each returns false on a bad token, a full stack
 * or a text over kMaxText, which makes rebuild give up the whole formula. References to other
 * sheets also need the sheet names to be set beforehand.
 */
#include "app/xlsreader/FormulaText.h"

#include "app/xlsreader/Utf8Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xlsreader {
namespace {

// The built-in functions by their index: the count of arguments of those that take a fixed count
// (-1 for a variable count), and their names.
struct Function {
    unsigned short index;
    signed char arguments;
    const char* name;
};
// FunctionAt searches this table by halves, so its entries must stay in ascending order of index.
constexpr Function kFunctions[] = {
#include "platform/SpreadsheetFunctions.inc"
};

const Function* FunctionAt(unsigned index)
{
    std::size_t low = 0;
    std::size_t high = sizeof kFunctions / sizeof kFunctions[0];
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (kFunctions[middle].index < index)
            low = middle + 1;
        else
            high = middle;
    }
    // low is now the first entry whose index is not below the wanted one; it can be one past the
    // table or a different function, and both give null.
    return low < sizeof kFunctions / sizeof kFunctions[0] && kFunctions[low].index == index ? &kFunctions[low] : nullptr;
}

const char* ErrorText(unsigned char code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return nullptr;
    }
}

// In token order from 0x03, so the token less 3 is the position: 0x08 gives 5, "&". Moving an
// entry changes what formulas say.
const char* const kBinaryOperators[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};

double DoubleAt(const unsigned char* p)
{
    double value;
    std::memcpy(&value, p, sizeof value);  // little-endian, as the machines the program runs on
    return value;
}
}  // namespace

// The slot is cleared before text is copied in, so text must not point into that slot; join and
// prefixSheet build theirs in a separate buffer for this reason. m_depth grows only once the copy
// has succeeded.
bool FormulaText::push(const char* text, std::size_t length)
{
    if (m_depth == kMaxDepth || length > kMaxText)
        return false;
    MallocArray<char>& top = m_stack[m_depth];
    top.clear();
    if (!top.append(text, length))
        return false;
    ++m_depth;
    return true;
}

// The token data is a count of characters, a flags byte and the characters, one or two bytes each:
// 3 wide characters take 2 + 6 = 8 bytes. rebuild passes its own position as next, which moves
// only once the characters are converted.
bool FormulaText::pushString(const unsigned char* at, const unsigned char* end, const unsigned char*& next)
{
    if (end - at < 2)
        return false;
    const std::size_t count = at[0];
    const bool wide = at[1] & 0x01;
    at += 2;
    const std::size_t bytes = count * (wide ? 2 : 1);
    if (std::size_t(end - at) < bytes)
        return false;
    Utf8Text text;
    if (!(wide ? text.appendWide(at, count) : text.appendCompressed(at, count)) || !text.finish())
        return false;
    next = at + bytes;
    // In quotation marks, a quotation mark inside doubled.
    MallocArray<char> quoted;
    // Room for the worst case, a text made only of quotation marks, plus the outer two; the pushes
    // below rely on it.
    if (!quoted.reserve(text.size() * 2 + 2))
        return false;
    quoted.pushReserved('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.data()[i] == '"')
            quoted.pushReserved('"');
        quoted.pushReserved(text.data()[i]);
    }
    quoted.pushReserved('"');
    return push(quoted.data(), quoted.size());
}

bool FormulaText::pushNumber(double value)
{
    // The shortest decimal that reads back as the same number, as spreadsheet programs show it:
    // a whole number of up to 15 digits as its digits (13800138000, not 1.3800138E+10).
    char text[40];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return push(text, std::strlen(text));
    }
    // 17 significant digits are enough to tell any two doubles apart, so the loop ends with an
    // exact text for every finite value; 0.1 already stops at one digit.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*G", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return push(text, std::strlen(text));
}

bool FormulaText::pushReference(unsigned row, unsigned column)
{
    // The column's 8 bits and its flags: bit 14 a relative column, bit 15 a relative row.
    const bool relativeColumn = column & 0x4000;
    const bool relativeRow = column & 0x8000;
    // Columns end at 255 (IV), so two letters are enough. Row 4 with column 0xC01B is column 27
    // with both flags set: 27 / 26 gives A, 27 % 26 gives B, and the text is AB5; without the
    // flags it is $AB$5.
    column &= 0xFF;
    char text[24];
    std::size_t length = 0;
    if (!relativeColumn)
        text[length++] = '$';
    if (column >= 26)
        text[length++] = char('A' + column / 26 - 1);
    text[length++] = char('A' + column % 26);
    if (!relativeRow)
        text[length++] = '$';
    length += std::size_t(std::snprintf(text + length, sizeof text - length, "%u", row + 1));
    return push(text, length);
}

// Puts the sheet's name before the text on top of the stack. An index past the names, or a name of
// no length, fails the formula instead of leaving a reference without its sheet.
bool FormulaText::prefixSheet(unsigned index)
{
    if (index >= m_sheetNameCount || m_sheetNames[index].length == 0 || m_depth == 0)
        return false;
    const SheetName& name = m_sheetNames[index];
    MallocArray<char>& top = m_stack[m_depth - 1];
    MallocArray<char> prefixed;
    if (!prefixed.append(m_sheetTexts + name.offset, name.length) || !prefixed.append(top.data(), top.size())
        || prefixed.size() > kMaxText)
        return false;
    --m_depth;
    return push(prefixed.data(), prefixed.size());
}

bool FormulaText::join(std::size_t count, const char* before, const char* separator, const char* after)
{
    // The first test keeps m_depth - count from wrapping below zero. The second matters when count
    // is 0, as for a function without arguments, where the result needs a new slot.
    if (count > m_depth || m_depth - count == kMaxDepth)
        return false;
    const std::size_t first = m_depth - count;
    MallocArray<char> joined;
    const auto add = [&joined](const char* text, std::size_t length) { return joined.append(text, length); };
    bool ok = add(before, std::strlen(before));
    // From the deepest operand up, which is the order they were written in: 5 then 3 with "-"
    // gives 5-3.
    for (std::size_t i = first; ok && i < m_depth; ++i) {
        if (i > first)
            ok = add(separator, std::strlen(separator));
        ok = ok && add(m_stack[i].data(), m_stack[i].size());
    }
    ok = ok && add(after, std::strlen(after)) && joined.size() <= kMaxText;
    if (!ok)
        return false;
    m_depth = first;
    return push(joined.data(), joined.size());
}

// For example, 24 00 00 00 C0 pushes A1, 1E 02 00 pushes 2, and 05 joins them to A1*2.
bool FormulaText::rebuild(const unsigned char* tokens, std::size_t size)
{
    m_depth = 0;
    m_text.clear();
    const unsigned char* at = tokens;
    const unsigned char* const end = tokens + size;
    const auto has = [&](std::size_t bytes) { return std::size_t(end - at) >= bytes; };
    while (at < end) {
        const unsigned char token = *at++;
        // Reference tokens come in three classes (0x2n, 0x4n, 0x6n) written alike.
        const unsigned char base = token >= 0x20 ? (token & 0x1F) | 0x20 : token;
        bool ok = true;
        if (token >= 0x03 && token <= 0x11) {
            ok = m_depth >= 2 && join(2, "", kBinaryOperators[token - 0x03], "");
        } else if (token == 0x12 || token == 0x13) {
            ok = join(1, token == 0x12 ? "+" : "-", "", "");
        } else if (token == 0x14) {
            ok = join(1, "", "", "%");
        } else if (token == 0x15) {
            // Parentheses have a token of their own, so join never has to work out precedence.
            ok = m_depth >= 1 && join(1, "(", "", ")");
        } else if (token == 0x16) {
            // An argument left out still takes a slot, so the function's count matches: IF(A1,,2).
            ok = push("", 0);
        } else if (token == 0x17) {
            ok = pushString(at, end, at);
        } else if (token == 0x19) {  // attributes: spaces, jumps of IF and CHOOSE, a SUM of one argument
            if (!has(3))
                return false;
            const unsigned char kind = at[0];
            const std::size_t data = std::size_t(at[1] | at[2] << 8);
            at += 3;
            if (kind & 0x04) {  // CHOOSE's jump table
                // The table holds data + 1 entries of two bytes; they must be stepped over or they
                // would be read as tokens.
                if (!has((data + 1) * 2))
                    return false;
                at += (data + 1) * 2;
            } else if (kind & 0x10) {
                ok = m_depth >= 1 && join(1, "SUM(", "", ")");
            }
        } else if (token == 0x1C) {
            const char* error = has(1) ? ErrorText(*at) : nullptr;
            ok = error && push(error, std::strlen(error));
            ++at;
        } else if (token == 0x1D) {
            ok = has(1) && (*at ? push("TRUE", 4) : push("FALSE", 5));
            ++at;
        } else if (token == 0x1E) {
            ok = has(2);
            if (ok) {
                char text[8];
                ok = push(text, std::size_t(std::snprintf(text, sizeof text, "%u", unsigned(at[0] | at[1] << 8))));
            }
            at += 2;
        } else if (token == 0x1F) {
            ok = has(8) && pushNumber(DoubleAt(at));
            at += 8;
        } else if (base == 0x21 || base == 0x22) {  // a function of fixed, or of a stated count of, arguments
            const bool variable = base == 0x22;
            if (!has(variable ? 3 : 2))
                return false;
            const std::size_t count = variable ? at[0] & 0x7F : 0;
            const unsigned index = variable ? unsigned(at[1] | at[2] << 8) : unsigned(at[0] | at[1] << 8);
            at += variable ? 3 : 2;
            const Function* function = FunctionAt(index);
            // A fixed-count token carries no count, so a function the table marks -1 cannot be
            // rebuilt from one.
            if (!function || (!variable && function->arguments < 0))
                return false;
            const std::size_t arguments = variable ? count : std::size_t(function->arguments);
            char before[40];
            std::snprintf(before, sizeof before, "%s(", function->name);
            ok = arguments <= m_depth && join(arguments, before, ",", ")");
        } else if (base == 0x24) {
            ok = has(4) && pushReference(unsigned(at[0] | at[1] << 8), unsigned(at[2] | at[3] << 8));
            at += 4;
        } else if (base == 0x25) {
            // Both rows are stored before both columns, hence the pairs 0 with 4 and 2 with 6.
            ok = has(8) && pushReference(unsigned(at[0] | at[1] << 8), unsigned(at[4] | at[5] << 8))
                 && pushReference(unsigned(at[2] | at[3] << 8), unsigned(at[6] | at[7] << 8)) && join(2, "", ":", "");
            at += 8;
        } else if (base == 0x3A) {  // a cell of another sheet
            ok = has(6) && pushReference(unsigned(at[2] | at[3] << 8), unsigned(at[4] | at[5] << 8))
                 && prefixSheet(unsigned(at[0] | at[1] << 8));
            at += 6;
        } else if (base == 0x3B) {  // an area of another sheet
            // The name is added after the join, so it stands once before the whole area:
            // Name!A1:B2.
            ok = has(10) && pushReference(unsigned(at[2] | at[3] << 8), unsigned(at[6] | at[7] << 8))
                 && pushReference(unsigned(at[4] | at[5] << 8), unsigned(at[8] | at[9] << 8)) && join(2, "", ":", "")
                 && prefixSheet(unsigned(at[0] | at[1] << 8));
            at += 10;
        } else if (base == 0x2A || base == 0x2B) {
            const std::size_t skip = base == 0x2A ? 4 : 8;
            ok = has(skip) && push("#REF!", 5);
            at += skip;
        } else {
            // The length of such a token's data is not known here, so the tokens after it could
            // not be found either.
            return false;  // names, other sheets, shared and array parts: not rebuilt
        }
        if (!ok || at > end)
            return false;
    }
    // A complete formula leaves exactly one text. An empty token list leaves none, and operands no
    // operator took leave more.
    if (m_depth != 1)
        return false;
    return m_text.append(m_stack[0].data(), m_stack[0].size());
}

}  // namespace xlsreader
