#pragma once
// What the two invoice-list pages (the purchase page and the management page) are built on: one
// page of invoices in a report list with a check box per row, the ticked invoices that form a
// selection spanning pages, the list's columns with their chooser, the paging strip, 所有页全选,
// and the dialogs the page's long runs wait under. The paging strip's step buttons and keys follow
// one rule for both pages (a page's own page edit is its own), and so does 所有页全选; each page
// keeps its own reading of a page and its rules for ticking and clicking, and the base wires the
// shared controls to them. The page creates and lays out the controls; the base keeps the
// shown page, the selection and the counts, which the page changes through the calls below.

#include "foundation/InvoiceInfo.h"
#include "foundation/TitleFieldInfo.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CheckedListClicks.h"
#include "uikit/ColumnChooser.h"
#include "uikit/PagingStrip.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class AcceleratorKeyFilter;
class CDlgProgress;
class CDlgWaitingImg;
class CGdipButton;
class CListCtrlCl;
class QCheckBox;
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
    // The page's controls the base wires: the report list, the 所有页全选 box and the paging
    // buttons. The page owns them.
    struct ListControls
    {
        CListCtrlCl* list = nullptr;
        QCheckBox* allPagesBox = nullptr;
        CGdipButton* firstPage = nullptr;
        CGdipButton* prevPage = nullptr;
        CGdipButton* nextPage = nullptr;
        CGdipButton* lastPage = nullptr;
    };
    // How 所有页全选 reads every page of the query on a worker under the waiting dialog, looking at
    // its stop (the dialog's ESC) between pages. It takes its inputs by value: a reader held in a
    // system call after the stop is given up.
    using AllPagesReader = std::function<uikit::AllPagesFetch(const std::stop_token&)>;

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

    // ---- the page's controls and dialogs ----
    // The progress and waiting dialogs, and the select-all run under the latter.
    void CreateWaitDialogs();
    CDlgProgress& ProgressDialog() const { return *m_dlgProgress; }
    // Takes the page's controls and sends clicks on the paging buttons and the list's ticks,
    // clicks and header to the page's handlers. The controls must exist.
    void ConnectListControls(const ListControls& controls);
    // The paging keys and Ctrl+A for 所有页全选 on keys.
    void InstallListKeys(AcceleratorKeyFilter& keys);
    PagingStrip Paging() const;

    // ---- columns ----
    // The page's columns in display order, as the column dictionary holds them now.
    void LoadColumnSet();
    const std::vector<TitleFieldInfo>& Columns() const { return m_vecColumns; }
    // A row click taken as a tick: in the first column of a row below rowLimit the box is flipped
    // unless the list already did. False when the click was not one on a box.
    bool FlipOnFirstColumnClick(int row, int column, int rowLimit);

    // ---- the shown page ----
    const std::vector<InvoiceInfo>& PageInvoices() const { return m_vecPageInvoices; }
    int CurrentPage() const { return m_nCurPage; }
    int Total() const { return m_nTotal; }
    int PageCount() const { return m_nPageCount; }
    // A page that was read: its invoices and the counts of the whole query.
    void StorePage(std::vector<InvoiceInfo> invoices, int total, int pageCount);
    void ClearPageInvoices() { m_vecPageInvoices.clear(); }
    void SetCurrentPage(int page) { m_nCurPage = page; }

    // ---- the selection: the ticked invoices of every page ----
    const std::vector<InvoiceInfo>& Selection() const { return m_vecChecked; }
    bool InSelection(int invId) const;
    void ClearSelection() { m_vecChecked.clear(); }
    // The rows' ticks of the shown page go into the selection: a ticked row's invoice joins it,
    // an unticked row's invoice leaves it.
    void TakeTicksIntoSelection();
    // Every entry of the selection takes the record the shown page holds for its invoice.
    void RefreshSelectionFromPage();
    // The entries of that invoice take this record.
    void RefreshSelected(const InvoiceInfo& invoice);
    // 所有页全选 clicked. Cleared: the rows, the header box and the selection are emptied, and
    // nothing more (no re-sync: the boxes already say so). Ticked: over many matches the user is
    // asked first, and declining clears the box and changes nothing more. Otherwise a run on a
    // worker under the waiting dialog ends one of three ways: every page read by readAllPages
    // becomes the selection (an ESC keeps what was read by then) and its rows on the shown page
    // are ticked; a page count beyond reason is reported and the selection stays; a run stopped
    // before the reader began (ESC, the page closing or the session ending first) reads nothing
    // and the selection stays. After each of the three the page syncs its boxes with the selection.
    void SelectAllPages(const AllPagesReader& readAllPages);
    // Ends a select-all run in progress; for a page that closes.
    void StopSelectAllPages();

private:
    // Goes to page `page` when it is another page within 1..the page count; else does nothing.
    void StepToPage(int page);
    PagingStrip::Steps PagingSteps();
    // A header drag's new column order goes into the column dictionary.
    void OnColumnsReordered();

    QWidget& m_page;
    ListControls m_controls;

    // ---- the list's state ----
    std::vector<InvoiceInfo> m_vecChecked;
    std::vector<InvoiceInfo> m_vecPageInvoices;
    int m_nCurPage = 1;
    int m_nTotal = 0;
    int m_nPageCount = 0;

    std::vector<TitleFieldInfo> m_vecColumns;
    int m_nMaxColumnOrder = 0;
    ColumnChooser m_columnChooser;
    CheckedListClicks m_listClicks;

    // ---- long runs ----
    CDlgProgress* m_dlgProgress = nullptr;
    CDlgWaitingImg* m_dlgWaiting = nullptr;
    std::unique_ptr<WaitingDialogRun> m_selectAllRun;
};
