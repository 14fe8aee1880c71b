#include "shell/InvoiceListPageBase.h"

#include "shell/WaitingDialogRun.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CListCtrlCl.h"

#include <QWidget>

InvoiceListPageBase::InvoiceListPageBase(QWidget& page, ColumnChooser::Options columns)
    : m_controls(page)
    , m_page(page)
    , m_columnChooser(std::move(columns))
{
}

InvoiceListPageBase::~InvoiceListPageBase() = default;

void InvoiceListPageBase::CreateWaitDialogs()
{
    m_dlgProgress = new CDlgProgress(&m_page);
    m_dlgWaiting = new CDlgWaitingImg(&m_page);
    m_selectAllRun = std::make_unique<WaitingDialogRun>(*m_dlgWaiting);
}

PagingStrip InvoiceListPageBase::Paging() const
{
    return PagingStrip(m_btnFirst, m_btnPrev, m_btnNext, m_btnLast);
}

void InvoiceListPageBase::StepToPage(int page)
{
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

void InvoiceListPageBase::ConnectListControls()
{
    Paging().ConnectClicks(&m_page, PagingSteps());
    m_listClicks.Connect(*m_listInvoice, &m_page,
                         {[this] { SyncCheckedInvoices(); }, [this](int row, int column) { OnNMClickList(row, column); },
                          [this](int row) { OnNMDblclkList(row); }, [this](int column) { OnHdnItemclickList(column); },
                          [this](const QPoint& position) { OnHeaderRightClick(position); },
                          [this] { OnColumnsReordered(); }});
}

void InvoiceListPageBase::InstallListKeys()
{
    PagingStrip::InstallKeys(*m_keys, PagingSteps());
    uikit::InstallAllPagesKey(*m_keys, *m_checkAllPages, *m_listInvoice);
}

void InvoiceListPageBase::LoadColumnSet()
{
    m_vecColumns = m_columnChooser.LoadColumnSet(m_nMaxColumnOrder);
}

void InvoiceListPageBase::OnHeaderRightClick(const QPoint& position)
{
    if (const int command = m_columnChooser.ExecHeaderMenu(&m_page, *m_listInvoice, position))
        OnColumnCommand(command);
}

void InvoiceListPageBase::OnColumnCommand(int commandId)
{
    if (m_columnChooser.ApplyCommand(commandId, m_nMaxColumnOrder))
        OnColumnsChosen();
}

void InvoiceListPageBase::OnColumnsReordered()
{
    m_columnChooser.StoreListOrder(*m_listInvoice);
}

bool InvoiceListPageBase::FlipOnFirstColumnClick(int row, int column, int rowLimit)
{
    return m_listClicks.FlipOnFirstColumnClick(*m_listInvoice, row, column, rowLimit);
}
