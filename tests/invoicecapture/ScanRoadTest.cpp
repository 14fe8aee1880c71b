// The scanner road with SANE's test device (its feeder gives ten pages a run) against the demo
// stand-in: what each page sends, what becomes of its file, the scanner report, the summary and
// the order in which the flags come back.

#include "CaptureFixture.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/WorkerFailure.h"
#include "platform/Clock.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "support/SaneTestBackend.h"

#include <QDir>
#include <QFile>

using capturetest::CaptureFixture;
using standin::ScriptedAnswer;

namespace {

constexpr const char* kBillUpload = "/agent/bill/invoice/inputInvoiceReimb";
constexpr const char* kPurchaseUpload = "/invoicepur/inputInvoicePur";
constexpr const char* kScanInfo = "/common/saveScanInfo";
constexpr int kFeederPages = 10;

using Timers = std::vector<std::pair<int, int>>;

class ScanRoad : public CaptureFixture {
protected:
    static void SetUpTestSuite() { testsupport::UseSaneTestFolder(); }

    void SetUp() override
    {
        CaptureFixture::SetUp();
        // The work folder belongs to the process: an earlier test of the same run may have left
        // files in it.
        for (const QString& file : workFiles())
            QFile::remove(QDir(theCommonTool.GetTempWorkPath()).filePath(file));
        testsupport::ConfigureSaneTestBackend(1);
        theConfig.m_ScanPara = ScanPara{};
        theConfig.m_nIsSaveImage = 1;
    }
    void TearDown() override
    {
        controller.reset();  // its workers end before the document goes
        document.reset();
        theConfig.m_nIsSaveImage = 0;
        CaptureFixture::TearDown();
    }

    CaptureController& scanHost(CaptureFamily family)
    {
        CaptureController& capture = useHost(family);
        if (!document)
            document = std::make_unique<CParvaneSysAgentDoc>(services);
        host->document = document.get();
        return capture;
    }
    // A fresh document reads SANE's configuration again (the session ends with the last scanner).
    void replaceDocument()
    {
        host->document = nullptr;
        document.reset();
        document = std::make_unique<CParvaneSysAgentDoc>(services);
        host->document = document.get();
    }

    static QStringList workFiles()
    {
        return QDir(theCommonTool.GetTempWorkPath()).entryList(QDir::Files, QDir::Name);
    }

    FakeShellServices services;
    std::unique_ptr<CParvaneSysAgentDoc> document;
    // The time of the page taken pageOffset milliseconds after the clock's start, in the format.
    QString stamp(int pageOffset, const QString& format) const { return start.addMSecs(pageOffset).toString(format); }
    // Its file name: the milliseconds take at least two digits.
    QString pageName(int pageOffset, const QString& extension) const
    {
        const QDateTime time = start.addMSecs(pageOffset);
        return time.toString(QStringLiteral("yyyyMMddHHmmss"))
            + QStringLiteral("%1").arg(time.time().msec(), 2, 10, QLatin1Char('0')) + extension;
    }

    const QDateTime start{QDate(2024, 2, 1), QTime(3, 4, 5, 67)};
    const platform::TestClock clock{start};
};

TEST_F(ScanRoad, EveryPageOfTheFeederIsUploadedUnderTheClocksName)
{
    scanHost(CaptureFamily::BillInvoiceList);
    controller->OnBnClickedScanner();
    EXPECT_TRUE(controller->m_bScanning);
    EXPECT_EQ(controller->m_nRunningWorkers, 1);
    controller->OnBnClickedScanner();  // a second click while the scan runs does nothing
    EXPECT_EQ(controller->m_nRunningWorkers, 1);
    ASSERT_TRUE(waitForWorkers());

    const auto requests = server.requestsFor(kBillUpload);
    ASSERT_EQ(requests.size(), size_t(kFeederPages));
    QStringList expectedFiles;
    for (int page = 0; page < kFeederPages; ++page) {
        // One millisecond apart: the clock stands still, the names never repeat.
        const QString name = pageName(page, QStringLiteral(".jpg"));
        expectedFiles << name;
        SCOPED_TRACE(page);
        EXPECT_EQ(requests[page].text("origFileName").value_or(""), name.toStdString());
        EXPECT_EQ(requests[page].text("inputTime").value_or(""),
                  stamp(page, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString());
        EXPECT_EQ(requests[page].text("collectionType").value_or(""), "1");
        EXPECT_EQ(requests[page].text("bid").value_or(""), std::to_string(*host->bill));
    }
    EXPECT_EQ(added().size(), size_t(kFeederPages));
    EXPECT_EQ(workFiles(), expectedFiles) << "IsSaveImage 1 keeps the pages";

    ASSERT_EQ(server.requestsFor(kScanInfo).size(), 1u);
    EXPECT_EQ(sent(kScanInfo, "orgId"), std::vector<std::string>{std::to_string(theCurrentUser.orgId)});
    EXPECT_EQ(sent(kScanInfo, "scanModel"), std::vector<std::string>{"frontend-tester"});
    EXPECT_EQ(sent(kScanInfo, "scanSerial"), std::vector<std::string>{"test:0"});
    // After the first page, so the list polls while the others come, and at the end.
    EXPECT_EQ(host->timers, (Timers{{CaptureHost::kPollTimer, 2000}, {CaptureHost::kPollTimer, 2000}}));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(controller->m_bScanning);
    EXPECT_TRUE(controller->m_bTwainStarted);

    // The next run of the same session reports nothing; TIF pages, deleted after their upload.
    theConfig.m_nIsSaveImage = 0;
    theConfig.m_ScanPara.ImageFormat = 1;
    server.clearRequests();
    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());
    const auto second = server.requestsFor(kBillUpload);
    ASSERT_EQ(second.size(), size_t(kFeederPages));
    EXPECT_EQ(second.front().text("origFileName").value_or(""),
              pageName(kFeederPages, QStringLiteral(".tif")).toStdString());
    EXPECT_TRUE(server.requestsFor(kScanInfo).empty());
    EXPECT_EQ(workFiles(), expectedFiles) << "IsSaveImage 0 deletes each page after its upload";
}

TEST_F(ScanRoad, ThePurchasePageNamesTheFailedPageOnceTheScanEnded)
{
    scanHost(CaptureFamily::PurchasePage);
    theConfig.m_nIsSaveImage = 0;
    server.queueAnswer(kPurchaseUpload, ScriptedAnswer::PassThrough());
    server.queueAnswer(kPurchaseUpload, ScriptedAnswer::Json(R"({"code":-1,"msg":"识别失败"})"));
    struct Box {
        QString text;
        bool scanning;
        int running;
    };
    std::vector<Box> boxes;
    const platform::MessagePresenter previous = platform::SetMessagePresenter([&](const platform::MessageRequest& request) {
        boxes.push_back({request.text, controller->m_bScanning, controller->m_nRunningWorkers});
        return int(platform::AnswerOk);
    });
    controller->OnBnClickedScanner();
    const auto cleared = ListRefreshStep::ClearFilterTexts | ListRefreshStep::ReloadFirstPage |
                         ListRefreshStep::SelectFirstFilters;
    EXPECT_EQ(host->refreshes, std::vector<ListRefreshSteps>{cleared});
    ASSERT_TRUE(waitForWorkers());
    platform::SetMessagePresenter(previous);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("第2张,发票上传失败！"));
    EXPECT_TRUE(boxes[0].scanning) << "the flag and the count change after the summary closed";
    EXPECT_EQ(boxes[0].running, 1);
    EXPECT_FALSE(controller->m_bScanning);

