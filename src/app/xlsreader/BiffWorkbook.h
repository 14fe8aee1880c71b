#pragma once
// The worksheet a spreadsheet program opens a BIFF8 workbook stream on (the active tab, or the
// first visible worksheet when that one is hidden), sent as the records of
// platform/XlsRecordStream.h: the workbook's globals (date system, sheets, number formats, cell
// formats, shared strings) are read first, then the sheet twice, once to count and check what it
// holds, so that an oversized or damaged sheet fails before anything is sent, and once to send it.
// Each text of the shared-string table is turned into UTF-8 and sent once, when a cell first
// holds it; every other cell holding it is sent by its index.

#include "app/xlsreader/BiffRecordReader.h"
#include "app/xlsreader/FormulaText.h"
#include "app/xlsreader/MallocArray.h"
#include "app/xlsreader/RecordWriter.h"

#include <cstddef>
#include <cstdint>

namespace xlsreader {

class BiffWorkbook {
public:
    BiffWorkbook(const unsigned char* stream, std::size_t size) : m_stream(stream), m_size(size) {}
    BiffWorkbook(const BiffWorkbook&) = delete;
    BiffWorkbook& operator=(const BiffWorkbook&) = delete;

    // Sends that worksheet to out, or a failure record.
    void sendFirstSheet(RecordWriter& out, long long maxCells);

private:
    struct Failure {
        platform::xlsrecords::FailureKind kind;
        const char* reason;
    };
    struct SharedString {
        BiffRecordReader::Position position;
        std::uint32_t sentAs;  // its shared index once sent, else kNotSent
    };
    struct Format {
        std::uint16_t id;
        std::uint32_t offset;  // of its code in m_formatCodes
        std::uint32_t length;
    };
    struct ExternSheet {
        std::uint16_t supBook;
        std::uint16_t first;  // sheet tabs
        std::uint16_t last;
    };
    struct SheetTab {
        std::size_t recordOffset;  // of its BOUNDSHEET record
        bool worksheet;
        bool visible;
    };
    class SheetPass;

    bool readGlobals(Failure& failure);
    // Picks the sheet to send among the tabs once the globals are read.
    bool chooseSheet(std::size_t activeTab, Failure& failure);
    bool readSharedStrings(const BiffRecord& sst, Failure& failure);
    bool readFormat(const BiffRecord& record, Failure& failure);
    // Gives the formula rebuilder the names of the sheets formulas reference.
    bool nameReferencedSheets(Failure& failure);
    bool walkSheet(SheetPass& pass, Failure& failure);

    const unsigned char* m_stream;
    std::size_t m_size;
    bool m_date1904 = false;
    // The globals hold a record only a spreadsheet program writes with the results it computed:
    // RECALCID (the engine that last computed them, Excel 2000 on, LibreOffice) or EXTSST (the
    // index of shared texts Excel requires, which Gnumeric writes too). xlwt writes neither.
    bool m_computedByProgram = false;
    std::uint32_t m_sheetOffset = 0;
    Utf8Text m_sheetName;
    MallocArray<SheetTab> m_sheets;
    MallocArray<std::uint16_t> m_xfFormats;  // the number format id of each cell format (XF)
    MallocArray<Format> m_formats;
    MallocArray<char> m_formatCodes;
    MallocArray<SharedString> m_sharedStrings;
    std::uint32_t m_sentSharedStrings = 0;
    Utf8Text m_text;  // scratch for the text being sent
    FormulaText m_formulaText;  // scratch for a formula being sent
    MallocArray<bool> m_supBooks;  // whether each SUPBOOK is the workbook's own
    MallocArray<ExternSheet> m_externSheets;
    MallocArray<char> m_sheetNames;  // "Name!" of each referenced sheet, one after the other
    MallocArray<FormulaText::SheetName> m_sheetNameSpans;  // by EXTERNSHEET entry
};

}  // namespace xlsreader
