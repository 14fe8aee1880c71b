// Save-as of the invoice detail dialog: the invoice's own file, its voucher and its attachments
// into a folder, fetched unchanged from the service.

#include "invoicemanage/CCDlgBillManageModify.h"

#include "export/InvoiceFilesSaveAs.h"
#include "webservice/CWebServiceClient.h"

void CCDlgBillManageModify::OnBnClickedSaveAs()
{
    emit saveAsRequested();
    InvoiceFilesSaveAs::AttachmentLister lister;
    if (TakesAttachments()) {
        lister = [](const QString& annexIds) {
            InvoiceFilesSaveAs::Attachments list;
            list.code = theWebClient.SelAnnexReimb(annexIds, list.serverNames, list.fileNames, list.msg, 1);
            return list;
        };
    }
    InvoiceFilesSaveAs::Run(this, m_invoice, lister);
}
