/*
 * Runs the paging, selection and column handling of an invoice list, and leaves reading a page and
 * reacting to ticks to the derived page. Clicks and keys come in through the callbacks bound by
 * ConnectListControls and InstallListKeys; every paging step ends in StepToPage, which calls the
 * virtual GoToPage. Two vectors carry the list's state, the shown page's invoices and the chosen
 * ones of all pages, and their entries are matched by invId. CreateWaitDialogs must run before a
 * select-all run is started or stopped, and ConnectListControls before the list or its box is
 * used.
 */
#include "shell/InvoiceListPageBase.h"

#include "foundation/PageWalk.h"
#include "platform/MessageBox.h"
#include "shell/WaitingDialogRun.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CListCtrlCl.h"

#include <QWidget>

#include <algorithm>

InvoiceListPageBase::InvoiceListPageBase(QWidget& page, ColumnChooser::Options columns)
    : m_page(page)
    , m_columnChooser(std::move(columns))
{
}

// Defaulted here rather than in the header because deleting m_selectAllRun needs the complete
// WaitingDialogRun, which the header only forward-declares.
InvoiceListPageBase::~InvoiceListPageBase() = default;

void InvoiceListPageBase::CreateWaitDialogs()
{
    // The page widget is the parent of both dialogs, so the raw pointers carry no ownership. The
    // run is built on the waiting dialog, which therefore comes first.
    m_dlgProgress = new CDlgProgress(&m_page);
    m_dlgWaiting = new CDlgWaitingImg(&m_page);
    m_selectAllRun = std::make_unique<WaitingDialogRun>(*m_dlgWaiting);
}

PagingStrip InvoiceListPageBase::Paging() const
{
    return PagingStrip(m_controls.firstPage, m_controls.prevPage, m_controls.nextPage, m_controls.lastPage);
}

void InvoiceListPageBase::StepToPage(int page)
{
    // With page 5 of 5 shown, the next step asks for 6 and is dropped. m_nCurPage is not changed
    // here; GoToPage decides whether the step succeeded.
    if (page != m_nCurPage && page >= 1 && page <= m_nPageCount)
        GoToPage(page);
}

void InvoiceListPageBase::OnBnClickedFirstPage()
{
    StepToPage(1);
}

void InvoiceListPageBase::OnBnClickedPrevPage()
{
    StepToPage(m_nCurPage - 1);
}

void InvoiceListPageBase::OnBnClickedNextPage()
{
    StepToPage(m_nCurPage + 1);
}

void InvoiceListPageBase::OnBnClickedLastPage()
{
    StepToPage(m_nPageCount);
}

PagingStrip::Steps InvoiceListPageBase::PagingSteps()
{
    return {[this] { OnBnClickedFirstPage(); }, [this] { OnBnClickedPrevPage(); }, [this] { OnBnClickedNextPage(); },
            [this] { OnBnClickedLastPage(); }};
}

void InvoiceListPageBase::ConnectListControls(const ListControls& controls)
{
    // Stored first, because Paging() builds its strip from these pointers.
    m_controls = controls;
    Paging().ConnectClicks(&m_page, PagingSteps());
    m_listClicks.Connect(*m_controls.list, &m_page,
                         {[this] { SyncCheckedInvoices(); }, [this](int row, int column) { OnNMClickList(row, column); },
                          [this](int row) { OnNMDblclkList(row); }, [this](int column) { OnHdnItemclickList(column); },
                          [this](const QPoint& position) { OnHeaderRightClick(position); },
                          [this] { OnColumnsReordered(); }});
}

void InvoiceListPageBase::InstallListKeys(AcceleratorKeyFilter& keys)
{
    PagingStrip::InstallKeys(keys, PagingSteps());
    uikit::InstallAllPagesKey(keys, *m_controls.allPagesBox, *m_controls.list);
}

void InvoiceListPageBase::LoadColumnSet()
{
    m_vecColumns = m_columnChooser.LoadColumnSet(m_nMaxColumnOrder);
}

