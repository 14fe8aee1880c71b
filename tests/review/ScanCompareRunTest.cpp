// Scan runs of the scan-and-compare dialog with SANE's test device (its feeder gives ten pages a
// run) against the stand-in: uploads and batch numbers, files, the scanner report, the timers,
// refusals during a run, failed uploads and the recognised pages paired by the service and by hand.

#include "ScanCompareFixture.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/WorkerFailure.h"
#include "support/SaneTestBackend.h"
#include "support/Waits.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <set>

using namespace scantest;
using standin::ScriptedAnswer;

namespace {

constexpr const char* kUpload = "/agent/invoiceScan/inputInvoiceScan";
constexpr const char* kScanInfo = "/common/saveScanInfo";
// The expected upload, file and page counts all rest on this number, so it must agree with what
// the test device feeds in one run.
constexpr size_t kFeederPages = 10;

const QString kRefusal = QStringLiteral("正在进行扫描录入发票操作,禁止退出！");

// Runs real scans, so it depends on state outside the dialog: the SANE test setup, the global scan
// settings and the temporary work folder. Each test starts with these put back to known values.
class ScanCompareRun : public ScanCompareFixture
{
protected:
    static void SetUpTestSuite() { testsupport::UseSaneTestFolder(); }

    void SetUp() override
    {
        ScanCompareFixture::SetUp();
        testsupport::ConfigureSaneTestBackend(1);
        // Files left by an earlier run would be counted with the new ones when a test checks which
        // scans were kept.
        for (const QString& file : workFiles())
            QFile::remove(QDir(theCommonTool.GetTempWorkPath()).filePath(file));
        theConfig.m_ScanPara = ScanPara{};
        theConfig.m_nIsSaveImage = 0;
        server.context().model.write([](ModelData& data) { data.scans.recognitionPolls = 1; });
    }
    void TearDown() override
    {
        // theConfig is global and outlives the fixture, so the settings a test changed are put
        // back here.
        theConfig.m_nIsSaveImage = 0;
        theConfig.m_ScanPara = ScanPara{};
        ScanCompareFixture::TearDown();
    }

    static QStringList workFiles() { return QDir(theCommonTool.GetTempWorkPath()).entryList(QDir::Files, QDir::Name); }

    // Presses 扫描对比 and waits for the run's end.
    bool scanAndWait(CDlgExpenseManageScanCheck& dlg)
    {
        // The spy is in place before the click, so an end signalled at once is not missed.
        QSignalSpy ended(&dlg, &CDlgExpenseManageScanCheck::scanRunEnded);
        dlg.OnBnClickedScanCompare();
        // wait() reports only a signal that arrives while it waits; the count covers one that came
        // earlier. False means no run ended in time.
        return ended.wait(testsupport::kPatientMs) || ended.count() > 0;
    }
    std::vector<std::string> sentBatchNumbers() const
    {
        std::vector<std::string> numbers;
        // A request without a batch number adds an empty text, which keeps one entry per upload.
        // Two such uploads would then show up as duplicates.
        for (const auto& request : server.requestsFor(kUpload))
            numbers.push_back(request.text("batchNo").value_or(""));
        return numbers;
    }
    static std::vector<std::string> Texts(const std::vector<QString>& numbers)
    {
        std::vector<std::string> texts;
        for (const QString& number : numbers)
            texts.push_back(number.toStdString());
        return texts;
    }
};

TEST_F(ScanCompareRun, EveryPageIsUploadedWithABatchNumberOfItsOwnAndTheScannerIsReportedOnce)
{
    // Covers each format with the opposite keep setting: format 1 gives .tif files that stay,
    // format 7 gives .jpg files that are gone after the run.
    const struct {
        int imageFormat;
        int keepFiles;
        const char* extension;
    } cases[] = {{1, 1, ".tif"}, {7, 0, ".jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The server lives through both cases, so the requests of the first would otherwise be
        // counted in the second.
        server.clearRequests();
        theConfig.m_ScanPara.ImageFormat = c.imageFormat;
        theConfig.m_nIsSaveImage = c.keepFiles;
        CDlgExpenseManageScanCheck& dlg = open();
        ASSERT_TRUE(scanAndWait(dlg));
        EXPECT_FALSE(dlg.IsScanning());
        EXPECT_TRUE(dlg.IsScannerOpen());

        const auto uploads = server.requestsFor(kUpload);
        ASSERT_EQ(uploads.size(), kFeederPages);
        for (const auto& upload : uploads) {
            EXPECT_EQ(upload.text("bid").value_or(""), std::to_string(bid));
            EXPECT_EQ(upload.text("uid").value_or(""), std::to_string(theCurrentUser.uid));
            ASSERT_EQ(upload.files().size(), 1u);
            EXPECT_TRUE(QString::fromStdString(upload.files().front()->fileName).endsWith(QLatin1String(c.extension)));
        }
        const std::vector<std::string> numbers = sentBatchNumbers();
        EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), kFeederPages);
        // Compares order as well as content: the dialog keeps its batch numbers in the order the
        // pages were sent.
        EXPECT_EQ(Texts(dlg.BatchNumbers()), numbers);
        // Timer 1 at 2000 ms after the first upload, 1000 ms at the end.
        const auto starts = timerStarts();
        // With only two starts, the second and the last would be the same entry, and the two
        // periods below could not both hold.
        ASSERT_GE(starts.size(), 3u);
        EXPECT_EQ(starts[1], std::make_pair(1, 2000));
        EXPECT_EQ(starts.back(), std::make_pair(1, 1000));
        EXPECT_EQ(server.requestsFor(kScanInfo).size(), 1u);
        EXPECT_EQ(server.requestsFor(kScanInfo).front().text("scanModel").value_or(""), "frontend-tester");

        // The files stay only with IsSaveImage.
        const QStringList files = workFiles().filter(QLatin1String(c.extension));
        EXPECT_EQ(size_t(files.size()), c.keepFiles ? kFeederPages : 0u) << files.join(',').toStdString();

        // A second run of the same dialog selects the scanner again without reporting it, and
        // draws numbers no page of the bill carries yet.
        ASSERT_TRUE(scanAndWait(dlg));
        EXPECT_EQ(server.requestsFor(kScanInfo).size(), 1u);
        const std::vector<std::string> all = sentBatchNumbers();
        // The requests were not cleared between the two runs, so this list holds both, 10 + 10 =
        // 20. All twenty being distinct shows that the second run avoided the numbers of the
        // first.
        ASSERT_EQ(all.size(), 2 * kFeederPages);
        EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 2 * kFeederPages);
        // The dialog ends first, so nothing of it still works on the pages while they are removed.
        // The next case then finds the bill without pages and the folder without files.
        dialog.reset();
        const auto pages = pagesInModel();
        server.context().model.write([&](ModelData& data) {
            for (const auto& page : pages)
                data.scans.remove(page.scanId);
        });
        for (const QString& file : workFiles())
            QFile::remove(QDir(theCommonTool.GetTempWorkPath()).filePath(file));
    }
}

