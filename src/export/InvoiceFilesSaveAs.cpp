#include "export/InvoiceFilesSaveAs.h"

#include "export/CDlgBillManageModifySelect.h"
#include "export/SaveAsTargetBuilder.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// Fetches one file into its target; a failure is listed under the file's name.
void Download(const QString& target, const QString& serverName, FailureReporter& failures)
{
    if (theWebClient.DownloadImg(target, serverName, true) != 0)
        failures.Add(QFileInfo(target).fileName(), QStringLiteral("下载失败"));
}

}  // namespace

void InvoiceFilesSaveAs::Run(QWidget* window, const InvoiceInfo& invoice, const AttachmentLister& lister)
{
    bool takeInvoice = false;
    bool takeVoucher = false;
    std::vector<bool> takeAttachments;
    {
        CDlgBillManageModifySelect choice(window);
        choice.m_invoice = invoice;
        if (choice.exec() != QDialog::Accepted) return;
        choice.GetSelection(&takeInvoice, &takeVoucher, &takeAttachments);
    }
    platform::FolderRequest request;
    request.caption = QStringLiteral("请选择需要另存为的目录：");
    const QString folder = platform::CurrentFilePicker().folder(request);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;

    const SaveAsTargetBuilder targets(folder);
    const QString invoiceTarget = targets.InvoiceTarget(invoice, platform::Now());
    const bool withVoucher =
        takeVoucher && !invoice.voucherPath.isEmpty() && theConfig.m_InvoiceSetups.returnVoucher == 1;
    const QString voucherTarget = withVoucher ? targets.VoucherTarget(invoiceTarget, invoice.voucherPath) : QString();
    const bool withAttachments = lister && !invoice.annexid.isEmpty();
    FailureReporter failures;

    if (window) window->setEnabled(false);
    const Attachments attachments = RunWithoutFreezing<Attachments>([&] {
        if (takeInvoice) Download(invoiceTarget, SaveAsTargetBuilder::InvoiceServerName(invoice), failures);
        if (withVoucher) Download(voucherTarget, invoice.voucherPath, failures);
        return withAttachments ? lister(invoice.annexid) : Attachments{};
    });
    if (attachments.code != 0)
        platform::ShowMessage(AnswerFailureText(attachments.code, attachments.msg), platform::MsgIconError);
    RunWithoutFreezing<bool>([&] {
        for (size_t i = 0; i < attachments.serverNames.size(); ++i) {
            if (i < takeAttachments.size() && !takeAttachments[i]) continue;
            const QString& serverName = attachments.serverNames[i];
            const QString fileName = i < attachments.fileNames.size() ? attachments.fileNames[i] : QString();
            // Each name is taken once the file before it is written, so two alike stay apart.
            Download(targets.AttachmentTarget(invoiceTarget, int(i), serverName, fileName),
                     SaveAsTargetBuilder::OfdFilePart(serverName), failures);
        }
        return true;
    });
    if (window) window->setEnabled(true);
    failures.Show(QStringLiteral("%1 项未能导出:"));
}
