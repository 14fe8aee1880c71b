#pragma once
// Save-as of one invoice's files into a folder the user picks: the invoice file, its voucher
// and its attachments as ticked in "选择应用项", fetched unchanged from the service under the
// names SaveAsTargetBuilder gives (a picture under the ending of its format), so nothing lands
// outside the folder and no file is overwritten. The downloads run without freezing the
// window (which is disabled meanwhile).
// Each download lands through the transport's temporary file, so a failed one leaves nothing.

#include "foundation/InvoiceInfo.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

class InvoiceFilesSaveAs {
public:
    // The attachments of an invoice as the service lists them: one server name and one file
    // name (empty when unknown) per attachment, in the order of the invoice's attachment ids.
    struct Attachments {
        int code = 0;
        QString msg;
        std::vector<QString> serverNames;
        std::vector<QString> fileNames;
    };
    // Asks the service for the attachments of the ids "1,2,3"; runs on a worker.
    using AttachmentLister = std::function<Attachments(const QString& annexIds)>;
    // The attachments of a reimbursement invoice, each under the name of the file as it was
    // uploaded where the service keeps it (SelAnnexReimb).
    static Attachments ReimbursementAttachments(const QString& annexIds);

    // Asks which files and which folder, then saves. Without a lister no attachment is saved.
    // A cancelled choice or folder picker writes nothing. A failed attachment list shows its
    // message and the attachments it returned are still saved. At the end one box names the files
    // written and their folder, then those that failed.
    static void Run(QWidget* window, const InvoiceInfo& invoice, const AttachmentLister& lister);
};
