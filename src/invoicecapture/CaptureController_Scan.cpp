// The scanner road: the scanner button and the scan worker.
#include "invoicecapture/CaptureController.h"

#include "foundation/WorkerFailure.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ScanFileExtension.h"
#include "foundation/UserInfo.h"
#include "imaging/CScanFileNamer.h"
#include "invoicecapture/ScannerDriverExceptionFilter.h"
#include "platform/MessageBox.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kBillPollAfterScanMs = 2000;

// The input time sent with a page: "2024-01-02 03:04:05.067".
QString InputTime(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // The year is padded with blanks and the other parts with zeros, so March becomes "03" and 67
    // ms becomes "067".
    return QString::asprintf("%4d-%.2d-%.2d %.2d:%.2d:%.2d%s%.3d", date.year(), date.month(), date.day(), clock.hour(),
                             clock.minute(), clock.second(), ".", clock.msec());
}

}  // namespace

// Runs on the GUI thread: it checks the scanner, gathers everything the scan needs into a ScanJob
// and hands that to a worker running ScanThreadProc. The worker's completion calls
// OnScanWorkerEnded, which takes back the running count and m_bScanning set here.
void CaptureController::OnBnClickedScanner()
{
    CParvaneSysAgentDoc* document = m_host.Document();
    if (!document)
        return;
    QString model;
    if (document->FindSupportedScanner(model) == 0) {
        // The next scan opens the session again and reports the scanner again.
        m_bTwainStarted = false;
        document->TwainScanEnd();
        platform::ShowMessage(QStringLiteral("扫描仪不在线，请正确连接扫描仪！"), platform::MsgIconError);
        return;
    }
    // One scan at a time: the flag stays set until OnScanWorkerEnded clears it, or the branch
    // below does when no thread could be started.
    if (m_bScanning)
        return;
    if (m_host.Family() == CaptureFamily::PurchasePage)
        m_host.RefreshList(ListRefreshStep::ClearFilterTexts | ListRefreshStep::ReloadFirstPage |
                           ListRefreshStep::SelectFirstFilters);

    // The settings are copied here, so a change to theConfig during the scan does not reach the
    // pages still to come.
    ScanJob job;
    job.target = CurrentUploadTarget();
    job.orgId = QString::number(theCurrentUser.orgId);
    job.model = model;
    job.settings = theConfig.m_ScanPara;
    job.twainStarted = m_bTwainStarted;
    job.extension = ScanFileExtension(theConfig.m_ScanPara.ImageFormat);
    job.keepFiles = theConfig.m_nIsSaveImage != 0;
    job.folder = theCommonTool.GetTempWorkPath();
    // The host has to note its present list before the worker can upload a page. The count goes up
    // before the launch, so that the completion finds its own worker counted.
    m_host.CaptureStarting();
    ++m_nRunningWorkers;
    m_bScanning = true;
    const int worker = LaunchWorker([this, document, job = std::move(job)](std::stop_token stop) -> std::function<void()> {
        // The worker calls this between its steps. The session flag and the host's timer belong to
        // the GUI thread, so the change is posted there instead of being made on the worker.
        const ScanReport report = [this, stop](ScanEvent event) {
            PostWhileRunning(stop, [this, event] {
                if (event == ScanEvent::ScannerReported)
                    m_bTwainStarted = true;
                else
                    m_host.SetTimer(CaptureHost::kPollTimer, ScanPollInterval());
            });
        };
        ScanOutcome outcome = CatchWorkerFailure(QStringLiteral("scan"), [&] { return ScanThreadProc(*document, job, report, stop); },
                                                 [](const QString&) {
                                                     // Whatever the failure was, it is told as a driver
                                                     // crash, and this new outcome carries no page
                                                     // numbers.
                                                     ScanOutcome failed;
                                                     failed.driverCrashed = true;
                                                     return failed;
                                                 });
        return [this, outcome = std::move(outcome)] { OnScanWorkerEnded(outcome); };
    });
    if (worker == 0) {
        // No thread for the scan (the user was told): nothing scans.
        m_bScanning = false;
        CountWorkerEnded();
    }
}

