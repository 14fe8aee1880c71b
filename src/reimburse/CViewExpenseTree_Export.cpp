// 导出发票 of the bill navigator (the export of one bill's invoices) and the words it and the
// state filter leave on the status bar.
#include "reimburse/CViewExpenseTree.h"

#include "export/NavigatorInvoiceExport.h"
#include "foundation/BillInvoiceRules.h"
#include "shell/CMainFrame.h"

#include <QTreeWidget>

namespace {

constexpr int kBillLevel = 2;

}  // namespace

NavigatorInvoiceExport& CViewExpenseTree::InvoiceExport()
{
    if (!m_export)
        m_export = std::make_unique<NavigatorInvoiceExport>(ExportSourceKind(), this, Document());
    return *m_export;
}

void CViewExpenseTree::ExportInvoices(std::vector<InvoiceInfo> invoices, int billId)
{
    // The bill's invoices, as many as its 发票张数 counts; its attachment records are no invoices.
    invoices = CountedBillInvoices(std::move(invoices));
    m_vecExportInvoices = invoices;
    InvoiceExport().Export(std::move(invoices), m_vecReimbBills, billId);
}

void CViewExpenseTree::StopExport()
{
    if (m_export)
        m_export->StopAndWait();
}

void CViewExpenseTree::ForgetExportTextOnMove()
{
    if (!m_export || m_export->EndTextBill() < 0)
        return;
    const int exported = m_export->EndTextBill();
    const QTreeWidgetItem* item = m_treeBill->currentItem();
    const bool billShown = item && GetItemLevel(item) == kBillLevel && item->data(0, kItemDataRole).toInt() == exported;
    const ReimbBillInfo* bill = BillRecord(exported);
    if (!billShown || !bill || bill->orgId != SelectedOrgId())
        m_export->ForgetEndText();
}

void CViewExpenseTree::ForgetExportText()
{
    if (m_export)
        m_export->ForgetEndText();
}

bool CViewExpenseTree::FilterTipBillInView() const
{
    const QTreeWidgetItem* chosen = m_treeBill->currentItem();
    if (!chosen || m_filterTipBill < 0)
        return false;
    const auto isTipBill = [this](const QTreeWidgetItem* item) {
        return GetItemLevel(item) == kBillLevel && item->data(0, kItemDataRole).toInt() == m_filterTipBill;
    };
    if (isTipBill(chosen))
        return true;
    for (int i = 0; i < chosen->childCount(); ++i) {
        if (isTipBill(chosen->child(i)))
            return true;
    }
    return false;
}

void CViewExpenseTree::ForgetFilterTipOnMove(bool filterChanged)
{
    if (m_filterTipBill < 0)
        return;
    // A month chosen still lists the kept bill greyed, so the word stays while it is in view.
    const ReimbBillInfo* bill = BillRecord(m_filterTipBill);
    if (!filterChanged && FilterTipBillInView() && bill && bill->orgId == SelectedOrgId())
        return;
    m_filterTipBill = -1;
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->ClearPageStatusText();
}
