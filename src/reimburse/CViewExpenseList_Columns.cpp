// The header of a bill's invoice list: sorting by a column, the column menu and the order the
// user drags the columns into. Choice and order live in the column dictionary (view 3), which is
// written to its file when the program ends; the sort rules last for the run.
#include "reimburse/CViewExpenseList.h"

#include "foundation/CGlobalConfig.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "webservice/InvoiceSortRules.h"

#include <QHeaderView>

void CViewExpenseList::OnColumnClick(int column)
{
    if (column == 0 && (m_listInvoice->GetExtendedStyle() & CListCtrlCl::kCheckBoxes))
        m_listInvoice->FlipAllChecks();

    theInvoiceSortRules.SortByColumn(
        uikit::FieldOfColumnTitle(theConfig.m_vecTitleField, m_listInvoice->GetColumnTitle(column).left(256)));
    // The arrow shows the new order at once; the title keeps its room beside it.
    ShowSortArrow();
    AutoSizeColumns();
    // The rows follow the new order with the next reading tick.
    if (!m_bClosing)
        StartReading(kReadIntervalMs);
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
