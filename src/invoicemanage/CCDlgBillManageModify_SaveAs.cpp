// Save-as of the invoice detail dialog: the invoice's own file, its voucher and its attachments
// into a folder, fetched unchanged from the service.

#include "invoicemanage/CCDlgBillManageModify.h"

#include "export/SaveAsTargetBuilder.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"

#include <QFileInfo>

namespace {

struct AttachmentList {
    int code = 0;
    QString msg;
    std::vector<QString> serverNames;
    std::vector<QString> fileNames;
};

// Fetches one file into its target; a failure is listed under the file's name.
void Download(const QString& target, const QString& serverName, FailureReporter& failures)
{
    if (theWebClient.DownloadImg(target, serverName, true) != 0)
        failures.Add(QFileInfo(target).fileName(), QStringLiteral("下载失败"));
}

}  // namespace

void CCDlgBillManageModify::OnBnClickedSaveAs()
{
    emit saveAsRequested();
    FileChoice choice;
    if (!AskFileChoice(&choice)) return;
    platform::FolderRequest request;
    request.caption = QStringLiteral("请选择需要另存为的目录：");
    const QString folder = platform::CurrentFilePicker().folder(request);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;

    const SaveAsTargetBuilder targets(folder);
    const InvoiceInfo invoice = m_invoice;
    const QString invoiceTarget = targets.InvoiceTarget(invoice, platform::Now());
    const QString voucherTarget = TakesVoucher(choice) ? targets.VoucherTarget(invoiceTarget, invoice.voucherPath) : QString();
    const bool withAttachments = TakesAttachments();
    FailureReporter failures;

    setEnabled(false);
    const AttachmentList attachments = RunWithoutFreezing<AttachmentList>([&] {
        if (choice.invoice) Download(invoiceTarget, SaveAsTargetBuilder::InvoiceServerName(invoice), failures);
        if (!voucherTarget.isEmpty()) Download(voucherTarget, invoice.voucherPath, failures);
        AttachmentList list;
        if (withAttachments)
            list.code = theWebClient.SelAnnexReimb(invoice.annexid, list.serverNames, list.fileNames, list.msg, 1);
        return list;
    });
    if (attachments.code != 0) platform::ShowMessage(attachments.msg, platform::MsgIconError);
    RunWithoutFreezing<bool>([&] {
        for (size_t i = 0; i < attachments.serverNames.size(); ++i) {
            if (i < choice.attachments.size() && !choice.attachments[i]) continue;
            const QString& serverName = attachments.serverNames[i];
            const QString fileName = i < attachments.fileNames.size() ? attachments.fileNames[i] : QString();
            // Each name is taken once the file before it is written, so two alike stay apart.
            Download(targets.AttachmentTarget(invoiceTarget, int(i), serverName, fileName),
                     SaveAsTargetBuilder::OfdFilePart(serverName), failures);
        }
        return true;
    });
    setEnabled(true);
    failures.Show(QStringLiteral("%1 项未能导出:"));
}
