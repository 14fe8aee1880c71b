#pragma once
// "EXCEL录入": downloads the purchase-invoice import template and reads filled workbooks,
// one VAT invoice per row, into a list of accepted rows and a list of failed rows with their
// reasons. The page takes both lists when the dialog ends accepted.

#include "foundation/ThreadData.h"

#include <QDialog>
#include <stop_token>
#include <vector>

class CGdipButton;

class CDlgBillInput_ExcelInput : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgBillInput_ExcelInput(QWidget* parent = nullptr);

    // "下载模板": saves the template where the user chooses and ends the dialog with both lists
    // emptied. A failed download says so and keeps the dialog open.
    void OnBnClickedDownloadTemplate();
    // "导入模板": empties both lists and reads every chosen workbook; the first one that cannot
    // be read is reported and stops the import, the dialog staying open with the rows read so far.
    // A read stands behind a busy box whose 取消 ends it at once: both lists emptied, nothing
    // reported, the dialog open.
    void OnBnClickedImportTemplate();

    // Reads one workbook's data rows into the lists. 0 when read; -1 when the workbook cannot be
    // opened, has no sheet or its sheet holds no cell.
    int ReadExcelFile(const QString& path);
    // The invoice type an invoice code stands for, or -1 (see the table in the .cpp).
    static int GetInvoiceTypeByCode(const QString& code);
    // The same, with the current year given (a workbook's rows read the clock once).
    static int GetInvoiceTypeByCode(const QString& code, int currentYear);

    const std::vector<InvoiceRowInfo>& acceptedRows() const { return m_vecAcceptedRows; }
    const std::vector<InvoiceRowInfo>& failedRows() const { return m_vecFailedRows; }

private:
    struct WorkbookRows {
        bool opened = false;
        QString failure;  // why it was not opened, in the user's words
        std::vector<InvoiceRowInfo> accepted;
        std::vector<InvoiceRowInfo> failed;
    };
    // Reads and checks every data row; touches no member, so it may run off the GUI thread. stop
    // ends the read at once (an .xls's reader process killed), with nothing read.
    static WorkbookRows ReadWorkbookRows(const QString& path, std::stop_token stop = {});
    // The reason a row fails, or an empty text when it passes.
    static QString CheckRow(const InvoiceRowInfo& row, int currentYear);
    // Keeps the rows read after those kept so far, taking them out of rows.
    int StoreRows(WorkbookRows& rows);

    CGdipButton* m_btnDownloadTemplate = nullptr;
    CGdipButton* m_btnImportTemplate = nullptr;
    std::vector<InvoiceRowInfo> m_vecAcceptedRows;
    std::vector<InvoiceRowInfo> m_vecFailedRows;
};