    EXPECT_EQ(server.requestsFor(kPurchaseUpload).size(), size_t(kFeederPages));
    EXPECT_TRUE(server.requestsFor(kBillUpload).empty());
    const auto invoices = added();
    EXPECT_EQ(invoices.size(), size_t(kFeederPages - 1));
    for (const auto& invoice : invoices) {
        EXPECT_TRUE(invoice.purchase);
        EXPECT_EQ(invoice.collectionType, 1);
    }
    EXPECT_EQ(host->timers, (Timers{{CaptureHost::kPollTimer, 5000}, {CaptureHost::kPollTimer, 5000}}));
    EXPECT_TRUE(workFiles().isEmpty()) << "a failed page's file goes as well";
}

TEST_F(ScanRoad, AFailingFirstPageEndsTheScanQuietly)
{
    testsupport::ConfigureSaneTestBackend(1, QStringLiteral("read-status-code \"SANE_STATUS_NO_DOCS\""));
    scanHost(CaptureFamily::BillInvoiceList);
    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());

    EXPECT_TRUE(server.requestsFor(kBillUpload).empty());
    EXPECT_EQ(server.requestsFor(kScanInfo).size(), 1u);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(host->timers, (Timers{{CaptureHost::kPollTimer, 2000}}));
    EXPECT_FALSE(controller->m_bScanning);
    EXPECT_TRUE(workFiles().isEmpty());

    controller->OnBnClickedScanner();  // the button works again
    EXPECT_TRUE(controller->m_bScanning);
    ASSERT_TRUE(waitForWorkers());
}

// A scan whose work throws (memory run out, the driver's own) says the driver failed, as a
// crashed driver does; the button works again and the next scan sends every page.
TEST_F(ScanRoad, AScanWhoseWorkThrowsSaysTheDriverFailedAndTheNextScanRuns)
{
    scanHost(CaptureFamily::BillInvoiceList);
    ThrowInNextWorkOf(QStringLiteral("scan"));
    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("扫描仪驱动异常崩溃！")});
    EXPECT_FALSE(controller->m_bScanning);
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_TRUE(server.requestsFor(kBillUpload).empty());

    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(server.requestsFor(kBillUpload).size(), size_t(kFeederPages));
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(ScanRoad, AFailedProbeSaysSoAndTheNextScanReportsTheScannerAgain)
{
    scanHost(CaptureFamily::BillInvoiceList);
    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());
    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(server.requestsFor(kScanInfo).size(), 1u);

    testsupport::ConfigureSaneTestBackend(1, {}, false);
    replaceDocument();
    controller->OnBnClickedScanner();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")});
    EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
    EXPECT_FALSE(controller->m_bTwainStarted);
    EXPECT_FALSE(controller->m_bScanning);
    EXPECT_EQ(controller->m_nRunningWorkers, 0);

    testsupport::ConfigureSaneTestBackend(1);
    replaceDocument();
    server.clearRequests();
    controller->OnBnClickedScanner();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(server.requestsFor(kScanInfo).size(), 1u);
    EXPECT_EQ(server.requestsFor(kBillUpload).size(), size_t(kFeederPages));
}

}  // namespace
