#pragma once
// The invoice list under review of "报销单审核", the top left pane of the bill layout: one row per
// invoice record of the bill the review navigator hands it, in the columns the agency chose for
// this list (view 4 of the column dictionary; a right click on the header switches columns, a
// drag orders them). It owns the invoice review dialog and runs the two review modes the title
// strip starts: browse review steps through the invoices in that dialog; scan review compares
// the bill with scanned paper and marks its invoices. Decisions on single invoices stay in this
// list's records until the check results pane sends the bill's decision. A click on a header
// sorts the bill's invoices by that column (one column at a time, a second click reverses).

#include "foundation/InvoiceInfo.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/TitleFieldInfo.h"
#include "uikit/ColumnChooser.h"

#include <QWidget>
#include <memory>
#include <vector>

class CListCtrlCl;
class InvoiceReviewDialog;
class ScanReviewRunner;

class CViewExpenseManageList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDictionaryView = 4;

    explicit CViewExpenseManageList(QWidget* parent = nullptr);
    ~CViewExpenseManageList() override;

    // The two review dialogs; without one, its review mode does nothing.
    void SetReviewDialog(std::unique_ptr<InvoiceReviewDialog> dialog);
    void SetScanReviewRunner(std::unique_ptr<ScanReviewRunner> runner);

    // The bill shown and every invoice record of it (attachment records included). A bill
    // without claimant shows no list; the first invoice waiting for review is selected.
    void SetBill(ReimbBillInfo bill, std::vector<InvoiceInfo> allInvoices);
    // Writes a record into a row: appended with insert (its index is returned), else the row
    // given is rewritten. Attachment records leave their row empty.
    int FillRow(InvoiceInfo record, bool insert, int row);
    // Selects the first row after `after` (-1: from the top) whose invoice waits for review;
    // with none the review dialog is hidden and false returned.
    bool SelectNextPending(int after);
    // After the review dialog changed decisions: the navigator's month states and icons are read
    // again and the bill is reselected with the next load.
    void RefreshNavigator();
    // Shows the review dialog on the selected invoice, or hides it.
    void ShowReviewDialog(bool show);
    // The review dialog closed itself.
    void ReviewDialogClosed() { m_bReviewDlgShown = false; }

    // 扫描审核 and 浏览审核 of the title strip (浏览审核 also by a double click on the list).
    void OnStartScanReview();
    void OnStartBrowseReview();

    // Columns: the dictionary's choice for this list, and every column fitted to its texts.
    void BuildColumns();
    void AutoSizeColumns();
    // Puts the header's sort arrow on the column the review's sort rule orders by.
    void ShowSortArrow();
    // A click on a column header: sorts the bill's invoices by it and shows the bill again.
    void OnColumnClick(int column);
    // Column choice: a right click on the header at a point of the header; a menu command; the
    // header's new order after a drag.
    void OnHeaderRightClick(const QPoint& position);
    void OnColumnCommand(int commandId);
    void OnColumnsReordered();

    const ReimbBillInfo& Bill() const { return m_bill; }
    // The records shown, one per row: the review dialog writes its decisions here.
    std::vector<InvoiceInfo>& Records() { return m_bill.invoices; }
    const std::vector<InvoiceInfo>& AllInvoices() const { return m_vecAllInvoices; }
    const std::vector<TitleFieldInfo>& Columns() const { return m_vecColumns; }
    CListCtrlCl* List() const { return m_listInvoice; }
    // Room for the list's header and three rows (besides a sideways scroll bar): a splitter holding
    // the pane stops there.
    QSize minimumSizeHint() const override;
    // The narrowest the list is of use at: beside the clip, the columns that tell its invoices
    // apart and those a reviewer decides the bill by (发票类型, 费用类型, 金额, 实报金额, 审核状态,
    // 报销状态 and 发票号码) as wide as their usual values, the others before the last of them at
    // one character and "…"; at least the least width. The same for every bill of the page.
    int LeastUsefulWidth() const;
    // The narrowest the list stands at beside the forms, which take the width that writes them at
    // the list's text size first: 发票号码 and the amounts as wide as their usual values, the other
    // columns before the last of them, the deciding ones too, at one character and "…" (the
    // deciding ones give way last, as far as the forms need).
    int LeastWidthBesideForms() const;
    // Beside the forms the deciding columns but 发票号码 and the amounts give way too, as far as
    // the list's width needs, once the others stand at their marks; over the forms they keep
    // their widths. The columns are fitted again where that changes.
    void SetBesideForms(bool beside);
    // The same with the others at their titles, and with nothing narrowed.
    int TellingWidthAtTitles() const;
    int TellingWidthWhole() const;
    ColumnChooser& Chooser() { return m_columnChooser; }
    bool IsReviewDialogShown() const { return m_bReviewDlgShown; }

signals:
    void reviewStarted(bool scan);
    // The columns were fitted to another bill's rows or to the reviewer's choice of columns: the
    // page shares its room for them again.
    void columnsRefitted();

protected:
    // A new width fits the columns again: the telling ones stay in what the list shows.
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSelectionChanged(int row);
    // Hands the record of the row to the review dialog and shows it; a row without record, a
    // refill or an approved bill hides it instead.
    void ShowRowInDialog(int row);
    void HideReviewDialog();
    bool IsRecordRow(int row) const;
    // The cell text of a column key for a record.
    QString CellText(const InvoiceInfo& record, const QString& key, int row) const;
    void RefillRows();
    // The list's width for its columns that wide.
    int WidthAround(int columns) const;
    // The attachment clip's column as the list opens it.
    static int ClipColumnWidth();

    CListCtrlCl* m_listInvoice = nullptr;
    ColumnChooser m_columnChooser;
    std::vector<TitleFieldInfo> m_vecColumns;
    ReimbBillInfo m_bill;
    std::vector<InvoiceInfo> m_vecAllInvoices;
    std::unique_ptr<InvoiceReviewDialog> m_pReviewDlg;
    std::unique_ptr<ScanReviewRunner> m_scanReview;
    bool m_bFilling = false;
    int m_nMaxShownOrder = 0;
    bool m_bReviewDlgShown = false;
    bool m_bBesideForms = false;
};
