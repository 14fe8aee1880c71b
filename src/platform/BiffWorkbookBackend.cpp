#include "platform/BiffWorkbookBackend.h"

#include "platform/CompoundFileWriter.h"
#include "platform/SpreadsheetFormula.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {
constexpr qsizetype kMaxRecordData = 8224;

enum RecordType : quint16 {
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kColInfo = 0x007D,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kFormat = 0x041E,
    kBof = 0x0809,
};
constexpr quint16 kDefaultCellXf = 15;
// The longest text result a formula's STRING record holds whole (its count, flags and UTF-16).
constexpr qsizetype kMaxFormulaText = (8224 - 3) / 2;
constexpr quint8 kUsesOwnNumberFormat = 0x04;

// Little-endian record data.
class RecordData {
public:
    RecordData& u8(quint8 value) { m_bytes.append(char(value)); return *this; }
    RecordData& u16(quint16 value) { char b[2]; qToLittleEndian(value, b); m_bytes.append(b, 2); return *this; }
    RecordData& u32(quint32 value) { char b[4]; qToLittleEndian(value, b); m_bytes.append(b, 4); return *this; }
    RecordData& utf16(QStringView text)
    {
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // A short string with a one-byte length, always stored as UTF-16.
    RecordData& shortString(QStringView text) { return u8(quint8(text.size())).u8(1).utf16(text); }
    const QByteArray& bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

void AppendRecord(QByteArray& stream, quint16 type, const QByteArray& data)
{
    char header[4];
    qToLittleEndian(type, header);
    qToLittleEndian(quint16(data.size()), header + 2);
    stream.append(header, 4);
    stream.append(data);
}

QByteArray Bof(quint16 substreamType)
{
    return RecordData().u16(0x0600).u16(substreamType).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).bytes();
}

// The alignment byte's text-wrap bit, and the used-attributes bit saying a cell XF's alignment is
// its own rather than its style's.
constexpr quint8 kWrapText = 0x08;
constexpr quint8 kUsesOwnAlignment = 0x10;

QByteArray Xf(bool styleXf, quint8 usedAttributes, quint16 numberFormat = 0, bool wrapped = false)
{
    return RecordData()
        .u16(0)                               // font
        .u16(numberFormat)
        .u16(styleXf ? 0xFFF5 : 0x0001)       // locked; a style XF has no parent
        .u8(0x20 | (wrapped ? kWrapText : 0))  // bottom aligned
        .u8(0).u8(0).u8(usedAttributes)
        .u32(0).u32(0).u16(0x20C0)            // no borders, automatic pattern colours
        .bytes();
}

constexpr quint16 kFirstCustomFormat = 164;

QByteArray GlobalsBeforeSheets(const std::vector<BiffWorkbookBackend::CellFormat>& cellFormats, const QStringList& formatCodes)
{
    QByteArray globals;
    AppendRecord(globals, kBof, Bof(0x0005));
    AppendRecord(globals, kCodePage, RecordData().u16(1200).bytes());
    AppendRecord(globals, kWindow1,
                 RecordData().u16(0x0168).u16(0x001E).u16(0x3A5C).u16(0x2328).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).bytes());
    AppendRecord(globals, kDateMode, RecordData().u16(0).bytes());
    // Four fonts: index 4 does not exist in BIFF, so four is the conventional set.
    for (int i = 0; i < 4; ++i)
        AppendRecord(globals, kFont, RecordData().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0)
                                         .shortString(u"Arial").bytes());
    for (qsizetype i = 0; i < formatCodes.size(); ++i)
        AppendRecord(globals, kFormat, RecordData().u16(quint16(kFirstCustomFormat + i)).u16(quint16(formatCodes[i].size())).u8(1)
                                           .utf16(formatCodes[i]).bytes());
    AppendRecord(globals, kXf, Xf(true, 0x00));
    for (int i = 1; i < 15; ++i)
        AppendRecord(globals, kXf, Xf(true, 0xF4));
    AppendRecord(globals, kXf, Xf(false, 0x00));  // kDefaultCellXf
    for (const BiffWorkbookBackend::CellFormat& format : cellFormats) {
        const quint8 used = (format.numberFormat != 0 ? kUsesOwnNumberFormat : 0) | (format.wrapped ? kUsesOwnAlignment : 0);
        AppendRecord(globals, kXf, Xf(false, used, format.numberFormat, format.wrapped));
    }
    AppendRecord(globals, kStyle, RecordData().u16(0x8000).u8(0).u8(0xFF).bytes());
    return globals;
}

