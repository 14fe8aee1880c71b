#pragma once
// .xlsx through libxlsxwriter. The library writes the package (styles, merged ranges, the
// workbook, its parts list …) with sheets that hold no cells; each sheet's cells are written by
// XlsxSheetData as the library writes them in constant memory, but with every number in its
// shortest text (65.96, not the library's 65.95999999999999). The library writes only to a path,
// so the package is built in a folder of its own (made fresh, 0700, in the system's temporary
// folder), with each sheet's rows beside it; at the end the package is written into the caller's
// file member by member: every member as the library stored it, each sheet with its rows put in.

#include "platform/WorkbookBackend.h"
#include "platform/XlsxSheetData.h"

#include <QHash>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform {

class XlsxWorkbookBackend final : public WorkbookBackend {
public:
    explicit XlsxWorkbookBackend(bool constantMemory);
    ~XlsxWorkbookBackend() override;
    XlsxWorkbookBackend(const XlsxWorkbookBackend&) = delete;
    XlsxWorkbookBackend& operator=(const XlsxWorkbookBackend&) = delete;

    int maxRow() const override { return 1048575; }
    int maxColumn() const override { return 16383; }
    bool addSheet(const QString& name, QString& error) override;
    bool writeText(int row, int column, const QString& text, bool wrapped, QString& error) override;
    bool mergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn, QString& error) override;
    bool setRowHeight(int row, double height, QString& error) override;
    bool writeNumber(int row, int column, double value, quint16 builtInFormatId, QString& error) override;
    bool holdsNumber(double value) const override;
    bool writeNumberInFormat(int row, int column, double value, const QString& formatCode, QString& error) override;
    bool writeFormula(int row, int column, const SpreadsheetFormula& formula, const QString& formatCode,
                              const FormulaResult& result, QString& error) override;
    bool setColumnWidth(int column, double width, QString& error) override;
    bool writeBoolean(int row, int column, bool value, QString& error) override;
    bool finish(QIODevice& out, QString& error) override;

private:
    bool closeWorkbook(QString& error);
    bool writePackage(QIODevice& out, QString& error);
    lxw_format* numberFormat(quint16 builtInFormatId);
    lxw_format* codeFormat(const QString& formatCode);
    lxw_format* wrapFormat();
    bool writable(QString& error) const;

    QTemporaryDir m_folder;
    QByteArray m_folderPath;  // kept alive: the library holds the pointer
    QString m_bookPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    bool m_rowsInOrder;
    std::vector<std::unique_ptr<XlsxSheetData>> m_sheets;  // the cells of the library's sheets, in its order
    QHash<quint16, lxw_format*> m_numberFormats;  // owned by the workbook
    QHash<QString, lxw_format*> m_codeFormats;    // by their code; owned by the workbook
    lxw_format* m_wrapFormat = nullptr;           // owned by the workbook
    std::string m_utf8;  // the cell text under way, its buffer kept from cell to cell
    std::string m_resultUtf8;  // the formula result under way, the same way
    bool m_formulaWritten = false;
    bool m_formulaWithoutResult = false;  // a formula was written whose result is left to compute
    bool m_closed = false;
    QString m_closeError;
};

}  // namespace platform
