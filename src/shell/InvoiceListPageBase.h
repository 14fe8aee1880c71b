#pragma once
// What the two invoice-list pages (the purchase page and the management page) are built on: one
// page of invoices in a report list with a check box per row, the ticked invoices that form a
// selection spanning pages, the list's columns with their chooser, the paging strip with its page
// box, 所有页全选, and the dialogs the page's long runs wait under. Paging follows one rule for
// both pages; each page keeps its own reading of a page and its rules for ticking and clicking,
// and the base wires the shared controls to them.

#include "foundation/InvoiceInfo.h"
#include "foundation/TitleFieldInfo.h"
#include "uikit/CheckedListClicks.h"
#include "uikit/ColumnChooser.h"
#include "uikit/NumberedControls.h"
#include "uikit/PagingStrip.h"

#include <memory>
#include <vector>

class AcceleratorKeyFilter;
class CDlgProgress;
class CDlgWaitingImg;
class CGdipButton;
class CListCtrlCl;
class QCheckBox;
class QLineEdit;
class QPoint;
class QWidget;
class WaitingDialogRun;

class InvoiceListPageBase
{
public:
    InvoiceListPageBase(const InvoiceListPageBase&) = delete;
    InvoiceListPageBase& operator=(const InvoiceListPageBase&) = delete;

    // The paging strip's steps, from its buttons and keys: 首页, 上一页, 下一页, 尾页. A step goes
    // only to another page within 1..the page count, so on an empty list (no pages) none asks for
    // a page.
    void OnBnClickedFirstPage();
    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    void OnBnClickedLastPage();

    // The header's menu of the columns at position, and one of its commands: a changed choice
    // is stored and the page rebuilds its columns and rows.
    void OnHeaderRightClick(const QPoint& position);
    void OnColumnCommand(int commandId);

    // Reads the list's state for tests (tests/support/InvoiceListPagePeer.h); no page code uses it.
    class TestPeer;

protected:
    // page is the page widget that owns the controls and the dialogs.
    InvoiceListPageBase(QWidget& page, ColumnChooser::Options columns);
    virtual ~InvoiceListPageBase();

    // The page's own reading of page `page` (within 1..the page count) into the list, for a
    // paging step.
    virtual void GoToPage(int page) = 0;
    // The page's own handling of the list's ticks and clicks.
    virtual void SyncCheckedInvoices() = 0;
    virtual void OnNMClickList(int row, int column) = 0;
    virtual void OnNMDblclkList(int row) = 0;
    virtual void OnHdnItemclickList(int column) = 0;
    // The column choice changed: the page builds its list's columns and rows anew.
    virtual void OnColumnsChosen() = 0;

    // The progress and waiting dialogs, and the select-all run under the latter.
    void CreateWaitDialogs();
    // Clicks on the paging buttons and the list's ticks, clicks and header go to the page's
    // handlers. The controls must exist.
    void ConnectListControls();
    // The paging keys and Ctrl+A for 所有页全选 on m_keys.
    void InstallListKeys();
    PagingStrip Paging() const;

    // The page's columns in display order, as the column dictionary holds them now.
    void LoadColumnSet();
    const std::vector<TitleFieldInfo>& Columns() const { return m_vecColumns; }
    // A row click taken as a tick: in the first column of a row below rowLimit the box is flipped
    // unless the list already did. False when the click was not one on a box.
    bool FlipOnFirstColumnClick(int row, int column, int rowLimit);

    // ---- the list's state ----
    std::vector<InvoiceInfo> m_vecChecked;
    std::vector<InvoiceInfo> m_vecPageInvoices;
    int m_nCurPage = 1;
    int m_nTotal = 0;
    int m_nPageCount = 0;

    // ---- the shared controls, created by the page ----
    NumberedControls m_controls;
    AcceleratorKeyFilter* m_keys = nullptr;
    CListCtrlCl* m_listInvoice = nullptr;
    QCheckBox* m_checkAllPages = nullptr;
    CGdipButton* m_btnFirst = nullptr;
    CGdipButton* m_btnPrev = nullptr;
    CGdipButton* m_btnNext = nullptr;
    CGdipButton* m_btnLast = nullptr;
    QLineEdit* m_editPage = nullptr;
    CGdipButton* m_btnReverify = nullptr;
    CGdipButton* m_btnDelete = nullptr;

    // ---- long runs ----
    CDlgProgress* m_dlgProgress = nullptr;
    std::unique_ptr<WaitingDialogRun> m_selectAllRun;

private:
    // Goes to page `page` when it is another page within 1..the page count; else does nothing.
    void StepToPage(int page);
    PagingStrip::Steps PagingSteps();
    // A header drag's new column order goes into the column dictionary.
    void OnColumnsReordered();

    QWidget& m_page;
    std::vector<TitleFieldInfo> m_vecColumns;
    int m_nMaxColumnOrder = 0;
    ColumnChooser m_columnChooser;
    CheckedListClicks m_listClicks;
    CDlgWaitingImg* m_dlgWaiting = nullptr;
};
