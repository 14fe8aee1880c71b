#pragma once
// The text of a BIFF8 formula as its user wrote it ("SUM(B3:C3)*2", without its "="), rebuilt from
// the tokens the workbook stores, so that a formula whose result the workbook does not hold can be
// given back to the user. Tokens of a formula standing in its own cell are rebuilt: constants,
// references and areas of the sheet, operators, parentheses and the built-in functions; a formula
// references to other sheets of the workbook are rebuilt with their sheets' names; a formula
// holding anything else (names, other workbooks, shared or array parts, add-in functions) gives
// nothing rather than a text the user did not write. The tokens are outside input: every length
// is checked, and the text is bounded.

#include "app/xlsreader/MallocArray.h"

#include <cstddef>
#include <cstdint>

namespace xlsreader {

class FormulaText {
public:
    // Where the name of a sheet a formula references lies, "Sheet2!" or "'My sheet'!"; length 0
    // for one not known.
    struct SheetName {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // The names of the sheets by their EXTERNSHEET entry, in texts (kept alive by the caller):
    // references to those sheets are rebuilt with them.
    void useSheetNames(const char* texts, const SheetName* names, std::size_t count)
    {
        m_sheetTexts = texts;
        m_sheetNames = names;
        m_sheetNameCount = count;
    }
    // Rebuilds the formula of the size bytes of tokens; false (and an empty text) when it cannot.
    bool rebuild(const unsigned char* tokens, std::size_t size);
    const char* data() const { return m_text.data(); }
    std::size_t size() const { return m_text.size(); }

private:
    // The formula is rebuilt on a stack of texts, as its tokens are in reverse Polish order.
    static constexpr std::size_t kMaxDepth = 64;
    // Excel's own limit on a formula's text.
    static constexpr std::size_t kMaxText = 8192;

    bool push(const char* text, std::size_t length);
    bool pushString(const unsigned char* at, const unsigned char* end, const unsigned char*& next);
    bool pushNumber(double value);
    bool pushReference(unsigned row, unsigned column);
    // Prefixes the top text with the name of the sheet of EXTERNSHEET entry index; false when unknown.
    bool prefixSheet(unsigned index);
    // Joins the top count texts into one: before, the texts with separator between, after.
    bool join(std::size_t count, const char* before, const char* separator, const char* after);

    MallocArray<char> m_stack[kMaxDepth];
    std::size_t m_depth = 0;
    MallocArray<char> m_text;
    const char* m_sheetTexts = nullptr;
    const SheetName* m_sheetNames = nullptr;
    std::size_t m_sheetNameCount = 0;
};

}  // namespace xlsreader
