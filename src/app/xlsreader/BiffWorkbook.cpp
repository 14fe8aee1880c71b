#include "app/xlsreader/BiffWorkbook.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace xlsreader {
namespace {
using namespace platform;

enum RecordType : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kExternSheet = 0x0017,
    kDateMode = 0x0022,
    kWindow1 = 0x003D,
    kFilePass = 0x002F,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kExtSst = 0x00FF,
    kRecalcId = 0x01C1,
    kSupBook = 0x01AE,
    kMergedCells = 0x00E5,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
    // The BOF records of BIFF2, BIFF3 and BIFF4.
    kBof2 = 0x0009,
    kBof3 = 0x0209,
    kBof4 = 0x0409,
};
// Records that may stand between a formula and the STRING record holding its text.
constexpr std::uint16_t kSharedFormula = 0x04BC;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
constexpr std::uint32_t kNotSent = 0xFFFFFFFF;
constexpr std::uint8_t kErrorNum = 0x24;

constexpr char kNoMemory[] = "the workbook needs more memory than a file of its size may take";

double DoubleAt(const unsigned char* p)
{
    const std::uint64_t bits = ReadU32(p) | std::uint64_t(ReadU32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK value: a 30-bit integer or the high 30 bits of a double, either possibly divided by 100.
double RkValue(std::uint32_t rk)
{
    double value;
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}
}  // namespace

// One walk over the sheet's cells: counting them (no writer), or sending them.
class BiffWorkbook::SheetPass {
public:
    SheetPass(BiffWorkbook& book, RecordWriter* out) : m_book(book), m_out(out) {}

    std::uint64_t cells() const { return m_cells; }
    std::uint32_t rows() const { return m_rows; }

    void number(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value, bool formula)
    {
        // A value no double holds spoils its own cell, as a spreadsheet program shows it.
        if (!std::isfinite(value))
            return error(row, column, kErrorNum, formula);
        if (!start(row, column, formula))
            return;
        m_out->put(xlsrecords::kNumber);
        m_out->put(column);
        m_out->put(value);
        m_out->put(xf < m_book.m_xfFormats.size() ? m_book.m_xfFormats[xf] : std::uint16_t(0));
    }
    void boolean(std::uint16_t row, std::uint16_t column, bool value, bool formula)
    {
        if (!start(row, column, formula))
            return;
        m_out->put(xlsrecords::kBoolean);
        m_out->put(column);
        m_out->put(static_cast<unsigned char>(value));
    }
    void error(std::uint16_t row, std::uint16_t column, std::uint8_t code, bool formula)
    {
        if (!start(row, column, formula))
            return;
        m_out->put(xlsrecords::kError);
        m_out->put(column);
        m_out->put(code);
    }
    // A formula whose cached result is an error value, sent with the formula as its user wrote it
    // where its tokens can be turned back into it, so that it can be given back as a formula
    // rather than as its error.
    void errorFormula(std::uint16_t row, std::uint16_t column, std::uint8_t code, const unsigned char* formula,
                      std::uint16_t size)
    {
        if (!m_out)
            return error(row, column, code, true);
        const std::uint16_t tokens = size >= 22 ? ReadU16(formula + 20) : 0;
        if (tokens == 0 || tokens > size - 22 || !m_book.m_formulaText.rebuild(formula + 22, tokens)
            || m_book.m_formulaText.size() == 0)
            return error(row, column, code, true);
        if (!start(row, column, true))
            return;
        m_out->put(xlsrecords::kErrorFormula);
        m_out->put(column);
        m_out->put(code);
        m_out->putText(m_book.m_formulaText.data(), m_book.m_formulaText.size());
    }
    // A formula whose cached result is an empty text: the empty text a formula such as
    // =IF(A1="","",A1) computes, in a workbook a spreadsheet program computed. A writer without
    // a calculation engine (xlwt) stores this result for every formula, leaving the results to
    // the program that opens the file; its workbooks hold none of the records such a program
    // writes (see BiffWorkbook::m_computedByProgram), and there the result is not known.
    void emptyTextFormula(std::uint16_t row, std::uint16_t column, const unsigned char* formula, std::uint16_t size)
    {
        if (!m_book.m_computedByProgram)
            return uncomputed(row, column, formula, size);
        if (!start(row, column, true))
            return;
        m_out->put(xlsrecords::kText);
        m_out->put(column);
        m_out->putText(nullptr, 0);
    }
    // A formula whose result the workbook does not hold, sent with the formula as its user wrote
    // it where its tokens can be turned back into it (the FORMULA record's data).
    void uncomputed(std::uint16_t row, std::uint16_t column, const unsigned char* formula, std::uint16_t size)
    {
        if (!start(row, column, true))
            return;
        const std::uint16_t tokens = size >= 22 ? ReadU16(formula + 20) : 0;
        if (tokens > 0 && tokens <= size - 22 && m_book.m_formulaText.rebuild(formula + 22, tokens) && m_book.m_formulaText.size() > 0) {
            m_out->put(xlsrecords::kWrittenFormula);
            m_out->put(column);
            m_out->putText(m_book.m_formulaText.data(), m_book.m_formulaText.size());
            return;
        }
        m_out->put(xlsrecords::kUncomputed);
        m_out->put(column);
    }
    void merge(std::uint16_t firstRow, std::uint16_t lastRow, std::uint16_t firstColumn, std::uint16_t lastColumn)
    {
        ++m_cells;  // counted against the cap like a cell
        if (!m_out)
            return;
        m_out->put(xlsrecords::kMerge);
        m_out->put(std::uint32_t(firstRow));
        m_out->put(std::uint32_t(lastRow));
        m_out->put(firstColumn);
        m_out->put(lastColumn);
    }
    // The string reader stands at (a LABEL's, a STRING's) from its character count on.
    bool text(std::uint16_t row, std::uint16_t column, BiffRecordReader& reader, bool formula, Failure& failure)
    {
        bool outOfMemory = false;
        if (!reader.string(false, m_out ? &m_book.m_text : nullptr, outOfMemory))
            return fail(outOfMemory, "a text cell is damaged", failure);
        if (!start(row, column, formula))
            return true;
        m_out->put(xlsrecords::kText);
        m_out->put(column);
        m_out->putText(m_book.m_text.data(), m_book.m_text.size());
        return true;
    }
    bool sharedText(std::uint16_t row, std::uint16_t column, std::uint32_t index, Failure& failure)
    {
        if (index >= m_book.m_sharedStrings.size()) {
            failure = {xlsrecords::kDamaged, "a cell refers to a shared text the workbook lacks"};
            return false;
        }
        if (!start(row, column, false))
            return true;
        SharedString& shared = m_book.m_sharedStrings[index];
        if (shared.sentAs != kNotSent) {
            m_out->put(xlsrecords::kShared);
            m_out->put(column);
            m_out->put(shared.sentAs);
            return true;
        }
        BiffRecordReader reader(m_book.m_stream, m_book.m_size, shared.position);
        bool outOfMemory = false;
        if (!reader.string(false, &m_book.m_text, outOfMemory))
            return fail(outOfMemory, "a shared text is damaged", failure);
        shared.sentAs = m_book.m_sentSharedStrings++;
        m_out->put(xlsrecords::kSharedText);
        m_out->put(column);
        m_out->putText(m_book.m_text.data(), m_book.m_text.size());
        return true;
    }

private:
    static bool fail(bool outOfMemory, const char* reason, Failure& failure)
    {
        failure = outOfMemory ? Failure{xlsrecords::kTooLarge, kNoMemory} : Failure{xlsrecords::kDamaged, reason};
        return false;
    }
    // Counts the cell, or starts sending it; true when it is to be sent.
    bool start(std::uint16_t row, std::uint16_t column, bool formula)
    {
        (void)column;
        const bool newRow = m_cells == 0 || row != m_lastRow;
        m_lastRow = row;
        ++m_cells;
        if (!m_out) {
            m_rows += newRow;
            return false;
        }
        if (newRow) {
            m_out->put(xlsrecords::kRow);
            m_out->put(std::uint32_t(row));
        }
        if (formula)
            m_out->put(xlsrecords::kFormula);
        return true;
    }

    BiffWorkbook& m_book;
    RecordWriter* m_out;
    std::uint64_t m_cells = 0;
    std::uint32_t m_rows = 0;
    std::uint16_t m_lastRow = 0;
};

void BiffWorkbook::sendFirstSheet(RecordWriter& out, long long maxCells)
{
    Failure failure{xlsrecords::kDamaged, ""};
    // Stream offsets are kept in 32 bits; the program never hands over a file that large.
    if (m_size >= 0xFFFFFFFFu)
        return out.fail(xlsrecords::kTooLarge, "the workbook is too large");
    if (!readGlobals(failure))
        return out.fail(failure.kind, failure.reason);
    SheetPass counting(*this, nullptr);
    if (!walkSheet(counting, failure))
        return out.fail(failure.kind, failure.reason);
    if (counting.cells() > std::uint64_t(maxCells))
        return out.fail(xlsrecords::kTooLarge, "too many cells");

    out.put(xlsrecords::kInfo);
    out.put(static_cast<unsigned char>(m_date1904));
    out.putText(m_sheetName.data(), m_sheetName.size());
    out.put(counting.rows());
    out.put(counting.cells());
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        out.put(xlsrecords::kFormat);
        out.put(m_formats[i].id);
        out.putText(m_formatCodes.data() + m_formats[i].offset, m_formats[i].length);
    }
    SheetPass sending(*this, &out);
    if (!walkSheet(sending, failure))
        return out.fail(failure.kind, failure.reason);
    out.put(xlsrecords::kEnd);
    out.flush();
}