// The text with every surrogate that is not half of a pair replaced by U+FFFD: a reader turns
// the UTF-16 of the file into its own text, where a lone half stands for no character.
QString WithoutLoneSurrogates(const QString& text)
{
    QString whole;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool paired = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                            || (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
        if (c.isSurrogate() && !paired) {
            if (whole.isEmpty())
                whole = text;  // copied only for a text that needs it
            whole[i] = QChar::ReplacementCharacter;
        }
    }
    return whole.isEmpty() ? text : whole;
}

// SST (and its CONTINUE records) plus EXTSST. A string's 3-byte header never splits; when its
// characters do, the CONTINUE starts with the flag byte again. Surrogate pairs stay together.
class SharedStringsBuilder {
public:
    SharedStringsBuilder(const QStringList& strings, quint32 references) : m_strings(strings)
    {
        m_records.push_back(RecordData().u32(references).u32(quint32(strings.size())).bytes());
        m_bucketSize = std::max<qsizetype>(8, (strings.size() + 127) / 128);
        for (qsizetype i = 0; i < strings.size(); ++i)
            appendString(i);
    }

    // Appends the records to stream, which ends where they begin; withIndex adds the EXTSST
    // record, the index to the strings that spreadsheet programs write.
    void appendTo(QByteArray& stream, bool withIndex) const
    {
        std::vector<qsizetype> recordStarts;
        for (size_t i = 0; i < m_records.size(); ++i) {
            recordStarts.push_back(stream.size());
            AppendRecord(stream, i == 0 ? kSst : kContinue, m_records[i]);
        }
        if (!withIndex)
            return;
        RecordData extSst;
        extSst.u16(quint16(m_bucketSize));
        for (const BucketStart& bucket : m_buckets) {
            const quint16 inRecord = quint16(4 + bucket.offset);
            extSst.u32(quint32(recordStarts[bucket.record] + inRecord)).u16(inRecord).u16(0);
        }
        AppendRecord(stream, kExtSst, extSst.bytes());
    }

private:
    struct BucketStart {
        size_t record;
        qsizetype offset;
    };

    QByteArray& current() { return m_records.back(); }
    qsizetype room() { return kMaxRecordData - current().size(); }

    void appendString(qsizetype index)
    {
        const QString& text = m_strings.at(index);
        if (room() < 5)
            m_records.emplace_back();
        if (index % m_bucketSize == 0)
            m_buckets.push_back({m_records.size() - 1, current().size()});
        current().append(RecordData().u16(quint16(text.size())).u8(1).bytes());
        qsizetype at = 0;
        while (at < text.size()) {
            qsizetype count = std::min(room() / 2, text.size() - at);
            if (count < text.size() - at && count > 0 && text.at(at + count - 1).isHighSurrogate())
                --count;
            if (count == 0) {
                m_records.emplace_back();
                current().append(char(1));
                continue;
            }
            current().append(RecordData().utf16(QStringView(text).mid(at, count)).bytes());
            at += count;
        }
    }

    const QStringList& m_strings;
    std::vector<QByteArray> m_records;
    std::vector<BucketStart> m_buckets;
    qsizetype m_bucketSize = 8;
};
}  // namespace

bool BiffWorkbookBackend::addSheet(const QString& name, QString&)
{
    m_sheets.push_back(Sheet{name, {}, {}});
    return true;
}

