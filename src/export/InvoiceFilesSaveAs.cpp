#include "export/InvoiceFilesSaveAs.h"

#include "export/InvoiceFileChoice.h"
#include "export/SaveAsTargetBuilder.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/SystemErrorText.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Fetches one file into its target, under the ending its bytes call for; the name written is
// added to written, a failure is listed under the file's name, with the file writer's reason where
// the file arrived but could not be written.
void Download(SaveAsTargetBuilder& targets, const QString& target, const QString& serverName, QStringList& written,
              FailureReporter& failures)
{
    QString writeFailure;
    // The target was free when it was named; a file that took the name since is left as it is.
    if (theWebClient.DownloadImg(target, serverName, true, {}, OutputFile::AtTarget::KeepExisting, &writeFailure) != 0)
        failures.Add(QFileInfo(target).fileName(), writeFailure.isEmpty() ? QStringLiteral("下载失败") : writeFailure);
    else
        written << QFileInfo(targets.MatchEndingToContents(target)).fileName();
}

// One box: which files were written into which folder, then those that could not be fetched.
void ReportSave(const QString& folder, const QStringList& written, const FailureReporter& failures)
{
    if (written.isEmpty()) {
        failures.Show(QStringLiteral("%1 项未能导出:"));
        return;
    }
    QStringList lines{QStringLiteral("已将 %1 个文件保存到文件夹“%2”:").arg(written.size()).arg(QDir::toNativeSeparators(folder))};
    lines << written.mid(0, FailureReporter::kListedItems);
    if (written.size() > FailureReporter::kListedItems)
        lines << QStringLiteral("…");
    if (failures.Count() > 0)
        lines << QString() << failures.Text(QStringLiteral("%1 项未能导出:"));
    platform::ShowMessage(lines.join(QLatin1Char('\n')),
                          platform::MsgOk | (failures.Count() > 0 ? platform::MsgIconWarning : platform::MsgIconInformation));
}

// Why the folder refuses new files (a folder without write access, a read-only disk); empty
// when it takes them.
QString RefusalOf(const QString& folder)
{
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    return SystemErrorText(errno);
}

}  // namespace

InvoiceFilesSaveAs::Attachments InvoiceFilesSaveAs::ReimbursementAttachments(const QString& annexIds)
{
    Attachments list;
    list.code = theWebClient.SelAnnexReimb(annexIds, list.serverNames, list.fileNames, list.msg, 1);
    return list;
}

void InvoiceFilesSaveAs::Run(QWidget* window, const InvoiceInfo& invoice, const AttachmentLister& lister)
{
    const std::optional<InvoiceFileChoice> choice = InvoiceFileChoice::Ask(window, invoice);
    if (!choice) return;
    platform::FolderRequest request;
    request.caption = QStringLiteral("请选择需要另存为的目录：");
    const QString folder = platform::CurrentFilePicker().folder(request);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    // Nothing is fetched for a folder that takes no file.
    if (const QString refusal = RefusalOf(folder); !refusal.isEmpty()) {
        platform::ShowMessage(QStringLiteral("目录 %1 拒绝写入: %2").arg(QDir::toNativeSeparators(folder), refusal),
                              platform::MsgOk | platform::MsgIconError);
        return;
    }

    SaveAsTargetBuilder targets(folder);
    const QString invoiceTarget = targets.InvoiceTarget(invoice, platform::Now());
    const bool withVoucher = choice->TakesVoucher(invoice);
    const QString voucherTarget = withVoucher ? targets.VoucherTarget(invoiceTarget, invoice.voucherPath) : QString();
    const bool withAttachments = lister && !invoice.annexid.isEmpty();
    FailureReporter failures;
    QStringList written;

    if (window) window->setEnabled(false);
    const Attachments attachments = RunWithoutFreezing<Attachments>([&] {
        if (choice->invoice) Download(targets, invoiceTarget, SaveAsTargetBuilder::InvoiceServerName(invoice), written, failures);
        if (withVoucher) Download(targets, voucherTarget, invoice.voucherPath, written, failures);
        return withAttachments ? lister(invoice.annexid) : Attachments{};
    });
    if (attachments.code != 0)
        platform::ShowMessage(AnswerFailureText(attachments.code, attachments.msg), platform::MsgIconError);
    RunWithoutFreezing<bool>([&] {
        for (size_t i = 0; i < attachments.serverNames.size(); ++i) {
            if (!choice->TakesAttachment(i)) continue;
            const QString& serverName = attachments.serverNames[i];
            const QString fileName = i < attachments.fileNames.size() ? attachments.fileNames[i] : QString();
            // Each name is taken once the file before it is written, so two alike stay apart.
            Download(targets, targets.AttachmentTarget(invoiceTarget, int(i), serverName, fileName),
                     SaveAsTargetBuilder::OfdFilePart(serverName), written, failures);
        }
        return true;
    });
    if (window) window->setEnabled(true);
    ReportSave(folder, written, failures);
}
