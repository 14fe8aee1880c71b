// The header of a bill's invoice list: sorting by a column, the column menu and the order the
// user drags the columns into. Choice and order live in the column dictionary (view 3), which is
// written to its file when the program ends; the sort rules last for the run.
#include "reimburse/CViewExpenseList.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <unordered_map>

void CViewExpenseList::OnColumnClick(int column)
{
    if (column == 0 && (m_listInvoice->GetExtendedStyle() & CListCtrlCl::kCheckBoxes))
        m_listInvoice->FlipAllChecks();

    theInvoiceSortRules.SortByColumn(
        uikit::FieldOfColumnTitle(theConfig.m_vecTitleField, m_listInvoice->GetColumnTitle(column).left(256)));
    // The arrow shows the new order at once; the title keeps its room beside it.
    ShowSortArrow();
    // The list stays scrolled where the clicked header is, whatever the chosen row asks for.
    const int across = m_listInvoice->horizontalScrollBar()->value();
    ShowInNewOrder();
    AutoSizeColumns();
    m_listInvoice->horizontalScrollBar()->setValue(across);
    if (!m_bClosing)
        StartReading(kReadIntervalMs);
}

void CViewExpenseList::ShowInNewOrder()
{
    // The rows take the new order at once from the invoices the list holds, in the order a read
    // gives them (attachments behind their invoices); a read already out was asked in the old
    // order, so its answer is dropped and the next tick reads in the new one.
    ++m_nRereadGeneration;
    theCommonTool.SortInvoicesByRules(m_vecAllInvoices, theInvoiceSortRules.ForJob());
    m_vecAllInvoices = theWebClient.SortByAnnex(std::move(m_vecAllInvoices));
    std::unordered_map<int, int> placeOf;
    for (size_t i = 0; i < m_vecAllInvoices.size(); ++i)
        placeOf.emplace(m_vecAllInvoices[i].invId, static_cast<int>(i));
    // An invoice the list shows but the bill no longer holds keeps its place after the others.
    const auto place = [&](const InvoiceInfo& invoice) {
        const auto found = placeOf.find(invoice.invId);
        return found == placeOf.end() ? static_cast<int>(placeOf.size()) : found->second;
    };
    const RowMarks marks = TakeRowMarks();
    std::stable_sort(m_bill.invoices.begin(), m_bill.invoices.end(),
                     [&](const InvoiceInfo& a, const InvoiceInfo& b) { return place(a) < place(b); });
    m_listInvoice->SetRedraw(false);
    for (size_t row = 0; row < m_bill.invoices.size(); ++row)
        FillInvoiceRow(m_bill.invoices[row], false, static_cast<int>(row));
    m_listInvoice->SetRedraw(true);
    PutRowMarksBack(marks);
    RefreshFormView();
}

void CViewExpenseList::OnHeaderRightClick(const QPoint& position)
{
    if (const int command = m_columnChooser.ExecHeaderMenu(this, *m_listInvoice, position))
        OnColumnCommand(command);
}

void CViewExpenseList::OnColumnCommand(int commandId)
{
    if (!m_columnChooser.ApplyCommand(commandId, m_nMaxColumnOrder))
        return;
    // The rows are built again: the choice and the ticks stay on their invoices.
    const RowMarks marks = TakeRowMarks();
    SetupColumns();
    m_listInvoice->SetRedraw(false);
    m_listInvoice->DeleteAllItems();
    for (const InvoiceInfo& invoice : m_bill.invoices)
        FillInvoiceRow(invoice, true, 0);
    m_listInvoice->SetRedraw(true);
    AutoSizeColumns();
    if (m_bill.invoices.empty() || !marks.chosenInvId)
        SelectFirstRowOrClearImage();
    PutRowMarksBack(marks);
}

void CViewExpenseList::OnColumnsReordered()
{
    m_columnChooser.StoreHeaderOrder(*m_listInvoice->horizontalHeader(),
                                     [this](int column) { return m_listInvoice->GetColumnTitle(column).left(256); });
}