// Checks both sides of the lock: while a run is going every way out is refused, and once it has
// ended the same button accepts the dialog.
TEST_F(ScanCompareRun, DuringARunTheButtonStartsNothingAndTheDialogCannotBeLeft)
{
    // The first upload answers late, so the run is still going while the reviewer acts.
    server.queueAnswer(kUpload, ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(std::chrono::milliseconds(1500)));
    CDlgExpenseManageScanCheck& dlg = open();
    QSignalSpy ended(&dlg, &CDlgExpenseManageScanCheck::scanRunEnded);
    dlg.OnBnClickedScanCompare();
    ASSERT_TRUE(dlg.IsScanning());
    dlg.OnBnClickedScanCompare();
    // The second press is ignored silently, unlike the attempts to leave below, which each bring
    // up a message.
    EXPECT_TRUE(messages.texts().isEmpty());

    dlg.OnBnClickedMatch();
    EXPECT_TRUE(dlg.m_bConsistent);  // set all the same
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    // One refusal for each attempt: the match button, Escape, Return and closing the window.
    EXPECT_EQ(messages.texts(), QStringList(4, kRefusal));
    for (const auto& request : messages.requests())
        EXPECT_EQ(request.flags & platform::MsgIconMask, unsigned(platform::MsgIconError));

    ASSERT_TRUE(ended.wait(testsupport::kPatientMs) || ended.count() > 0);
    // Ten uploads and not twenty: the press during the run neither started nor queued another one.
    EXPECT_EQ(server.requestsFor(kUpload).size(), kFeederPages);
    dlg.OnBnClickedMatch();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

TEST_F(ScanCompareRun, WithoutAScannerTheButtonSaysSoAndStartsNothing)
{
    // Replaces the setup made in SetUp before the dialog looks for a device.
    testsupport::ConfigureSaneTestBackend(1, {}, false);
    CDlgExpenseManageScanCheck& dlg = open();
    dlg.OnBnClickedScanCompare();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("扫描仪不在线，请正确连接扫描仪！")});
    EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
    EXPECT_FALSE(dlg.IsScanning());
    EXPECT_FALSE(dlg.IsScannerOpen());
    EXPECT_TRUE(server.requestsFor(kUpload).empty());
}

