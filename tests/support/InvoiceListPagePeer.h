/*
 * Gives tests read access to a page's internals through a small wrapper that Peek builds around
 * it; the wrapper keeps no state of its own beyond a reference to the page.
 */
#pragma once
// Reads the state of an invoice-list page (the purchase page, the management page) from tests:
// Peek(*page).list(), Peek(*page).checkedInvoices() …

#include "shell/InvoiceListPageBase.h"

// Being nested in the page class is what lets it reach members closed to other code.
class InvoiceListPageBase::TestPeer
{
public:
    explicit TestPeer(InvoiceListPageBase& page)
        : m_page(page)
    {
    }

    CListCtrlCl* list() const { return m_page.m_controls.list; }
    ColumnChooser& columnChooser() const { return m_page.m_columnChooser; }
    // Refers to the page's own vector, so copy it to compare before and after an action.
    const std::vector<InvoiceInfo>& pageInvoices() const { return m_page.m_vecPageInvoices; }
    const std::vector<InvoiceInfo>& checkedInvoices() const { return m_page.m_vecChecked; }
    const std::vector<TitleFieldInfo>& columns() const { return m_page.m_vecColumns; }
    int currentPage() const { return m_page.m_nCurPage; }
    int pageCount() const { return m_page.m_nPageCount; }
    int total() const { return m_page.m_nTotal; }
    CDlgWaitingImg* waitingDialog() const { return m_page.m_dlgWaiting; }

private:
    InvoiceListPageBase& m_page;
};

namespace testsupport {

// The page must outlive the returned peer.
inline InvoiceListPageBase::TestPeer Peek(InvoiceListPageBase& page)
{
    return InvoiceListPageBase::TestPeer(page);
}

}  // namespace testsupport