bool BiffWorkbook::readGlobals(Failure& failure)
{
    BiffRecord record;
    if (!BiffRecordAt(m_stream, m_size, 0, record)) {
        failure = {xlsrecords::kDamaged, "its workbook stream is cut short"};
        return false;
    }
    if (record.type == kBof2 || record.type == kBof3 || record.type == kBof4) {
        failure = {xlsrecords::kOldExcel, "an Excel 4 or older workbook"};
        return false;
    }
    if (record.type != kBof || record.size < 4) {
        failure = {xlsrecords::kDamaged, "its workbook stream does not start as a workbook"};
        return false;
    }
    if (ReadU16(record.data) != kBiff8) {
        failure = {xlsrecords::kOldExcel, "an Excel 95 or older workbook"};
        return false;
    }
    if (ReadU16(record.data + 2) != kGlobalsSubstream) {
        failure = {xlsrecords::kDamaged, "its workbook stream does not start as a workbook"};
        return false;
    }
    bool haveStrings = false;
    bool haveWindow = false;
    std::size_t activeTab = 0;
    for (std::size_t offset = record.next;; offset = record.next) {
        if (!BiffRecordAt(m_stream, m_size, offset, record)) {
            failure = {xlsrecords::kDamaged, "its workbook records are cut short"};
            return false;
        }
        switch (record.type) {
        case kFilePass:
            failure = {xlsrecords::kUnsupported, "the workbook is encrypted"};
            return false;
        case kRecalcId:
        case kExtSst:
            m_computedByProgram = true;
            break;
        case kDateMode:
            if (record.size >= 2)
                m_date1904 = ReadU16(record.data) == 1;
            break;
        case kWindow1:
            if (!haveWindow && record.size >= 12)
                activeTab = ReadU16(record.data + 10);
            haveWindow = true;
            break;
        case kBoundSheet:
            // Every sheet takes a tab; worksheets (not chart, macro or module sheets) can be read.
            if (record.size >= 8 && m_sheets.size() < 0xFFFF
                && !m_sheets.push(SheetTab{offset, record.data[5] == 0, (record.data[4] & 0x03) == 0})) {
                failure = {xlsrecords::kTooLarge, kNoMemory};
                return false;
            }
            break;
        case kFormat:
            if (!readFormat(record, failure))
                return false;
            break;
        case kSupBook:
            // The workbook's own sheets are the book of 0x0401 (its "count" of characters).
            if (m_supBooks.size() < 0xFFFF && !m_supBooks.push(record.size >= 4 && ReadU16(record.data + 2) == 0x0401)) {
                failure = {xlsrecords::kTooLarge, kNoMemory};
                return false;
            }
            break;
        case kExternSheet:
            for (std::size_t at = 2; record.size >= 2 && at + 6 <= record.size && m_externSheets.size() < ReadU16(record.data);
                 at += 6) {
                if (!m_externSheets.push(ExternSheet{ReadU16(record.data + at), ReadU16(record.data + at + 2),
                                                     ReadU16(record.data + at + 4)})) {
                    failure = {xlsrecords::kTooLarge, kNoMemory};
                    return false;
                }
            }
            break;
        case kXf:
            // A cell names its format by a 16-bit index.
            if (record.size >= 4 && m_xfFormats.size() <= 0xFFFF && !m_xfFormats.push(ReadU16(record.data + 2))) {
                failure = {xlsrecords::kTooLarge, kNoMemory};
                return false;
            }
            break;
        case kSst:
            if (!haveStrings && !readSharedStrings(record, failure))
                return false;
            haveStrings = true;
            break;
        case kEof:
            return chooseSheet(activeTab, failure) && nameReferencedSheets(failure);
        default:
            break;
        }
    }
}

