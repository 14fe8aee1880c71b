// The image road: the image button, the worker that prepares the chosen files and the upload
// batches it hands them to.
#include "invoicecapture/CaptureController.h"

#include "foundation/WorkerFailure.h"

#include "foundation/CCommonTool.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageChild.h"
#include "invoicecapture/PickedFilesPreparer.h"
#include "invoicecapture/PickedFilesProgress.h"
#include "platform/BoundedThread.h"
#include "platform/FilePicker.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "uikit/CDlgProgress.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kProgressCloseCheckMs = 1200;
constexpr int kPollAfterImportMs = 2000;

// A file's name as the failure box names it: with the reason it was not taken, when known.
QString NamedWithReason(const QString& name, const QString& reason)
{
    return reason.isEmpty() ? name : name + QStringLiteral("（") + reason + QStringLiteral("）");
}

}  // namespace

QString CaptureController::ImageFileFilter()
{
    return QStringLiteral("所有支持格式(*.jpg,*.jpeg,*.tif,*.bmp,*.png,*.pdf,*.ofd) (*.jpg *.jpeg *.tif *.bmp *.png *.pdf *.ofd);;"
                          "JPG格式(*.jpg,*.jpeg) (*.jpg *.jpeg);;TIF格式(*.tif) (*.tif);;BMP格式(*.bmp) (*.bmp);;"
                          "PNG格式(*.png) (*.png);;PDF格式(*.pdf) (*.pdf);;OFD格式(*.ofd) (*.ofd)");
}

void CaptureController::OnBnClickedImageFiles()
{
    CParvaneSysAgentDoc* document = m_host.Document();
    if (!document)
        return;
    const CaptureFamily family = m_host.Family();
    const bool bill = family == CaptureFamily::BillInvoiceList;
    // The new invoices are to show in an unfiltered list.
    m_host.RefreshList(bill ? ListRefreshSteps(ListRefreshStep::ResetCheckFilter)
                            : ListRefreshStep::ClearFilterTexts | ListRefreshStep::SelectFirstFilters);

    // Reading the list again waits in a nested loop, and so does the file dialog: the host may
    // have started to close meanwhile.
    if (m_host.IsClosing())
        return;
    platform::OpenFileRequest request;
    request.filter = ImageFileFilter();
    request.multiple = true;
    const QStringList files = platform::CurrentFilePicker().openFiles(request);
    if (files.isEmpty() || m_host.IsClosing())
        return;

    CDlgProgress& progress = m_host.ProgressDialog();
    progress.SetRange(0, int(files.size()) * PickedFilesProgress::kStepsPerFile);
    progress.SetPos(0);
    // The bill's dialog stays open until every upload batch ended (timer 4); the purchase page's
    // closes once the files are prepared.
    progress.SetKeepOpen(bill);
    progress.SetTitleText(QStringLiteral("发票图片导入:"));
    // Reading a document may take its page helper's whole budget: the user may stop it.
    progress.ShowProgress(true);
    const QString folder = theCommonTool.GetTempWorkPath();
    const int worker = LaunchWorker([this, files, folder, family, &progress](std::stop_token stop) -> std::function<void()> {
        PreparedFiles prepared = CatchWorkerFailure(
            QStringLiteral("image import"), [&] { return ImageImportThreadProc(files, folder, family, progress, stop); },
            [&](const QString& why) {
                // None of the files is uploaded: each is named as not prepared, with the reason
                // when the memory ran out, and the progress is through with them, or its dialog
                // would wait for them for ever.
                platform::BoundedThread::WhileWaitedFor([&] { progress.SetPos(int(files.size()) * PickedFilesProgress::kStepsPerFile); });
                PreparedFiles failed;
                const QString reason = why == OutOfMemoryText() ? why : QString();
                for (const QString& file : files)
                    failed.unprepared.push_back(NamedWithReason(QFileInfo(file).fileName(), reason));
                return failed;
            });
        // A worker given up on (its host closed while it was held) tells no progress any more.
        platform::BoundedThread::WhileWaitedFor([&] { progress.ShowProgress(false); });
        if (stop.stop_requested())
            return {};
        // The copies go with the completion when the workers are cancelled before it runs.
        auto shared = std::make_shared<PreparedFiles>(std::move(prepared));
        return [this, stop, shared] {
            if (!stop.stop_requested())
                StartImageBatches(std::move(*shared));
        };
    });
    if (worker == 0) {
        // No thread to prepare the files (the user was told).
        progress.ShowProgress(false);
        return;
    }
    // Rejected: the user cancelled (or the host is closing, which cancelled the workers already).
    m_imageProgressShown = true;
    const int ended = progress.exec();
    m_imageProgressShown = false;
    if (ended == QDialog::Rejected)
        StopWorker(worker);
    WaitForWorker(worker);
}

CaptureController::PreparedFiles CaptureController::ImageImportThreadProc(const QStringList& files,
                                                                          const QString& folder, CaptureFamily family,
                                                                          CDlgProgress& progress, std::stop_token stop)
{
    PreparedFiles prepared;
    // One page helper reads every document of the batch: a helper's start costs more than
    // checking an invoice's page.
    PdfPageChild documentCheck;
    const PickedFilesProgress told(int(files.size()), [&progress](int position, const QString& words) {
        platform::BoundedThread::WhileWaitedFor([&] {
            progress.SetPos(position);
            progress.SetDetailText(words);
        });
    });
    PickedFilesPreparer::Prepare(files, folder, documentCheck, told, stop,
                                 [&prepared](const QString&, const QString& name, const QString& copy, const QString& reason) {
                                     if (copy.isEmpty()) {
                                         prepared.unprepared.push_back(NamedWithReason(name, reason));
                                     } else {
                                         prepared.copies.Add(copy);
                                         prepared.names.push_back(name);
                                     }
                                 });
    if (stop.stop_requested())
        return {};  // its copies go with it
    if (family == CaptureFamily::BillInvoiceList) {
        platform::BoundedThread::WhileWaitedFor([&] {
            progress.SetTitleText(QStringLiteral("发票上传中···"));
            progress.SetDetailText(QString());
        });
    }
    return prepared;
}

void CaptureController::StartImageBatches(PreparedFiles prepared)
{
    const bool bill = m_host.Family() == CaptureFamily::BillInvoiceList;
    // The upload workers remove each copy once sent, and the ones they did not send when stopped.
    const std::vector<QString> paths = prepared.copies.HandOver();
    const size_t count = paths.size();
    // The bill's list uploads in two batches side by side, the purchase page in one.
    const size_t batchSize = bill ? (count + 1) / 2 : count;
    if (count == 0)
        ShowUploadFailures(prepared.unprepared, m_nRunningWorkers == 0);
    for (size_t first = 0; first < count; first += batchSize) {
        const size_t end = std::min(count, first + batchSize);
        ThreadData batch;
        batch.nCollectionType = ImageFiles;
        batch.vecPaths.assign(paths.begin() + first, paths.begin() + end);
        batch.vecFileName.assign(prepared.names.begin() + first, prepared.names.begin() + end);
        // The files that never got a copy are named in the last batch's box.
        StartUploadBatch(std::move(batch), end == count ? prepared.unprepared : std::vector<QString>{});
    }
    if (bill)
        m_host.SetTimer(CaptureHost::kProgressTimer, kProgressCloseCheckMs);
    m_host.SetTimer(CaptureHost::kPollTimer, kPollAfterImportMs);
}

bool CaptureController::OnProgressTimer()
{
    if (m_nRunningWorkers > 0)
        return false;
    m_host.ProgressDialog().SetKeepOpen(false);
    return true;
}