TEST_F(ScanCompareRun, AFailedUploadIsSkippedNamedAfterTheRunAndNeverHoldsUpTheRefresh)
{
    server.queueAnswer(kUpload, ScriptedAnswer::PassThrough());
    server.queueAnswer(kUpload, ScriptedAnswer::Json(R"({"code":-1,"msg":"上传失败"})"));
    CDlgExpenseManageScanCheck& dlg = open();
    ASSERT_TRUE(scanAndWait(dlg));
    EXPECT_EQ(server.requestsFor(kUpload).size(), kFeederPages);
    // The number of the refused page is dropped, leaving 10 - 1 = 9, so the refresh does not wait
    // for a page that will never arrive.
    EXPECT_EQ(dlg.BatchNumbers().size(), kFeederPages - 1);
    ASSERT_EQ(messages.count(), 1);
    // The first line counts the failures and the next names the page by its place in the feeder,
    // counted from 1.
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("1张扫描件上传失败，请重新扫描！\n第2张: ")))
        << messages.texts().front().toStdString();
    EXPECT_EQ(messages.requests().front().flags & platform::MsgIconMask, unsigned(platform::MsgIconWarning));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(dlg.Scans().size(), kFeederPages - 1);
}

// A run whose work throws (memory run out) ends as a failed run that says why; the dialog takes
// the next run, which sends every page.
TEST_F(ScanCompareRun, ARunWhoseWorkThrowsIsReportedFailedAndTheNextRunSendsEveryPage)
{
    CDlgExpenseManageScanCheck& dlg = open();
    // Applies to one piece of work only, which is why the second run below goes through untouched.
    ThrowInNextWorkOf(QStringLiteral("scan comparison"));
    ASSERT_TRUE(scanAndWait(dlg));
    EXPECT_FALSE(dlg.IsScanning());
    ASSERT_EQ(messages.count(), 1);
    // The run as a whole counts as one failure. No page number follows the line break, because the
    // work broke off before any page was sent.
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("1张扫描件上传失败，请重新扫描！\n扫描")))
        << messages.texts().front().toStdString();
    EXPECT_TRUE(server.requestsFor(kUpload).empty());

    ASSERT_TRUE(scanAndWait(dlg));
    EXPECT_EQ(server.requestsFor(kUpload).size(), kFeederPages);
    // Still the one message of the failed run: a run that succeeds reports nothing.
    EXPECT_EQ(messages.count(), 1);
}

// The road of a reviewer: three invoices without pages, the feeder's ten pages of which the
// service recognises the first two as invoices and the rest as stray, the third paired by hand.
TEST_F(ScanCompareRun, ScannedPagesArePairedByTheServiceAndAStrayOneByHand)
{
    // The three share type and code and differ in number and amount. They are added before open(),
    // which copies the bill's invoices.
    const InvoiceSpec specs[] = {{1, "3300", "1", "10.00", "交通费", ""},
                                 {1, "3300", "2", "20.00", "交通费", ""},
                                 {1, "3300", "3", "30.00", "交通费", ""}};
    std::vector<int> invoices;
    for (const InvoiceSpec& spec : specs)
        invoices.push_back(addInvoice(spec));
    // One result for each page of the feeder: two that take the next invoice, then resize fills up
    // with eight strays.
    std::vector<standin::model::ScanResult> script(2, standin::model::ScanResult::NextInvoice);
    script.resize(kFeederPages, standin::model::ScanResult::Stray);
    server.context().model.write([&](ModelData& data) { data.scans.scriptResults(script); });

    CDlgExpenseManageScanCheck& dlg = open();
    ASSERT_TRUE(scanAndWait(dlg));
    ASSERT_TRUE(waitForQuiet());
    ASSERT_EQ(dlg.Scans().size(), kFeederPages);
    EXPECT_EQ(dlg.m_vecMatchedIds, (std::vector<int>{invoices[0], invoices[1]}));
    EXPECT_EQ(dlg.m_vecUnmatchedIds, std::vector<int>{invoices[2]});
    // Eight stray pages for 800.00 in all, so each counts 100.00.
    EXPECT_EQ(dlg.LabelText(1674), QStringLiteral("8张,800.00元"));
    EXPECT_TRUE(dlg.IsDecisionShown(false));

    // The first two pages were paired, so index 2 is the first stray.
    const int third = dlg.Scans()[2].scanId;
    // A drop carries the page's scan id as the first value and the target invoice's id as the
    // second. The source is flagged matched, as stray cards are, and the invoice's slot is not.
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DROP, 0, third, invoices[2], true, false));
    // The decision for a complete bill appears once each invoice has its page, even though seven
    // strays remain. It is waited for because the pairing need not be finished when Send returns.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dlg.IsDecisionShown(true); }));
    EXPECT_EQ(dlg.m_vecMatchedIds, invoices);
    EXPECT_TRUE(dlg.m_vecUnmatchedIds.empty());
    // One stray fewer than before: 8 - 1 = 7 pages and 800.00 - 100.00 = 700.00.
    EXPECT_EQ(dlg.LabelText(1674), QStringLiteral("7张,700.00元"));
}

}  // namespace