bool BiffWorkbook::chooseSheet(std::size_t activeTab, Failure& failure)
{
    // The sheet a spreadsheet program opens on: the active tab when it is a visible worksheet,
    // else the first visible worksheet, else (every one hidden) the first worksheet.
    const SheetTab* chosen = activeTab < m_sheets.size() && m_sheets[activeTab].worksheet && m_sheets[activeTab].visible
                                 ? &m_sheets[activeTab]
                                 : nullptr;
    for (std::size_t i = 0; i < m_sheets.size() && !chosen; ++i) {
        if (m_sheets[i].worksheet && m_sheets[i].visible)
            chosen = &m_sheets[i];
    }
    for (std::size_t i = 0; i < m_sheets.size() && !chosen; ++i) {
        if (m_sheets[i].worksheet)
            chosen = &m_sheets[i];
    }
    if (!chosen) {
        failure = {xlsrecords::kDamaged, "workbook has no sheet"};
        return false;
    }
    BiffRecord record;
    if (!BiffRecordAt(m_stream, m_size, chosen->recordOffset, record)) {
        failure = {xlsrecords::kDamaged, "its workbook records are cut short"};
        return false;
    }
    m_sheetOffset = ReadU32(record.data);
    BiffRecordReader reader(m_stream, m_size, record);
    bool outOfMemory = false;
    if (!reader.skip(6) || !reader.string(true, &m_sheetName, outOfMemory))
        m_sheetName.clear();
    if (outOfMemory) {
        failure = {xlsrecords::kTooLarge, kNoMemory};
        return false;
    }
    return true;
}

