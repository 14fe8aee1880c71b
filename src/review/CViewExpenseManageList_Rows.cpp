// The columns of the invoice list under review (the dictionary's choice for view 4), the text
// and colours of its rows, and the column choice of its header.
#include "review/CViewExpenseManageList.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "invoiceface/GoodsSummaryText.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/ReportListSizing.h"
#include "webservice/InvoiceSortRules.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>

namespace {

// FillRow compares examineStateCode with this value: an invoice in that state has its row written
// in kSuspectColour, any other in black.
constexpr int kSuspectCheckState = 5;
const QColor kRed(255, 0, 0);
const QColor kSuspectColour(237, 175, 31);
const QColor kBlack(0, 0, 0);

}  // namespace

// Builds the header from nothing: rows and columns go, then the clip takes column 0 and the shown
// fields follow from column 1 in the order of m_vecColumns. The rows are not brought back here, so
// a caller that had some must refill them, as OnColumnCommand does.
void CViewExpenseManageList::BuildColumns()
{
    const double scale = theCommonTool.GetDpiScale();
    m_listInvoice->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kHeaderDragDrop | CListCtrlCl::kFullRowSelect);
    m_listInvoice->setSelectionMode(QAbstractItemView::SingleSelection);
    uikit::ApplyScaledListSizes(*m_listInvoice, scale);
    m_listInvoice->DeleteAllItems();
    while (m_listInvoice->GetColumnCount() > 0)
        m_listInvoice->DeleteColumn(0);
    m_vecColumns = m_columnChooser.LoadColumnSet(m_nMaxShownOrder);
    m_listInvoice->InsertImageColumn(0, uikit::kSelectedAttachmentPicture, ClipColumnWidth());
    // Hidden entries stay in m_vecColumns but get no list column, so the two indexes drift apart:
    // entries shown, hidden, shown become columns 1 and 2. FillRow has to skip them in the same
    // way. The width of 100 is provisional; AutoSizeColumns replaces it below.
    for (const TitleFieldInfo& entry : m_vecColumns) {
        if (entry.bShow != 0)
            m_listInvoice->InsertColumn(m_listInvoice->GetColumnCount(), entry.FieldNameCN, CListCtrlCl::kFormatLeft, 100);
    }
    ShowSortArrow();
    AutoSizeColumns();
}

void CViewExpenseManageList::ShowSortArrow()
{
    uikit::ShowSortArrow(*m_listInvoice, theReviewSortRules.Snapshot(), theConfig.m_vecTitleField, 1);
}

void CViewExpenseManageList::AutoSizeColumns()
{
    // The clip's column as its title of zeros fits it, the others planned from their titles and
    // usual values: every bill opens with the same columns.
    uikit::FitColumnToTextAndTitle(*m_listInvoice, 0);
    uikit::PlanColumnWidths(*m_listInvoice, theConfig.m_vecTitleField, 1);
    // Works on the widths just planned, so it has to come second. The last argument lists the
    // fields that give way last, which is the shorter list while the forms stand beside this one.
    uikit::KeepTellingColumnsInSight(*m_listInvoice, theConfig.m_vecTitleField, 1, uikit::DecidingInvoiceFields(),
                                     m_bBesideForms ? uikit::NumberAndAmountFields() : uikit::DecidingInvoiceFields());
}

void CViewExpenseManageList::SetBesideForms(bool beside)
{
    if (beside == m_bBesideForms)
        return;
    m_bBesideForms = beside;
    // Planned again from the columns' own widths: a column narrowed beside the forms widens over them.
    if (m_listInvoice->GetColumnCount() > 0)
        AutoSizeColumns();
}

void CViewExpenseManageList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone needs no new fit, and a resize that arrives before BuildColumns
    // finds no columns to fit.
    if (event->size().width() != event->oldSize().width() && m_listInvoice->GetColumnCount() > 0)
        AutoSizeColumns();
}

int CViewExpenseManageList::FillRow(InvoiceInfo record, bool insert, int row)
{
    if (insert)
        row = m_listInvoice->InsertItem(m_listInvoice->GetItemCount(), QString());
    // Past this check a record with an annexid also counts in the bill, so the clip below marks
    // invoices that carry an attachment. An appended row stays although it is empty, which keeps
    // row numbers equal to record positions.
    if (!CountsInBill(record) && !record.annexid.isEmpty())
        return row;
    if (!record.annexid.isEmpty())
        uikit::MarkAttachment(*m_listInvoice, row, 0);
    else
        m_listInvoice->SetItemText(row, 0, QString());

    int column = 1;
    for (const TitleFieldInfo& entry : m_vecColumns) {
        if (entry.bShow == 0)
            continue;
        const QString& key = entry.FieldNameEN;
        m_listInvoice->SetItemText(row, column, CellText(record, key, row));
        if (key == QLatin1String("rejectInfo") || key == QLatin1String("rejectInfoOld")) {
            m_listInvoice->SetItemTextColor(row, column, kRed);
        } else if (key == QLatin1String("examineState") && CountsInBill(record)) {
            // Black is set explicitly so that a row rewritten after its state left 5 loses the
            // suspect colour. Both colour calls hang on the examineState column: while it is
            // hidden, no row colour is set here.
            const QColor colour = record.examineStateCode == kSuspectCheckState ? kSuspectColour : kBlack;
            m_listInvoice->SetItemTextColor(row, column, colour);
            m_listInvoice->SetRowTextColor(row, colour);
        }
        ++column;
    }
    return row;
}

// The keys tested by name are answered from the record or its type and fee rules; the rest go to
// InvoiceFieldCellText, and a key it has no value for gives an empty cell.
QString CViewExpenseManageList::CellText(const InvoiceInfo& record, const QString& key, int row) const
{
    if (!CountsInBill(record) && !AttachmentRowShows(key))
        return QString();
    if (key == QLatin1String("rejectInfo"))
        return record.rejectInfo;
    if (key == QLatin1String("rejectInfoOld"))
        return record.rejectInfoOld;
    if (key == QLatin1String("index"))
        return QString::number(row + 1);
    if (key == QLatin1String("cause"))
        return record.cause;
    if (key == QLatin1String("reimbursementState"))
        return record.reimbursementStateText;
    if (key == QLatin1String("invoiceType"))
        return theCommonTool.GetInvoiceTypeName(record.invoiceTypeCode);
    if (key == QLatin1String("examineState"))
        return record.examineStateText;
    if (key == QLatin1String("costType"))
        return FeeTypeOf(record);
    if (key == QLatin1String("totalAmount"))
        return record.invoiceTexts[InvoiceText::totalAmount];
    if (key == QLatin1String("trueAmount"))
        return record.trueAmount;
    if (key == QLatin1String("collectionType"))
        return record.collectionTypeText;
    return InvoiceFieldCellText(record, key, theConfig.m_vecInvType).value_or(QString());
}

void CViewExpenseManageList::OnHeaderRightClick(const QPoint& position)
{
    if (const int command = m_columnChooser.ExecHeaderMenu(this, *m_listInvoice, position))
        OnColumnCommand(command);
}

void CViewExpenseManageList::OnColumnCommand(int commandId)
{
    if (!m_columnChooser.ApplyCommand(commandId, m_nMaxShownOrder))
        return;
    // BuildColumns deletes the rows, so they are filled again and the widths fitted once more with
    // the texts in place. The signal goes out last, when the page can read the final widths.
    BuildColumns();
    RefillRows();
    AutoSizeColumns();
    emit columnsRefitted();
}

void CViewExpenseManageList::OnColumnsReordered()
{
    m_columnChooser.StoreListOrder(*m_listInvoice);
}