int CaptureController::ScanPollInterval() const
{
    return m_host.Family() == CaptureFamily::PurchasePage ? m_host.PollInterval() : kBillPollAfterScanMs;
}

// Worker side of the scan: opens or reuses the scanner session, applies the settings, then scans
// and uploads page by page. Driver calls go through ScannerDriverExceptionFilter, and the GUI is
// reached only through report.
CaptureController::ScanOutcome CaptureController::ScanThreadProc(CParvaneSysAgentDoc& document, const ScanJob& job,
                                                                 const ScanReport& report, std::stop_token stop)
{
    ScanOutcome outcome;
    // A new session also sends the scanner's model and serial number to the service. A session
    // already open only selects the source again.
    if (!job.twainStarted) {
        ScannerDriverExceptionFilter::Run([&] { return document.TwainScanStart(0); });
        ScannerDriverExceptionFilter::Run([&] { return document.SelectSource(0, job.model); });
        QString serial;
        ScannerDriverExceptionFilter::Run([&] { return document.GetSerialNumber(serial); });
        theWebClient.SaveScanInfo(job.orgId, job.model, serial);
        report(ScanEvent::ScannerReported);
    } else {
        ScannerDriverExceptionFilter::Run([&] { return document.SelectSource(0, job.model); });
    }
    ScannerDriverExceptionFilter::Run([&] { return document.SetScanParam(job.settings); });

    const bool bill = job.target.family == CaptureFamily::BillInvoiceList;
    // A stop request is seen only between pages: a page already begun is still scanned and
    // uploaded. A page that fails to scan ends the loop, while one that fails to upload is noted
    // and the next page follows.
    const auto scanPages = [&] {
        // The first page is always asked for; the next ones while the feeder reports paper.
        for (int page = 1; !stop.stop_requested(); ++page) {
            QDateTime requestedAt;
            const QString path = CScanFileNamer::NextPath(job.folder, job.extension, &requestedAt);
            if (ScannerDriverExceptionFilter::Run([&] { return document.TwainScanImage(path); }) != 0)
                break;
            const QString name = QFileInfo(path).fileName();
            QString msg;
            const int code = bill ? theWebClient.InputInvoiceReimb(path, name, job.target.uid, Scanner, job.target.bid,
                                                                   InputTime(requestedAt), &msg)
                                  : theWebClient.InputInvoicePur(path, name, job.target.uid, Scanner,
                                                                 InputTime(requestedAt), &msg);
            // Failed pages are gathered by number: if 2 and 4 fail, the text is "第2张,第4张," and
            // OnScanWorkerEnded adds the closing words. If page 1 fails, polling starts only when
            // the scan ends.
            if (code != 0)
                outcome.failureText += QStringLiteral("第%1张,").arg(page);
            else if (page == 1)
                report(ScanEvent::FirstPageUploaded);  // the list polls while further pages come
            if (!job.keepFiles)
                QFile::remove(path);
            if (ScannerDriverExceptionFilter::Run([&] { return document.IsHavePaper(); }) == 0)
                break;
        }
    };
    // On a bill an exception goes on to the CatchWorkerFailure call around this method. On the
    // purchase page it is caught here, and the outcome gathered so far is returned with
    // driverCrashed set.
    if (bill) {
        scanPages();
    } else {
        try {
            scanPages();
        } catch (...) {
            outcome.driverCrashed = true;
        }
    }
    return outcome;
}

// The two boxes exclude each other: after a crash the failed page numbers are not shown. The
// upload box comes while m_bScanning is still set, the crash box after the scan has been counted
// out.
void CaptureController::OnScanWorkerEnded(const ScanOutcome& outcome)
{
    if (!outcome.driverCrashed && !outcome.failureText.isEmpty())
        platform::ShowMessage(outcome.failureText + QStringLiteral("发票上传失败！"), platform::MsgIconError);
    m_host.SetTimer(CaptureHost::kPollTimer, ScanPollInterval());
    if (m_nRunningWorkers > 0)
        --m_nRunningWorkers;
    m_bScanning = false;
    if (outcome.driverCrashed)
        platform::ShowMessage(QStringLiteral("扫描仪驱动异常崩溃！"), platform::MsgIconError);
    emit workerEnded();
}