bool BiffWorkbook::nameReferencedSheets(Failure& failure)
{
    // A formula names another sheet by its entry in EXTERNSHEET: one sheet of the workbook's own
    // book is written by its name; any other entry stays unknown, and its formulas unrebuilt.
    for (std::size_t i = 0; i < m_externSheets.size(); ++i) {
        const ExternSheet& entry = m_externSheets[i];
        FormulaText::SheetName name{std::uint32_t(m_sheetNames.size()), 0};
        BiffRecord record;
        bool outOfMemory = false;
        if (entry.supBook < m_supBooks.size() && m_supBooks[entry.supBook] && entry.first == entry.last
            && entry.first < m_sheets.size() && BiffRecordAt(m_stream, m_size, m_sheets[entry.first].recordOffset, record)) {
            BiffRecordReader reader(m_stream, m_size, record);
            if (reader.skip(6) && reader.string(true, &m_text, outOfMemory) && m_text.size() > 0) {
                // Quoted unless letters, digits, "_" and "." alone, not led by a digit.
                bool plain = !(m_text.data()[0] >= '0' && m_text.data()[0] <= '9');
                for (std::size_t c = 0; c < m_text.size(); ++c) {
                    const unsigned char ch = static_cast<unsigned char>(m_text.data()[c]);
                    plain = plain && (ch >= 0x80 || std::isalnum(ch) || ch == '_' || ch == '.');
                }
                bool ok = plain || m_sheetNames.push('\'');
                for (std::size_t c = 0; ok && c < m_text.size(); ++c) {
                    ok = m_sheetNames.push(m_text.data()[c]);
                    if (ok && m_text.data()[c] == '\'')
                        ok = m_sheetNames.push('\'');
                }
                ok = ok && (plain || m_sheetNames.push('\'')) && m_sheetNames.push('!');
                outOfMemory = outOfMemory || !ok;
                name.length = std::uint32_t(m_sheetNames.size() - name.offset);
            }
        }
        if (outOfMemory || !m_sheetNameSpans.push(name)) {
            failure = {xlsrecords::kTooLarge, kNoMemory};
            return false;
        }
    }
    m_formulaText.useSheetNames(m_sheetNames.data(), m_sheetNameSpans.data(), m_sheetNameSpans.size());
    return true;
}

