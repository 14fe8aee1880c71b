#pragma once
// The worksheet of an .xlsx workbook a spreadsheet program opens on (the active tab, or the
// first visible sheet when that one is hidden): the package's relationships lead to the workbook,
// its <sheet> to the worksheet; shared strings, inline strings, cell types, merged areas and the
// styles' number formats are honoured; a formula without a stored result reads as Uncomputed. Members are inflated with libzip and parsed as they
// stream, within SpreadsheetReader's caps.

#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReadLimits.h"
#include "platform/SpreadsheetSheet.h"
#include "platform/SpreadsheetTextBudget.h"

#include <QHash>
#include <QStringList>

#include <stop_token>

namespace platform {

class ZipArchive;

class XlsxSheetReader {
public:
    // stop ends the read between two rows or two shared texts, as a failed read of the kind
    // Stopped.
    explicit XlsxSheetReader(const SpreadsheetReadLimits& limits, std::stop_token stop = {}) : m_limits(limits), m_stop(std::move(stop)) {}
    // Reads the sheet named above (the first one in most workbooks).
    bool readFirstSheet(const QString& path, SpreadsheetSheet& sheet, QString& error);
    // The kind of failure that ended the last read that failed.
    SpreadsheetReadFailure failure() const { return m_failure; }

private:
    struct NumberStyle {
        std::uint16_t formatId = 0;
        bool isDate = false;
        QString formatCode;  // as the workbook spells it out, else empty
    };
    struct WorkbookParts {
        QString worksheet;
        QString sharedStrings;
        QString styles;
        bool date1904 = false;
        // The workbook asks to be computed when opened (calcPr fullCalcOnLoad): writers without a
        // calculation engine say so and store 0 or nothing as every formula's result.
        bool calculateOnOpening = false;
    };

    bool findWorkbookParts(ZipArchive& zip, WorkbookParts& parts, QString& error);
    bool readSharedStrings(ZipArchive& zip, const QString& member, QString& error);
    bool readStyles(ZipArchive& zip, const QString& member, QString& error);
    bool readParts(ZipArchive& zip, SpreadsheetSheet& sheet, QString& error);
    bool readWorksheet(ZipArchive& zip, const QString& member, const WorkbookParts& parts, SpreadsheetSheet& sheet, QString& error);

    // Whether the caller stopped the read; error says so then.
    bool stopped(QString& error);

    SpreadsheetReadLimits m_limits;
    std::stop_token m_stop;
    SpreadsheetReadFailure m_failure = SpreadsheetReadFailure::None;
    bool m_overCellCap = false;
    SpreadsheetTextBudget m_text;  // the shared strings as they are read, then every cell's text
    QString m_sheetName;
    QStringList m_sharedStrings;
    std::vector<NumberStyle> m_cellStyles;  // by the cell's "s" index
};

}  // namespace platform
