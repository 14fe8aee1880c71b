// The correction dialog's files: attachment editing and save-as of the invoice's files.

#include "invoicecapture/CDlgBillInputModify.h"

#include "export/InvoiceFilesSaveAs.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "imaging/CPageBillInputShowImage.h"
#include "invoicecapture/CDlgEditAnnex.h"
#include "shell/RunWithoutFreezing.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QTabWidget>

// Lets the user edit the invoice's attachments and save its files from the correction dialog. Once
// the attachment editor closes, however it was closed, the invoice lists are fetched again, and
// the attachment tabs are reloaded after that. The bill or purchase mode decides which service
// call supplies the records and how attachments are listed for saving. A flag held until the tabs
// are rebuilt turns away a second add request meanwhile.
void CDlgBillInputModify::OnAddAttachment()
{
    if (m_addingAttachment) return;
    m_addingAttachment = true;
    {
        CDlgEditAnnex dialog(this);
        if (m_nMode == BillInvoiceList) dialog.m_nBid = m_nBillId;
        dialog.m_pDocument = Document();
        dialog.SetAnnexData(m_vecInvoices, m_invoice, m_nMode);
        dialog.exec();
    }
    ReadRecordsAgain();
    ReloadAttachmentTabs();
    // Back on the picture; the picture, the editor and the panel stay as they were.
    const QSignalBlocker quiet(m_tab);
    m_tab->setCurrentIndex(0);
    m_addingAttachment = false;
}

// Copies the query's inputs into locals first, so the lambda captures values and reads none of the
// dialog's members while it runs; the results are stored only after it returns.
void CDlgBillInputModify::ReadRecordsAgain()
{
    struct Records {
        int code = -1;
        std::vector<InvoiceInfo> list;
        std::vector<InvoiceInfo> all;
    };
    const int mode = m_nMode;
    const int bid = m_nBillId;
    const int stateFilter = m_nStateFilter;
    const int uid = theCurrentUser.uid;
    const int setId = theConfig.m_InvoiceSetups.setId;
    const QString examineState = m_strExamineState;
    const QString collectionType = m_strCollectionType;
    const int page = m_nPage;
    const int pageSize = m_nPageSize;
    const InvoiceOrdering ordering = theInvoiceSortRules.ForJob();
    setEnabled(false);
    const Records records = RunWithoutFreezing<Records>([=] {
        Records read;
        if (mode == BillInvoiceList) {
            read.code = theWebClient.GetReim(bid, stateFilter, &read.list, &read.all, &ordering);
        } else {
            int total = 0;
            int totalPage = 0;
            QString msg;
            read.code = theWebClient.GetPur(uid, setId, examineState, collectionType, page, pageSize, &read.all, &total,
                                            &totalPage, &msg);
        }
        return read;
    });
    // Comes before the failure check, so a failed read can't leave the dialog disabled.
    setEnabled(true);
    // A failed read keeps the lists the dialog had, so previous and next still work.
    if (records.code != 0) return;
    m_vecInvoices = records.all;
    // A purchase read fills only `all`; assigning its empty `list` here would wipe the bill's
    // list.
    if (mode == BillInvoiceList) m_vecListInvoices = records.list;
    // Finds the open invoice by id, not position, as the order may have changed. If its id is
    // gone, m_invoice keeps its earlier contents.
    for (const InvoiceInfo& record : m_vecInvoices)
        if (record.invId == m_invoice.invId) {
            m_invoice = record;
            break;
        }
}

void CDlgBillInputModify::OnBnClickedSaveAs()
{
    InvoiceFilesSaveAs::AttachmentLister lister;
    if (m_nMode == PurchasePage) {
        lister = [](const QString& annexIds) {
            InvoiceFilesSaveAs::Attachments list;
            std::vector<InvoiceInfo> records;
            list.code = theWebClient.GetInvoicePurById(annexIds, &records, &list.msg);
            for (const InvoiceInfo& record : records) {
                // Both lists grow together, so index 1 in each describes the second record.
                list.serverNames.push_back(record.imgPath);
                list.fileNames.push_back(record.annexTexts[AnnexText::origFileName]);
            }
            return list;
        };
    } else {
        lister = &InvoiceFilesSaveAs::ReimbursementAttachments;
    }
    InvoiceFilesSaveAs::Run(this, m_invoice, lister);
}
