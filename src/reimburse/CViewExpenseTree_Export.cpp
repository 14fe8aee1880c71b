// The export of one bill's invoices from the bill menu.
#include "reimburse/CViewExpenseTree.h"

void CViewExpenseTree::ExportInvoices(std::vector<InvoiceInfo> vecInvoices)
{
    // The export job takes the invoices; its forms and workers come with the export commands.
    m_vecExportInvoices = std::move(vecInvoices);
}