bool BiffWorkbookBackend::mergeCells(int, int, int, int, QString& error)
{
    error = QStringLiteral("merged cells are written only in .xlsx");
    return false;
}

bool BiffWorkbookBackend::setRowHeight(int, double, QString& error)
{
    error = QStringLiteral("row heights are written only in .xlsx");
    return false;
}

bool BiffWorkbookBackend::writeText(int row, int column, const QString& text, bool wrapped, QString& error)
{
    (void)error;
    const QString written = WithoutLoneSurrogates(text);
    auto found = m_stringIndex.constFind(written);
    quint32 index = 0;
    if (found != m_stringIndex.cend()) {
        index = found.value();
    } else {
        index = quint32(m_strings.size());
        // Kept until save: a text lent for this call only (a view of a record's characters) is
        // copied into one that owns its characters.
        const QString kept(written.constData(), written.size());
        m_strings.push_back(kept);
        m_stringIndex.insert(kept, index);
    }
    Cell cell;
    cell.row = quint16(row);
    cell.column = quint16(column);
    cell.stringIndex = index;
    if (wrapped)
        cell.xf = cellXf(0, true);
    m_sheets.back().cells.push_back(cell);
    return true;
}

bool BiffWorkbookBackend::writeFormula(int row, int column, const SpreadsheetFormula& formula, const QString& formatCode,
                                        const FormulaResult& result, QString& error)
{
    const std::optional<quint16> xf = codeXf(formatCode, error);
    if (!xf)
        return false;
    const std::optional<QByteArray> tokens = formula.biffTokens();
    // A record holds at most 8,224 bytes, of which the cell and its result take 22.
    if (!tokens || tokens->size() > kMaxRecordData - 22) {
        error = QStringLiteral("formula not written in .xls: %1").arg(formula.text());
        return false;
    }
    Cell cell;
    cell.row = quint16(row);
    cell.column = quint16(column);
    cell.kind = CellKind::Formula;
    cell.xf = *xf;
    cell.stringIndex = quint32(m_formulas.size());
    cell.result = result.kind;
    cell.number = result.number;
    if (result.kind == FormulaResult::Kind::Error) {
        const std::optional<quint8> code = SpreadsheetFormula::ErrorCodeOf(result.text);
        cell.result = code ? result.kind : FormulaResult::Kind::None;
        cell.errorCode = code.value_or(0);
    } else if (result.kind == FormulaResult::Kind::Text && result.text.size() > kMaxFormulaText) {
        cell.result = FormulaResult::Kind::None;  // longer than the one record its result may take
    } else if (result.kind == FormulaResult::Kind::Number && !std::isfinite(result.number)) {
        cell.result = FormulaResult::Kind::None;
    }
    m_formulas.push_back(*tokens);
    m_formulaTexts.append(cell.result == FormulaResult::Kind::Text ? result.text : QString());
    m_sheets.back().cells.push_back(cell);
    return true;
}

bool BiffWorkbookBackend::writeBoolean(int row, int column, bool value, QString&)
{
    Cell cell;
    cell.row = quint16(row);
    cell.column = quint16(column);
    cell.kind = CellKind::Boolean;
    cell.number = value ? 1 : 0;
    m_sheets.back().cells.push_back(cell);
    return true;
}

bool BiffWorkbookBackend::writeNumber(int row, int column, double value, quint16 builtInFormatId, QString&)
{
    Cell cell;
    cell.row = quint16(row);
    cell.column = quint16(column);
    cell.kind = CellKind::Number;
    cell.number = value;
    if (builtInFormatId != 0)
        cell.xf = cellXf(builtInFormatId);
    m_sheets.back().cells.push_back(cell);
    return true;
}

