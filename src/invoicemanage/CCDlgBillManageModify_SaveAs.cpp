// Save-as of the invoice detail dialog: the invoice's own file, its voucher and its attachments
// into a folder, fetched unchanged from the service.

#include "invoicemanage/CCDlgBillManageModify.h"

#include "export/InvoiceFilesSaveAs.h"

void CCDlgBillManageModify::OnBnClickedSaveAs()
{
    emit saveAsRequested();
    InvoiceFilesSaveAs::AttachmentLister lister;
    if (TakesAttachments()) lister = &InvoiceFilesSaveAs::ReimbursementAttachments;
    InvoiceFilesSaveAs::Run(this, m_invoice, lister);
}
