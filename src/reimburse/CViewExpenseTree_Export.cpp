// 导出发票 of the bill navigator: the export of one bill's invoices.
#include "reimburse/CViewExpenseTree.h"

#include "export/NavigatorInvoiceExport.h"

NavigatorInvoiceExport& CViewExpenseTree::InvoiceExport()
{
    if (!m_export)
        m_export = std::make_unique<NavigatorInvoiceExport>(ExportSourceKind(), this, Document());
    return *m_export;
}

void CViewExpenseTree::ExportInvoices(std::vector<InvoiceInfo> invoices)
{
    m_vecExportInvoices = invoices;
    InvoiceExport().Export(std::move(invoices), m_vecReimbBills, m_nSelectBillId);
}

void CViewExpenseTree::StopExport()
{
    if (m_export)
        m_export->StopAndWait();
}