bool BiffWorkbookBackend::writeNumberInFormat(int row, int column, double value, const QString& formatCode, QString& error)
{
    const std::optional<quint16> xf = codeXf(formatCode, error);
    if (!xf)
        return false;
    Cell cell;
    cell.row = quint16(row);
    cell.column = quint16(column);
    cell.kind = CellKind::Number;
    cell.number = value;
    cell.xf = *xf;
    m_sheets.back().cells.push_back(cell);
    return true;
}

std::optional<quint16> BiffWorkbookBackend::codeXf(const QString& formatCode, QString& error)
{
    // A FORMAT record holds the code in one record of at most 8224 bytes; the formats of a
    // workbook are a few hundred at most.
    if (formatCode.isEmpty() || formatCode.size() > 4000)
        return kDefaultCellXf;
    qsizetype index = m_formatCodes.indexOf(formatCode);
    if (index < 0) {
        if (m_formatCodes.size() >= 200) {
            error = QStringLiteral("too many number formats");
            return std::nullopt;
        }
        m_formatCodes.append(formatCode);
        index = m_formatCodes.size() - 1;
    }
    return cellXf(quint16(kFirstCustomFormat + index));
}

bool BiffWorkbookBackend::setColumnWidth(int column, double width, QString&)
{
    // Stored in 1/256 of a digit's width.
    m_sheets.back().columnWidths[quint16(column)] = quint16(std::clamp(width, 0.0, 255.0) * 256);
    return true;
}

quint16 BiffWorkbookBackend::cellXf(quint16 numberFormat, bool wrapped)
{
    const CellFormat format{numberFormat, wrapped};
    auto found = std::find(m_cellFormats.begin(), m_cellFormats.end(), format);
    if (found == m_cellFormats.end())
        found = m_cellFormats.insert(m_cellFormats.end(), format);
    return quint16(kDefaultCellXf + 1 + (found - m_cellFormats.begin()));
}

std::vector<BiffWorkbookBackend::Cell> BiffWorkbookBackend::CellsInSheetOrder(const std::vector<Cell>& cells)
{
    std::vector<Cell> ordered = cells;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // The last write to a place wins.
    std::vector<Cell> unique;
    for (const Cell& cell : ordered) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
            unique.back() = cell;
        else
            unique.push_back(cell);
    }
    return unique;
}

