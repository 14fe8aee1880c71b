/*
 * Connects the list, paging buttons and keys that a page has created to that page's own virtual
 * handlers. The page sets the control pointers first, then calls the connecting and key-installing
 * methods, which dereference them.
 */
#include "shell/InvoiceListFrame.h"

#include "shell/WaitingDialogRun.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CListCtrlCl.h"

#include <QWidget>

InvoiceListFrame::InvoiceListFrame(QWidget& page, ColumnChooser::Options columns)
    : m_page(page)
    , m_columnChooser(std::move(columns))
    , m_controls(page)
{
}

InvoiceListFrame::~InvoiceListFrame() = default;

void InvoiceListFrame::CreateWaitDialogs()
{
    // The page is passed to both dialogs as their parent; the select-all run refers to the waiting
    // dialog, so it is made last.
    m_dlgProgress = new CDlgProgress(&m_page);
    m_dlgWaiting = new CDlgWaitingImg(&m_page);
    m_selectAllRun = std::make_unique<WaitingDialogRun>(*m_dlgWaiting);
}

PagingStrip InvoiceListFrame::Paging() const
{
    // Built afresh from the button pointers at each call, so it has no state to keep in step.
    return PagingStrip(m_btnFirst, m_btnPrev, m_btnNext, m_btnLast);
}

PagingStrip::Steps InvoiceListFrame::PagingSteps()
{
    // The same steps serve clicks and keys, so both reach the page's overrides.
    return {[this] { OnBnClickedFirstPage(); }, [this] { OnBnClickedPrevPage(); }, [this] { OnBnClickedNextPage(); },
            [this] { OnBnClickedLastPage(); }};
}

void InvoiceListFrame::ConnectListControls()
{
    Paging().ConnectClicks(&m_page, PagingSteps());
    m_listClicks.Connect(*m_listInvoice, &m_page,
                         {[this] { SyncCheckedInvoices(); }, [this](int row, int column) { OnNMClickList(row, column); },
                          [this](int row) { OnNMDblclkList(row); }, [this](int column) { OnHdnItemclickList(column); },
                          [this](const QPoint& position) { OnHeaderRightClick(position); },
                          [this] { OnColumnsReordered(); }});
}

void InvoiceListFrame::InstallListKeys()
{
    PagingStrip::InstallKeys(*m_keys, PagingSteps());
    uikit::InstallAllPagesKey(*m_keys, *m_checkAllPages, *m_listInvoice);
}
