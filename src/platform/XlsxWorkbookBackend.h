#pragma once
// .xlsx through libxlsxwriter. The library writes only to a path, so the workbook is built
// in a folder of its own (made fresh, 0700, in the system's temporary folder) and its bytes are
// copied into the caller's file. In constant memory each row goes to the folder once the next row starts.
// The library writes numbers with 16 significant digits (8896.69 as 8896.690000000001): where
// a sheet holds such a number, the package is written into the caller's file member by member
// instead of copied, its sheets with the shortest text of each number.

#include "platform/WorkbookBackend.h"
#include "platform/XlsxNumberTexts.h"

#include <QHash>
#include <QTemporaryDir>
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
    bool finish(QIODevice& out, QString& error) override;

private:
    bool closeWorkbook(QString& error);
    lxw_format* numberFormat(quint16 builtInFormatId);
    lxw_format* wrapFormat();
    bool writable(QString& error) const;

    QTemporaryDir m_folder;
    QByteArray m_folderPath;  // kept alive: the library holds the pointer
    QString m_bookPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QHash<quint16, lxw_format*> m_numberFormats;  // owned by the workbook
    lxw_format* m_wrapFormat = nullptr;           // owned by the workbook
    std::string m_utf8;  // the cell text under way, its buffer kept from cell to cell
    bool m_closed = false;
    QString m_closeError;
    XlsxNumberTexts m_numberTexts;
};

}  // namespace platform