QByteArray BiffWorkbookBackend::sheetSubstream(const std::vector<Cell>& cells, const std::map<quint16, quint16>& columnWidths,
                                               bool selected) const
{
    QByteArray sheet;
    AppendRecord(sheet, kBof, Bof(0x0010));
    quint32 firstRow = 0, lastRow = 0;
    quint16 firstColumn = 0, lastColumn = 0;
    if (!cells.empty()) {
        firstRow = cells.front().row;
        lastRow = cells.back().row + 1u;
        firstColumn = cells.front().column;
        for (const Cell& cell : cells) {
            firstColumn = std::min(firstColumn, cell.column);
            lastColumn = std::max<quint16>(lastColumn, cell.column + 1);
        }
    }
    for (const auto& [column, width] : columnWidths)
        AppendRecord(sheet, kColInfo, RecordData().u16(column).u16(column).u16(width).u16(kDefaultCellXf).u16(0).u16(0).bytes());
    AppendRecord(sheet, kDimensions, RecordData().u32(firstRow).u32(lastRow).u16(firstColumn).u16(lastColumn).u16(0).bytes());
    AppendRecord(sheet, kWindow2,
                 RecordData().u16(selected ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0).bytes());
    for (const Cell& cell : cells) {
        RecordData data;
        data.u16(cell.row).u16(cell.column).u16(cell.xf);
        if (cell.kind == CellKind::Text) {
            AppendRecord(sheet, kLabelSst, data.u32(cell.stringIndex).bytes());
        } else if (cell.kind == CellKind::Boolean) {
            AppendRecord(sheet, kBoolErr, data.u8(cell.number != 0 ? 1 : 0).u8(0).bytes());
        } else if (cell.kind == CellKind::Formula) {
            // Its stored result; without one an empty text, as writers that leave results to the
            // opening program store it, and computed whenever the workbook is.
            const QString& text = m_formulaTexts[cell.stringIndex];
            switch (cell.result) {
            case FormulaResult::Kind::Number: {
                char bytes[8];
                qToLittleEndian(cell.number, bytes);
                for (const char byte : bytes)
                    data.u8(quint8(byte));
                break;
            }
            case FormulaResult::Kind::Text:
                data.u8(text.isEmpty() ? 3 : 0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF);
                break;
            case FormulaResult::Kind::Boolean:
                data.u8(1).u8(0).u8(cell.number != 0 ? 1 : 0).u8(0).u8(0).u8(0).u16(0xFFFF);
                break;
            case FormulaResult::Kind::Error:
                data.u8(2).u8(0).u8(cell.errorCode).u8(0).u8(0).u8(0).u16(0xFFFF);
                break;
            case FormulaResult::Kind::None:
                data.u8(3).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF);
                break;
            }
            data.u16(0x0001).u32(0);
            const QByteArray& tokens = m_formulas[cell.stringIndex];
            QByteArray record = data.u16(quint16(tokens.size())).bytes();
            record.append(tokens);
            AppendRecord(sheet, kFormula, record);
            // A text result follows its formula in a record of its own.
            if (cell.result == FormulaResult::Kind::Text && !text.isEmpty())
                AppendRecord(sheet, kString, RecordData().u16(quint16(text.size())).u8(1).utf16(text).bytes());
        } else {
            QByteArray number = data.bytes();
            char bytes[8];
            qToLittleEndian(cell.number, bytes);
            number.append(bytes, 8);
            AppendRecord(sheet, kNumber, number);
        }
    }
    AppendRecord(sheet, kEof, {});
    return sheet;
}

QByteArray BiffWorkbookBackend::buildWorkbookStream() const
{
    std::vector<std::vector<Cell>> sheetCells;
    quint32 references = 0;
    for (const Sheet& sheet : m_sheets) {
        sheetCells.push_back(CellsInSheetOrder(sheet.cells));
        references += quint32(std::count_if(sheetCells.back().begin(), sheetCells.back().end(), [](const Cell& c) { return c.kind == CellKind::Text; }));
    }

    QByteArray stream = GlobalsBeforeSheets(m_cellFormats, m_formatCodes);
    std::vector<qsizetype> boundSheetOffsets;
    for (const Sheet& sheet : m_sheets) {
        boundSheetOffsets.push_back(stream.size() + 4);
        AppendRecord(stream, kBoundSheet, RecordData().u32(0).u8(0).u8(0).shortString(sheet.name).bytes());
    }
    // Readers tell a workbook whose formula results a spreadsheet program computed from one
    // that leaves them to the program opening it (as a writer without a calculation engine
    // does) by the records only such a program writes, the strings' index among them: it is
    // written once every formula carries its result.
    const bool uncomputed = std::any_of(m_sheets.begin(), m_sheets.end(), [](const Sheet& sheet) {
        return std::any_of(sheet.cells.begin(), sheet.cells.end(), [](const Cell& c) {
            return c.kind == CellKind::Formula && c.result == FormulaResult::Kind::None;
        });
    });
    SharedStringsBuilder(m_strings, references).appendTo(stream, !uncomputed);
    AppendRecord(stream, kEof, {});
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // BOUNDSHEET8 points at the sheet's BOF within the stream.
        qToLittleEndian(quint32(stream.size()), stream.data() + boundSheetOffsets[i]);
        stream.append(sheetSubstream(sheetCells[i], m_sheets[i].columnWidths, i == 0));
    }
    return stream;
}

bool BiffWorkbookBackend::finish(QIODevice& out, QString& error)
{
    const QByteArray file = CompoundFileWriter::Build(QStringLiteral("Workbook"), buildWorkbookStream());
    if (out.write(file) != file.size()) {
        error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace platform
