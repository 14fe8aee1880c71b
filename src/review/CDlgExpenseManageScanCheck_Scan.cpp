// The scan-and-compare dialog's scan runs: the button, the worker that scans and uploads page
// after page, and the batch numbers of the uploads.
#include "review/CDlgExpenseManageScanCheck.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ScanFileExtension.h"
#include "foundation/UserInfo.h"
#include "foundation/WorkerFailure.h"
#include "imaging/CScanFileNamer.h"
#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QFile>
#include <algorithm>
#include <random>

std::vector<QString> CDlgExpenseManageScanCheck::GenerateBatchNumbers(int low, int high, int count,
                                                                      std::vector<QString> inUse)
{
    std::vector<int> free;
    for (int value = low; value <= high; ++value) {
        const QString text = QString::number(value);
        const bool used = std::any_of(inUse.begin(), inUse.end(), [&](const QString& number) {
            return number.compare(text, Qt::CaseInsensitive) == 0;
        });
        if (!used)
            free.push_back(value);
    }
    // Drawing among the free values only, so the draw ends even when nearly all are taken.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::vector<QString> drawn;
    while (int(drawn.size()) < count && !free.empty()) {
        std::uniform_int_distribution<size_t> pick(0, free.size() - 1);
        const size_t index = pick(generator);
        drawn.push_back(QString::number(free[index]));
        free[index] = free.back();
        free.pop_back();
    }
    return drawn;
}

void CDlgExpenseManageScanCheck::OnBnClickedScanCompare()
{
    // During a run the button does nothing: a failed probe would end the scanner connection under
    // the running worker.
    if (m_bScanning)
        return;
    QString model;
    if (m_document.FindSupportedScanner(model) == 0) {
        m_bScannerOpen = false;  // the next run opens the connection and reports the scanner again
        m_document.TwainScanEnd();
        platform::ShowMessage(QStringLiteral("扫描仪不在线，请正确连接扫描仪！"), platform::MsgIconError);
        return;
    }
    ScanJob job;
    job.model = model;
    job.scannerOpen = m_bScannerOpen;
    job.uid = theCurrentUser.uid;
    job.orgId = QString::number(theCurrentUser.orgId);
    job.bid = m_bill.bid;
    job.extension = ScanFileExtension(theConfig.m_ScanPara.ImageFormat);
    job.keepFiles = theConfig.m_nIsSaveImage != 0;
    job.batchNos = m_vecBatchNo;
    job.settings = theConfig.m_ScanPara;
    job.folder = theCommonTool.GetTempWorkPath();

    StopScanWorker();  // the previous run's thread has ended; join it
    m_bScanning = true;
    m_scanWorker = std::make_unique<std::jthread>([this, job = std::move(job)](std::stop_token stop) {
        // Nothing the run or its reports throw (memory run out) leaves the thread.
        try {
            // Each report reaches the dialog on its thread, unless the dialog stopped the run.
            const auto post = [this, stop](auto call) {
                platform::PostQueued(this, [stop, call = std::move(call)] {
                    if (!stop.stop_requested())
                        call();
                });
            };
            ScanOutcome outcome = CatchWorkerFailure(
                QStringLiteral("scan comparison"),
                [&] {
                    ScanReports reports;
                    reports.scannerOpened = [this, post] { post([this] { OnScannerOpened(); }); };
                    reports.pageUploaded = [this, post](const QString& batchNo, int pageIndex) {
                        post([this, batchNo, pageIndex] { OnPageUploaded(batchNo, pageIndex); });
                    };
                    const webservice::TransferStopScope lent(stop);
                    return ScanCompareThread(m_document, job, reports, stop);
                },
                [](const QString& why) {
                    // The run is reported as failed, with what failed it.
                    ScanOutcome failed;
                    failed.failedPages.emplace_back(QStringLiteral("扫描"), why.isEmpty() ? QStringLiteral("失败") : why);
                    return failed;
                });
            ReportCaught(QStringLiteral("scan comparison's report"),
                         [&] { post([this, outcome = std::move(outcome)] { OnScanRunEnded(outcome); }); });
        } catch (...) {
            LogWorkerFailure(QStringLiteral("scan comparison's thread"));
        }
    });
}

CDlgExpenseManageScanCheck::ScanOutcome CDlgExpenseManageScanCheck::ScanCompareThread(CParvaneSysAgentDoc& document,
                                                                                      ScanJob job,
                                                                                      const ScanReports& reports,
                                                                                      std::stop_token stop)
{
    // The results of opening, selecting and reporting the scanner are not looked at: a scanner
    // that cannot scan shows as a run without pages.
    if (job.scannerOpen) {
        document.SelectSource(0, job.model);
    } else {
        document.TwainScanStart(0);
        document.SelectSource(0, job.model);
        QString serial;
        document.GetSerialNumber(serial);
        theWebClient.SaveScanInfo(job.orgId, job.model, serial);
        reports.scannerOpened();
    }
    document.SetScanParam(job.settings);

    ScanOutcome outcome;
    bool havePaper = true;
    for (int pageIndex = 0; havePaper && !stop.stop_requested(); ++pageIndex) {
        const std::vector<QString> drawn = GenerateBatchNumbers(kBatchLow, kBatchHigh, 1, job.batchNos);
        if (drawn.empty())
            break;  // every batch number is in use
        const QString path = CScanFileNamer::NextPath(job.folder, job.extension);
        if (document.TwainScanImage(path) != 0)
            break;  // no more paper, or the scanner failed: the run ends without a word
        const QString& batchNo = drawn.front();
        job.batchNos.push_back(batchNo);
        const int code = theWebClient.InputInvoiceScan(path, job.uid, job.bid, batchNo, QString());
        if (code == 0)
            reports.pageUploaded(batchNo, pageIndex);
        else  // skipped: its batch number is not recorded, so it never holds up the refresh
            outcome.failedPages.emplace_back(QStringLiteral("第%1张").arg(pageIndex + 1),
                                             AnswerFailureText(code, QString()));
        if (!job.keepFiles)
            QFile::remove(path);
        havePaper = !stop.stop_requested() && document.IsHavePaper() != 0;
    }
    return outcome;
}

void CDlgExpenseManageScanCheck::OnScannerOpened()
{
    m_bScannerOpen = true;
}

void CDlgExpenseManageScanCheck::OnPageUploaded(const QString& batchNo, int pageIndex)
{
    m_vecBatchNo.push_back(batchNo);
    if (pageIndex == 0)
        SetTimer(kRefreshTimer, kFirstUploadPeriodMs);
}

void CDlgExpenseManageScanCheck::OnScanRunEnded(const ScanOutcome& outcome)
{
    StopScanWorker();  // it posted this as its last step
    SetTimer(kRefreshTimer, kRunEndPeriodMs);
    m_bScanning = false;
    FailureReporter failures;
    for (const auto& [page, reason] : outcome.failedPages)
        failures.Add(page, reason);
    failures.Show(QStringLiteral("%1张扫描件上传失败，请重新扫描！"));
    emit scanRunEnded();
}

void CDlgExpenseManageScanCheck::StopScanWorker()
{
    if (!m_scanWorker)
        return;
    m_scanWorker->request_stop();
    if (m_scanWorker->joinable())
        m_scanWorker->join();
    m_scanWorker.reset();
}