bool BiffWorkbook::readFormat(const BiffRecord& record, Failure& failure)
{
    BiffRecordReader reader(m_stream, m_size, record);
    std::uint16_t id = 0;
    bool outOfMemory = false;
    // A damaged code is left out as if not stated: the format is then known by its id alone.
    if (!reader.u16(id) || !reader.string(false, &m_text, outOfMemory)) {
        if (outOfMemory)
            failure = {xlsrecords::kTooLarge, kNoMemory};
        return !outOfMemory;
    }
    if (m_formats.size() >= xlsrecords::kMaxFormats) {
        failure = {xlsrecords::kDamaged, "the workbook states more number formats than a workbook holds"};
        return false;
    }
    const Format format{id, std::uint32_t(m_formatCodes.size()), std::uint32_t(m_text.size())};
    if (!m_formatCodes.append(m_text.data(), m_text.size()) || !m_formats.push(format)) {
        failure = {xlsrecords::kTooLarge, kNoMemory};
        return false;
    }
    return true;
}

bool BiffWorkbook::readSharedStrings(const BiffRecord& sst, Failure& failure)
{
    BiffRecordReader reader(m_stream, m_size, sst);
    std::uint32_t references = 0;
    std::uint32_t declared = 0;
    if (!reader.u32(references) || !reader.u32(declared)) {
        failure = {xlsrecords::kDamaged, "its shared texts are damaged"};
        return false;
    }
    // Only where each text starts is kept; a text is read when a cell of the sheet holds it.
    while (!reader.atEnd()) {
        const SharedString shared{reader.position(), kNotSent};
        bool outOfMemory = false;
        if (!reader.string(false, nullptr, outOfMemory)) {
            // Bytes after the texts the table declares are no text.
            if (m_sharedStrings.size() >= declared)
                break;
            failure = {xlsrecords::kDamaged, "its shared texts are cut short"};
            return false;
        }
        if (!m_sharedStrings.push(shared)) {
            failure = {xlsrecords::kTooLarge, kNoMemory};
            return false;
        }
    }
    return true;
}

