// The management page's report list: its columns from the column dictionary (view 2), its
// rows from the shown page's invoices, and the ticks that make up the selection.
#include "invoicemanage/CViewBillManage.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "invoiceface/GoodsSummaryText.h"
#include "invoiceface/InvoiceListedText.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/ReportListSizing.h"

#include <QCheckBox>
#include <QHeaderView>

#include <algorithm>

namespace {

const QColor kAttachmentColour(255, 100, 0);
const QColor kRecheckColour(255, 0, 0);
constexpr int kFirstDataColumn = 2;

// The record's own member for the keys the list shows from it; nullptr for the others.
const QString* RecordText(const InvoiceInfo& invoice, const QString& key)
{
    static const std::pair<const char*, int> kTextSlots[] = {
        {"createTime", InvoiceText::createTime}, {"billingDate", InvoiceText::billingDate},
        {"totalAmount", InvoiceText::totalAmount}, {"amountTax", InvoiceText::amountTax},
        {"inputer", InvoiceText::inputer}};
    for (const auto& [name, slot] : kTextSlots)
        if (key == QLatin1String(name)) return &invoice.invoiceTexts[static_cast<size_t>(slot)];
    if (key == QStringLiteral("operator")) return &invoice.operatorName;
    if (key == QStringLiteral("trueAmount")) return &invoice.trueAmount;
    if (key == QStringLiteral("cause")) return &invoice.cause;
    return nullptr;
}

}  // namespace

// ---- columns ----

void CViewBillManage::InitListColumns()
{
    const double scale = theCommonTool.GetDpiScale();
    uikit::ResetCheckedInvoiceList(*m_listInvoice, scale);
    LoadColumnSet();
    uikit::InsertCheckedInvoiceColumns(*m_listInvoice, Columns(), static_cast<int>(uikit::ScaledListMeasure(scale, 24)),
                                       static_cast<int>(24 * scale));
    AutoSizeColumns();
}

void CViewBillManage::OnColumnsChosen()
{
    InitListColumns();
    FillInvoiceList();
}

// ---- rows ----

void CViewBillManage::ClearListRows()
{
    m_listInvoice->DeleteAllItems();
    DropExportEndTextOfAnotherList();
}

void CViewBillManage::FillInvoiceList()
{
    // Emptying the list drops its cursor: the cursor goes back to the invoice it stood on, by
    // its id wherever the answer lists it now, so the arrow keys go on from that invoice after a
    // re-read (the detail dialog's, a re-check's, a sort's) instead of from the first row.
    const std::optional<int> cursorInvId = CursorInvoiceId();
    ClearListRows();
    const std::vector<InvoiceInfo>& shown = PageInvoices();
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = static_cast<int>(i);
        InsertInvoiceRow(shown[i], row);
        if (InSelection(shown[i].invId))
            m_listInvoice->SetCheck(row, true);
    }
    if (cursorInvId)
        PutCursorOnInvoice(*cursorInvId);
    SetCheckedHeaderAndAllPagesBox();
    AutoSizeColumns();
    DropExportEndTextOfAnotherList();
}

void CViewBillManage::InsertInvoiceRow(InvoiceInfo invoice, int row)
{
    row = m_listInvoice->InsertItem(row, QString());
    if (row < 0)
        return;
    m_listInvoice->SetItemData(row, static_cast<quintptr>(static_cast<unsigned>(invoice.invId)));
    if (!invoice.annexid.isEmpty()) {
        uikit::MarkAttachment(*m_listInvoice, row, 1);
        m_listInvoice->SetItemTextColor(row, 1, kAttachmentColour);
    }
    const bool underRecheck = invoice.veragainStateCode == 2 || invoice.veragainStateCode == 3;
    int column = kFirstDataColumn;
    for (const TitleFieldInfo& entry : Columns()) {
        if (entry.bShow == 0)
            continue;
        if (underRecheck)
            m_listInvoice->SetItemTextColor(row, column, kRecheckColour);
        m_listInvoice->SetItemText(row, column, CellText(invoice, entry, row));
        ++column;
    }
}

std::optional<int> CViewBillManage::CursorInvoiceId() const
{
    const QModelIndex cursor = m_listInvoice->currentIndex();
    if (!cursor.isValid() || cursor.row() >= m_listInvoice->GetItemCount())
        return std::nullopt;
    return static_cast<int>(static_cast<unsigned>(m_listInvoice->GetItemData(cursor.row())));
}

void CViewBillManage::PutCursorOnInvoice(int invId)
{
    const std::vector<InvoiceInfo>& shown = PageInvoices();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [invId](const InvoiceInfo& invoice) { return invoice.invId == invId; });
    if (found == shown.end())
        return;
    const int row = static_cast<int>(found - shown.begin());
    m_listInvoice->SetSelectedItem(row);
    m_listInvoice->EnsureVisible(row);
}

QString CViewBillManage::CellText(const InvoiceInfo& invoice, const TitleFieldInfo& column, int row) const
{
    const QString& key = column.FieldNameEN;
    if (key == QStringLiteral("index"))
        return QString::number(row + (CurrentPage() - 1) * m_strPageSize.toInt() + 1);
    if (key == QStringLiteral("invoiceType"))
        return invoice.invoiceTypeText;
    if (key == QStringLiteral("collectionType"))
        return invoice.collectionTypeText;
    if (const std::optional<QString> listed = InvoiceListedText(invoice, key))
        return *listed;
    // The fee type the invoice's bill files it under, as every page and export shows it.
    if (key == QStringLiteral("costType"))
        return FeeTypeOf(invoice);
    // 录入人 is who entered the invoice, as its detail dialog and the exports name him; the
    // answer's userName is the bill's 报销人, shown only for an invoice that names nobody.
    if (key == QStringLiteral("userName")) {
        const QString& inputer = invoice.invoiceTexts[static_cast<size_t>(InvoiceText::inputer)];
        return inputer.isEmpty() ? invoice.userName : inputer;
    }
    const QString* own = RecordText(invoice, key);
    if (key == QStringLiteral("createTime"))
        return *own;
    QString text = own ? *own : QString();
    return InvoiceFieldCellText(invoice, key, theConfig.m_vecInvType).value_or(text);
}

// ---- the selection ----

void CViewBillManage::SetCheckedHeaderAndAllPagesBox()
{
    m_listInvoice->SetHeaderCheckFromRows();
    m_checkAllPages->setChecked(Total() != 0 && static_cast<int>(Selection().size()) >= Total());
}

void CViewBillManage::SyncCheckedInvoices()
{
    TakeTicksIntoSelection();
    SetCheckedHeaderAndAllPagesBox();
}

void CViewBillManage::OnNMClickList(int row, int column)
{
    // The list flips a row's box itself when its box was hit; a click anywhere else in the
    // first column flips it here, so one click flips it exactly once.
    if (FlipOnFirstColumnClick(row, column, static_cast<int>(PageInvoices().size())))
        SyncCheckedInvoices();
}