void InvoiceListPageBase::OnHeaderRightClick(const QPoint& position)
{
    // A command of 0 ends here and leaves the columns alone.
    if (const int command = m_columnChooser.ExecHeaderMenu(&m_page, *m_controls.list, position))
        OnColumnCommand(command);
}

void InvoiceListPageBase::OnColumnCommand(int commandId)
{
    if (m_columnChooser.ApplyCommand(commandId, m_nMaxColumnOrder))
        OnColumnsChosen();
}

void InvoiceListPageBase::OnColumnsReordered()
{
    m_columnChooser.StoreListOrder(*m_controls.list);
}

bool InvoiceListPageBase::FlipOnFirstColumnClick(int row, int column, int rowLimit)
{
    return m_listClicks.FlipOnFirstColumnClick(*m_controls.list, row, column, rowLimit);
}

void InvoiceListPageBase::StorePage(std::vector<InvoiceInfo> invoices, int total, int pageCount)
{
    // Neither the current page number nor the selection changes here; the page updates those
    // through SetCurrentPage and RefreshSelectionFromPage.
    m_vecPageInvoices = std::move(invoices);
    m_nTotal = total;
    m_nPageCount = pageCount;
}

bool InvoiceListPageBase::InSelection(int invId) const
{
    return std::any_of(m_vecChecked.begin(), m_vecChecked.end(),
                       [invId](const InvoiceInfo& chosen) { return chosen.invId == invId; });
}

void InvoiceListPageBase::TakeTicksIntoSelection()
{
    uikit::TakeTicksIntoChoice(*m_controls.list, m_vecPageInvoices, m_vecChecked);
}

void InvoiceListPageBase::RefreshSelectionFromPage()
{
    // Only records are replaced: with 7, 9 and 12 chosen and 9 and 10 shown, 9 takes the shown
    // record, 7 and 12 keep theirs, and 10 is not added.
    for (InvoiceInfo& chosen : m_vecChecked) {
        const auto shown = std::find_if(m_vecPageInvoices.begin(), m_vecPageInvoices.end(),
                                        [&chosen](const InvoiceInfo& invoice) { return invoice.invId == chosen.invId; });
        if (shown != m_vecPageInvoices.end())
            chosen = *shown;
    }
}

void InvoiceListPageBase::RefreshSelected(const InvoiceInfo& invoice)
{
    for (InvoiceInfo& chosen : m_vecChecked)
        if (chosen.invId == invoice.invId)
            chosen = invoice;
}

void InvoiceListPageBase::SelectAllPages(const AllPagesReader& readAllPages)
{
    if (!uikit::BeginAllPagesSelection(*m_controls.allPagesBox, *m_controls.list, m_nTotal, m_vecChecked))
        return;
    // The reader is captured by copy, since the parameter is a reference and a worker given up
    // after a stop can outlast this call.
    std::optional<uikit::AllPagesFetch> fetched = m_selectAllRun->Run<std::optional<uikit::AllPagesFetch>>(
        [readAllPages](const std::stop_token& stop) -> std::optional<uikit::AllPagesFetch> {
            // Stopped before it began: nothing was asked for, so nothing replaces the selection.
            if (stop.stop_requested())
                return std::nullopt;
            return readAllPages(stop);
        });
    if (!fetched) {
        // The box follows the selection it left alone.
        SyncCheckedInvoices();
        return;
    }
    if (fetched->refusedPageCount != 0) {
        // The selection stays as it was; the box follows it.
        platform::ShowMessage(PageWalk::RefusedCountText(fetched->refusedPageCount),
                              platform::MsgOk | platform::MsgIconError);
        SyncCheckedInvoices();
        return;
    }
    // Whatever was read until an ESC stays chosen.
    m_vecChecked = std::move(fetched->invoices);
    // The rows take the new selection before the sync, so that a page reading their ticks does not
    // find the old ones.
    uikit::TickChosenRows(*m_controls.list, m_vecPageInvoices, m_vecChecked);
    SyncCheckedInvoices();
}

void InvoiceListPageBase::StopSelectAllPages()
{
    m_selectAllRun->Stop();
}