bool BiffWorkbook::walkSheet(SheetPass& pass, Failure& failure)
{
    BiffRecord record;
    if (!BiffRecordAt(m_stream, m_size, m_sheetOffset, record) || record.type != kBof || record.size < 4
        || ReadU16(record.data + 2) != kWorksheetSubstream) {
        failure = {xlsrecords::kDamaged, "first sheet unreadable"};
        return false;
    }
    const auto damaged = [&failure](const char* reason) {
        failure = {xlsrecords::kDamaged, reason};
        return false;
    };
    int depth = 0;  // inside a chart or other substream the sheet embeds
    bool formulaTextPending = false;
    std::uint16_t pendingRow = 0;
    std::uint16_t pendingColumn = 0;
    const unsigned char* pendingFormula = nullptr;
    std::uint16_t pendingSize = 0;
    for (std::size_t offset = record.next; offset != m_size; offset = record.next) {
        if (!BiffRecordAt(m_stream, m_size, offset, record))
            return damaged("the sheet's records are cut short");
        // A formula whose text result lacks the STRING record holding it has no known result.
        if (formulaTextPending && record.type != kString && record.type != kSharedFormula && record.type != kArray
            && record.type != kTable) {
            formulaTextPending = false;
            pass.uncomputed(pendingRow, pendingColumn, pendingFormula, pendingSize);
        }
        if (record.type == kBof) {
            ++depth;
            continue;
        }
        if (record.type == kEof) {
            if (depth == 0)
                return true;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        const unsigned char* data = record.data;
        const std::uint16_t size = record.size;
        const auto cellAt = [&](std::uint16_t minimum, std::uint16_t& row, std::uint16_t& column) {
            if (size < minimum)
                return damaged("a cell record is cut short");
            row = ReadU16(data);
            column = ReadU16(data + 2);
            if (column >= xlsrecords::kMaxColumns)
                return damaged("a cell lies past the sheet's last column");
            return true;
        };
        std::uint16_t row = 0;
        std::uint16_t column = 0;
        switch (record.type) {
        case kString: {
            if (!formulaTextPending)
                break;
            formulaTextPending = false;
            BiffRecordReader reader(m_stream, m_size, record);
            if (!pass.text(pendingRow, pendingColumn, reader, true, failure))
                return false;
            break;
        }
        case kSharedFormula:
        case kArray:
        case kTable:
            break;
        case kLabelSst:
            formulaTextPending = false;
            if (!cellAt(10, row, column) || !pass.sharedText(row, column, ReadU32(data + 6), failure))
                return false;
            break;
        case kLabel:
        case kRString: {
            formulaTextPending = false;
            if (!cellAt(9, row, column))
                return false;
            BiffRecordReader reader(m_stream, m_size, record);
            reader.skip(6);
            if (!pass.text(row, column, reader, false, failure))
                return false;
            break;
        }
        case kNumber:
            formulaTextPending = false;
            if (!cellAt(14, row, column))
                return false;
            pass.number(row, column, ReadU16(data + 4), DoubleAt(data + 6), false);
            break;
        case kRk:
            formulaTextPending = false;
            if (!cellAt(10, row, column))
                return false;
            pass.number(row, column, ReadU16(data + 4), RkValue(ReadU32(data + 6)), false);
            break;
        case kMulRk: {
            formulaTextPending = false;
            if (size < 6 || (size - 6) % 6 != 0)
                return damaged("a cell record is damaged");
            if (!cellAt(6, row, column))
                return false;
            const std::size_t count = (size - 6) / 6;
            if (column + count > xlsrecords::kMaxColumns)
                return damaged("a cell lies past the sheet's last column");
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned char* entry = data + 4 + 6 * i;
                pass.number(row, std::uint16_t(column + i), ReadU16(entry), RkValue(ReadU32(entry + 2)), false);
            }
            break;
        }
        case kMergedCells: {
            formulaTextPending = false;
            if (size < 2 || size < 2 + 8 * std::size_t(ReadU16(data)))
                return damaged("a merged area record is cut short");
            const std::size_t count = ReadU16(data);
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned char* area = data + 2 + 8 * i;
                const std::uint16_t firstRow = ReadU16(area);
                const std::uint16_t lastRow = ReadU16(area + 2);
                const std::uint16_t firstColumn = ReadU16(area + 4);
                const std::uint16_t lastColumn = ReadU16(area + 6);
                // A reversed or out-of-sheet area is left out: its cells stay apart, as stored.
                if (firstRow <= lastRow && firstColumn <= lastColumn && lastColumn < xlsrecords::kMaxColumns)
                    pass.merge(firstRow, lastRow, firstColumn, lastColumn);
            }
            break;
        }
        case kBoolErr:
            formulaTextPending = false;
            if (!cellAt(8, row, column))
                return false;
            if (data[7])
                pass.error(row, column, data[6], false);
            else
                pass.boolean(row, column, data[6] != 0, false);
            break;
        case kFormula: {
            formulaTextPending = false;
            if (!cellAt(20, row, column))
                return false;
            const unsigned char* value = data + 6;
            if (ReadU16(value + 6) != 0xFFFF) {
                pass.number(row, column, ReadU16(data + 4), DoubleAt(value), true);
                break;
            }
            switch (value[0]) {
            case 0:  // a text, in the STRING record that follows
                formulaTextPending = true;
                pendingRow = row;
                pendingColumn = column;
                pendingFormula = data;
                pendingSize = size;
                break;
            case 1:
                pass.boolean(row, column, value[2] != 0, true);
                break;
            case 2:
                pass.errorFormula(row, column, value[2], data, size);
                break;
            case 3:
                pass.emptyTextFormula(row, column, data, size);
                break;
            default:
                pass.uncomputed(row, column, data, size);
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    if (formulaTextPending)
        pass.uncomputed(pendingRow, pendingColumn, pendingFormula, pendingSize);
    return true;  // the stream ends with the sheet's last whole record
}

}  // namespace xlsreader
