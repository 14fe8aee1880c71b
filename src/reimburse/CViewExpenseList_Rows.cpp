// The columns of a bill's invoice list (the dictionary's choice for view 3) and the text and
// colours of its rows.
#include "reimburse/CViewExpenseList.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "invoiceface/GoodsSummaryText.h"
#include "invoiceface/InvoiceListedText.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/ReportListSizing.h"
#include "webservice/BillRejectionReason.h"
#include "webservice/InvoiceSortRules.h"

#include <algorithm>

namespace {

const QColor kAttachmentColour(255, 100, 0);
const QColor kRed(255, 0, 0);
const QColor kSuspectColour(237, 175, 31);
const QColor kBlack(0, 0, 0);
constexpr int kCheckFailed = 1;
constexpr int kSuspect = 5;

}  // namespace

void CViewExpenseList::LoadVisibleColumns()
{
    m_vecColumns = m_columnChooser.LoadColumnSet(m_nMaxColumnOrder);
}

void CViewExpenseList::SetupColumns()
{
    const double scale = theCommonTool.GetDpiScale();
    uikit::ResetCheckedInvoiceList(*m_listInvoice, scale);
    LoadVisibleColumns();
    uikit::InsertCheckedInvoiceColumns(*m_listInvoice, m_vecColumns, static_cast<int>(24 * scale),
                                       static_cast<int>(24 * scale));
    ShowSortArrow();
    AutoSizeColumns();
}

void CViewExpenseList::ShowSortArrow()
{
    uikit::ShowSortArrow(*m_listInvoice, theInvoiceSortRules.Snapshot(), theConfig.m_vecTitleField, 2);
}

void CViewExpenseList::AutoSizeColumns()
{
    // Planned from the titles and the usual values of their fields, never from the bill's cells:
    // every bill of the page opens with the same columns, a longer text cut with "…" (the check
    // and clip columns keep their width).
    uikit::PlanColumnWidths(*m_listInvoice, theConfig.m_vecTitleField, kFirstDataColumn);
    uikit::KeepTellingColumnsInSight(*m_listInvoice, theConfig.m_vecTitleField, kFirstDataColumn, uikit::TellingInvoiceFields());
    emit columnsFitted();
}

int CViewExpenseList::FillInvoiceRow(InvoiceInfo inv, bool bAppend, int nRow)
{
    const int row = bAppend ? m_listInvoice->InsertItem(m_listInvoice->GetItemCount(), QString()) : nRow;
    // A cell the invoice has nothing for keeps its text only while the row shows the same
    // invoice: once the rows moved (a new order), it must not show the one that was there.
    const auto tag = static_cast<quintptr>(static_cast<unsigned>(inv.invId));
    const bool anotherInvoice = !bAppend && m_listInvoice->GetItemData(row) != tag;
    m_listInvoice->SetItemData(row, tag);
    const bool attachment = !CountsInBill(inv);
    if (!inv.annexid.isEmpty() && !attachment)
        uikit::MarkAttachment(*m_listInvoice, row, 1);
    else
        m_listInvoice->SetItemText(row, 1, QString());
    m_listInvoice->SetItemTextColor(row, 1, kAttachmentColour);

    int c = 0;
    for (const TitleFieldInfo& entry : m_vecColumns) {
        if (entry.bShow == 0)
            continue;
        const int column = c + kFirstDataColumn;
        const QString& key = entry.FieldNameEN;
        if (attachment && !AttachmentRowShows(key)) {
            // Emptied, not left: a row written over may have shown an invoice before.
            m_listInvoice->SetItemText(row, column, QString());
        } else {
            if (const std::optional<QString> text = CellText(inv, key, row))
                m_listInvoice->SetItemText(row, column, *text);
            else if (anotherInvoice)
                m_listInvoice->SetItemText(row, column, QString());
            ColourRowByKey(inv, key, row, column);
        }
        ++c;
    }
    return row;
}

// The text of a cell; none for a dictionary key the invoice has no field of (the cell keeps
// what it showed).
std::optional<QString> CViewExpenseList::CellText(const InvoiceInfo& inv, const QString& key, int row) const
{
    if (key == QLatin1String("invoiceType"))
        return theCommonTool.GetInvoiceTypeName(inv.invoiceTypeCode);
    if (key == QLatin1String("index"))
        return QString::number(row + 1);
    // A bill rejected as a whole rejects each of its invoices, mostly without a reason of their
    // own: such an invoice gives the bill's reason.
    if (key == QLatin1String("rejectInfo") && inv.rejectInfo.isEmpty() &&
        inv.reimbursementStateCode == billstate::kRejectedState)
        return BillRejectionReason(m_bill.errorInfo).value_or(QString());
    static const std::pair<const char*, QString InvoiceInfo::*> kOwnTexts[] = {
        {"rejectInfo", &InvoiceInfo::rejectInfo},
        {"examineState", &InvoiceInfo::examineStateText},
        {"trueAmount", &InvoiceInfo::trueAmount},
        {"cause", &InvoiceInfo::cause},
        {"reimbursementState", &InvoiceInfo::reimbursementStateText},
        {"collectionType", &InvoiceInfo::collectionTypeText}};
    for (const auto& [name, member] : kOwnTexts) {
        if (key == QLatin1String(name))
            return inv.*member;
    }
    // The date and the net amount as every list shows them, also for a kind whose face has no
    // such field.
    if (key == QLatin1String("billingDate") || key == QLatin1String("totalAmount"))
        return InvoiceListedText(inv, key);
    // An invoice without a fee type of its own is filed by the fee-type rules; the bill's forms
    // count it there, so the list says so too.
    if (key == QLatin1String("costType"))
        return FeeTypeOf(inv);
    return InvoiceFieldCellText(inv, key, theConfig.m_vecInvType);
}

void CViewExpenseList::ColourRowByKey(const InvoiceInfo& inv, const QString& key, int row, int column)
{
    if (key == QLatin1String("examineState")) {
        const QColor colour = inv.examineStateCode == kCheckFailed ? kRed
                              : inv.examineStateCode == kSuspect   ? kSuspectColour
                                                                   : kBlack;
        m_listInvoice->SetItemTextColor(row, column, colour);
        m_listInvoice->SetRowTextColor(row, colour);
    } else if (key == QLatin1String("reimbursementState") && inv.reimbursementStateCode == billstate::kRejectedState) {
        m_listInvoice->SetRowTextColor(row, kRed);
    }
}
