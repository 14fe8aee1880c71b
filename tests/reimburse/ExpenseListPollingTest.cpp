// A bill's invoice list while the service checks and binds its invoices, the preview of the
// selected invoice and the capture host around the list.
#include "ExpenseListFixture.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "invoicecapture/CaptureController.h"
#include "platform/Clock.h"
#include "support/DrawnFace.h"
#include "support/FetchesEnded.h"
#include "support/HaruPdfBytes.h"
#include "support/JpegBytes.h"
#include "support/ShownPixels.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "webservice/InvoiceSortRules.h"
#include "webservice/TransferLimits.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace reimbtest;
using standin::ScriptedAnswer;

namespace {

const std::string kReim = "/agent/bill/invoice/getReim";
const std::string kBind = "/agent/bill/invoice/autobind";

std::string BindAnswer(int code)
{
    return code == 0 ? R"({"code":0,"msg":"成功","data":"1"})" : R"({"code":1,"msg":"没有待关联的发票"})";
}

class ExpenseListPolling : public ExpenseListTest
{
protected:
    // Starts the upload of a small picture file of that name into the bill, as the image road does.
    void uploadPicture(const QString& name)
    {
        const QString file = theCommonTool.GetTempWorkPath() + name;
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(testsupport::JpegBytes(20, 20)));
        }
        ThreadData batch;
        batch.nCollectionType = CaptureController::ImageFiles;
        batch.vecPaths = {file};
        batch.vecFileName = {name};
        view->Capture().StartUploadWorker(batch);
    }
};

TEST_F(ExpenseListPolling, ReadingGoesOnWhileInCheckOrWhileTheCountMovesThenBindingAsksUntilNonZero)
{
    answerReim({Listed(1, 2), Listed(2, 4)});
    showBill();
    // The ticks' reads, in order; afterwards the bill stays as the last one.
    queueReim({Listed(1, 2), Listed(2, 4)});                // still in check
    queueReim({Listed(1, 2), Listed(2, 2), Listed(3, 2)});  // checked, but one more invoice
    answerReim({Listed(1, 2), Listed(2, 2), Listed(3, 2)});  // quiet: binding starts
    for (int code : {0, 0, 1}) server.queueAnswer(kBind, ScriptedAnswer::Json(BindAnswer(code)));
    server.clearRequests();

    view->SetTimer(CViewExpenseList::kReadTimer, 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->IsBinding(); }));
    EXPECT_FALSE(view->IsReading());
    EXPECT_EQ(view->BindInterval(), 500);
    EXPECT_EQ(requests(kReim), 3u);
    EXPECT_EQ(requests(kBind), 0u);
    EXPECT_EQ(list().GetItemCount(), 3);
    EXPECT_EQ(cell(1, "审核状态"), QStringLiteral("审核成功"));
    EXPECT_EQ(form->Bill().invoices.size(), 3u);

    // Two answers 0 bring the next ask 100 ms later each; the 1 ends the polling.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->BindInterval() == 100; }));
    EXPECT_GE(requests(kBind), 1u);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !view->IsBinding(); }));
    EXPECT_EQ(requests(kBind), 3u);
    EXPECT_EQ(server.requestsFor(kBind).back().text("bid").value_or(""), "7");
    QTest::qWait(300);  // time is the subject: three ask intervals of 100 ms pass and nothing more is asked
    EXPECT_EQ(requests(kBind), 3u);
    EXPECT_FALSE(view->IsReading());
}

TEST_F(ExpenseListPolling, BindingAsksNothingWhileAnInvoiceIsInCheck)
{
    answerReim({Listed(1, 4)});
    showBill();
    view->SetTimer(CViewExpenseList::kReadTimer, 100000);  // only timer 2 ticks here
    view->SetTimer(CViewExpenseList::kBindTimer, 20);
    server.clearRequests();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kReim) >= 3; }));
    EXPECT_EQ(requests(kBind), 0u);
    EXPECT_TRUE(view->IsBinding());
    EXPECT_EQ(view->BindInterval(), 20);
}

TEST_F(ExpenseListPolling, BindingThatKeepsAnsweringZeroEndsAfterThirtySecondsOnTheProgramClock)
{
    platform::TestClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    answerReim({Listed(1, 2)});
    showBill();
    server.setAnswer(kBind, ScriptedAnswer::Json(BindAnswer(0)));
    view->SetTimer(CViewExpenseList::kReadTimer, 100000);
    view->SetTimer(CViewExpenseList::kBindTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kBind) >= 3; }));
    EXPECT_TRUE(view->IsBinding());
    clock.advanceMSecs(29000);
    const size_t before = requests(kBind);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kBind) >= before + 2; }));
    EXPECT_TRUE(view->IsBinding());
    clock.advanceMSecs(1000);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !view->IsBinding(); }));
    const size_t last = requests(kBind);
    QTest::qWait(300);  // time is the subject: thirty ask intervals pass and nothing more is asked
    EXPECT_EQ(requests(kBind), last);
}

TEST_F(ExpenseListPolling, ATickRewritesOnlyChangedRowsAndKeepsSelectionChecksAndFailuresKeepTheRows)
{
    answerReim({Listed(1, 2), Listed(2, 4), Listed(3, 2), Listed(4, 2)});
    showBill();
    list().SetCheck(2, true);
    list().SetSelectedItem(2);
    // Marks of our own in the cells show which rows were written again.
    for (int row = 0; row < 4; ++row) list().SetItemText(row, column(QStringLiteral("事由")), QStringLiteral("mark"));

    // Invoice 2 checked, invoice 4 gone: only row 1 is written again, row 3 goes.
    answerReim({Listed(1, 2), Listed(2, 1), Listed(3, 2)});
    view->SetTimer(CViewExpenseList::kReadTimer, 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list().GetItemCount() == 3; }));
    EXPECT_EQ(cell(0, "事由"), QStringLiteral("mark"));
    EXPECT_EQ(cell(1, "事由"), QStringLiteral("事由2"));
    EXPECT_EQ(cell(2, "事由"), QStringLiteral("mark"));
    EXPECT_EQ(colour(1, "事由"), QColor(255, 0, 0));
    EXPECT_TRUE(list().GetCheck(2));
    EXPECT_EQ(list().GetSelectedItem(), 2);

    // A refused read: rows and vectors stay, the reason in red, the polling ends.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->IsBinding(); }));
    QSignalSpy status(view.get(), &CViewExpenseList::statusTextShown);
    server.setAnswer(kReim, ScriptedAnswer::Json(R"({"code":-2,"msg":"服务繁忙"})"));
    view->SetTimer(CViewExpenseList::kReadTimer, 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !view->IsReading(); }));
    EXPECT_FALSE(view->IsBinding());
    EXPECT_EQ(list().GetItemCount(), 3);
    EXPECT_EQ(view->Bill().invoices.size(), 3u);
    EXPECT_EQ(view->m_vecAllInvoices.size(), 3u);
    ASSERT_GE(status.size(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("发票列表未能读取：服务繁忙 仍显示此前读取的内容。"));
    EXPECT_EQ(status.at(0).at(1).value<QColor>(), QColor(255, 0, 0));
}

TEST_F(ExpenseListPolling, AnAttachmentRecordMovedUpByATickShowsNoNumberOfTheInvoiceBeforeIt)
{
    answerReim({Listed(1, 2), Listed(2, 2), Listed(3, 2), Listed(9, 2, 101)});
    showBill();
    ASSERT_EQ(cell(2, "序号"), QStringLiteral("3"));

    // Invoice 2 deleted by another program: invoice 3 and the attachment move up a row each.
    answerReim({Listed(1, 2), Listed(3, 2), Listed(9, 2, 101)});
    view->SetTimer(CViewExpenseList::kReadTimer, 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list().GetItemCount() == 3; }));
    EXPECT_EQ(cell(1, "序号"), QStringLiteral("2"));
    EXPECT_EQ(cell(2, "事由"), QStringLiteral("事由9"));
    for (const char* empty : {"序号", "审核状态", "费用类型", "金额", "实报金额"})
        EXPECT_EQ(cell(2, empty), QString()) << empty;

    // On screen too: the attachment's number cell holds no ink, where the invoice's above it does.
    const int indexColumn = column(QStringLiteral("序号"));
    const auto inkIn = [&](int row) {
        const QRect cellRect = list().GetSubItemRect(row, indexColumn).adjusted(3, 3, -3, -3);
        const QImage shown = testsupport::ShownPixels(*list().viewport());
        for (int y = cellRect.top(); y <= cellRect.bottom(); ++y)
            for (int x = cellRect.left(); x <= cellRect.right(); ++x)
                if (qGray(shown.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !inkIn(2); }));
    EXPECT_TRUE(inkIn(1));
}

TEST_F(ExpenseListPolling, ASlowServiceNeverBlocksTheWindowAndAnOlderAnswerGivesWayToAFreshRead)
{
    answerReim({Listed(1, 4)});
    showBill();
    server.queueAnswer(kReim, ScriptedAnswer::Json(ReimAnswer({Listed(1, 4), Listed(8, 4)})).after(std::chrono::milliseconds(6000)));
    answerReim({Listed(1, 2), Listed(2, 2)});
    server.clearRequests();
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.requestCount() >= 1; }));

    // The window goes on with its own ticks while the request waits: a window blocked by the
    // request would see one late tick where its own time asks for dozens, and one gap as long
    // as the answer's delay. Both are judged against the time this wait really took, so a busy
    // machine that runs everything slower does not fail it.
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer elapsed;
    qint64 lastTick = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, elapsed.elapsed() - lastTick);
        lastTick = elapsed.elapsed();
    });
    beat.start(20);
    elapsed.start();
    QTest::qWait(1000);  // time is the subject: the window's own ticks while the slow answer (6 s) waits
    const qint64 took = elapsed.elapsed();
    EXPECT_GE(ticks, took / 20 / 4) << "ticks in " << took << " ms";
    EXPECT_LT(longestGap, 3000) << "the window stood still; the answer waits 6000 ms";

    // A read made meanwhile on the GUI thread: the slow answer is dropped when it comes.
    view->OnStateFilterChange();
    EXPECT_EQ(list().GetItemCount(), 2);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kReim) >= 3; }));  // the slow answer came; reading goes on
    EXPECT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(view->Bill().invoices.size(), 2u);
}

// A fee type whose one rule takes the invoices of that type.
FeeTypeInfo FeeTypeTaking(const char* name, const char* invoiceType)
{
    FeeTypeInfo feeType;
    feeType.name = QString::fromUtf8(name);
    feeType.rules = {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"), {QString::fromUtf8(invoiceType)}}};
    return feeType;
}

std::vector<int> InvoiceIds(const std::vector<InvoiceInfo>& invoices)
{
    std::vector<int> ids;
    for (const InvoiceInfo& invoice : invoices) ids.push_back(invoice.invId);
    return ids;
}

// A read sorted by 费用类型 files an invoice without a fee type of its own by the fee-type rules
// as they stood when the tick sent it: a settings set read on the GUI thread while the request
// is out orders the next tick, never the running one (whose worker must not read them).
TEST_F(ExpenseListPolling, ATickSortedByFeeTypeKeepsTheRulesItStartedWithAndTheNextTickTakesTheNewOnes)
{
    // Invoice 1 has no fee type of its own; 2 and 3 have theirs. The code points order
    // 丁 < 丙 < 乙 < 甲: under the first rules 1 is 甲 (last), under the new ones 丙 (second).
    std::string answer = ReimAnswer({Listed(1, 4, 20), Listed(2, 4), Listed(3, 4)});
    const std::string chosen = R"("costType":"办公费")";
    for (const char* own : {R"("costType":"")", R"("costType":"乙")", R"("costType":"丁")"})
        answer.replace(answer.find(chosen), chosen.size(), own);
    theConfig.m_vecFeeType = {FeeTypeTaking("甲", "20")};
    server.setAnswer(kReim, ScriptedAnswer::Json(answer));
    showBill();
    ASSERT_EQ(InvoiceIds(view->Bill().invoices), (std::vector<int>{1, 2, 3}));

    struct SortRulesCleared {
        ~SortRulesCleared() { theInvoiceSortRules.Clear(); }
    } clearedAfterwards;
    theInvoiceSortRules.Clear();
    theInvoiceSortRules.Set(QStringLiteral("costType"), 1);
    // The answer waits so that the settings change while the tick's request is out.
    server.queueAnswer(kReim, ScriptedAnswer::Json(answer).after(std::chrono::milliseconds(3000)));
    server.clearRequests();
    view->SetTimer(CViewExpenseList::kReadTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kReim) >= 1; }));
    theConfig.m_vecFeeType = {FeeTypeTaking("丙", "20")};

    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->Bill().invoices.front().invId == 3; }));
    EXPECT_EQ(InvoiceIds(view->Bill().invoices), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(InvoiceIds(view->m_vecAllInvoices), (std::vector<int>{3, 2, 1}));

    // The next tick sorts by the rules read meanwhile.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->Bill().invoices.back().invId == 2; }));
    EXPECT_EQ(InvoiceIds(view->Bill().invoices), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(cell(1, "费用类型"), QStringLiteral("丙"));
}

TEST_F(ExpenseListPolling, TheProgressTimerWaitsUntilNoCaptureWorkerRuns)
{
    view->Capture().m_nRunningWorkers = 1;
    view->SetTimer(CaptureHost::kProgressTimer, 10);
    QTest::qWait(60);  // time is the subject: several ticks pass while a worker runs
    EXPECT_TRUE(view->IsProgressTimerActive());
    view->Capture().m_nRunningWorkers = 0;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !view->IsProgressTimerActive(); }));
}

// ---- preview ----

std::string TwoPagePdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Page first = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(first, 420);
    HPDF_Page_SetHeight(first, 298);
    HPDF_AddPage(doc);
    return testsupport::SavedPdf(doc);
}

TEST_F(ExpenseListPolling, APdfInvoiceShowsItsFirstPageAndAFailedFetchTheFailurePicture)
{
    server.context().files.put("/img/bill.pdf", TwoPagePdf(), true);
    answerReim({Listed(1, 2, 1, "", 1, "/img/bill.pdf"), Listed(2, 2, 1, "", 1, "/img/none.jpg")});
    QSignalSpy shown(view.get(), &CViewExpenseList::previewShown);
    showBill();
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    const QString page = shown.at(0).at(0).toString();
    EXPECT_TRUE(page.endsWith(QStringLiteral(".jpg")));
    EXPECT_NE(page, ImageFetcher::FailurePicture());
    EXPECT_EQ(server.requestsFor("/download/downloadImg").back().field("fileName")->value, "/img/bill.pdf");

    list().SetSelectedItem(1);
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    EXPECT_EQ(shown.at(1).at(0).toString(), ImageFetcher::FailurePicture());
}

// An invoice entered by hand has no picture: the preview shows its face drawn from its fields, as
// the purchase page does, and asks the service for nothing; only a picture whose download
// failed says it did not come.
TEST_F(ExpenseListPolling, AnInvoiceEnteredByHandPreviewsItsFaceAndAFailedDownloadSaysWhy)
{
    answerReim({Listed(1, 2, 1, "", 1, "", R"(,"collectionType":{"value":4})"), Listed(2, 2, 1, "", 1, "/img/none.jpg")});
    form->resize(800, 600);
    form->show();
    QSignalSpy shown(view.get(), &CViewExpenseList::previewShown);
    showBill();
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    CPageBillInputShowImage& page = *form->m_pageImage;
    ASSERT_GT(page.width(), 0);
    EXPECT_NE(shown.at(0).at(0).toString(), ImageFetcher::FailurePicture());
    const QImage face = testsupport::DrawnFace(view->Bill().invoices.front());
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(testsupport::HeldPicture(page), face);
    EXPECT_EQ(testsupport::FailureCrossPixels(page.grab().toImage()), 0);
    EXPECT_EQ(server.requestsFor("/download/downloadImg").size(), 0u);

    list().SetSelectedItem(1);
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    EXPECT_EQ(shown.at(1).at(0).toString(), ImageFetcher::FailurePicture());
    ImageFetcher::Result refused;
    refused.refused = true;
    EXPECT_EQ(testsupport::HeldPicture(page),
              CImageViewerPage::CannotShowPicture(CImageViewerPage::NotFetchedText(refused, QStringLiteral("none.jpg")))
                  .convertToFormat(QImage::Format_BGR888));
}

// Under a bill a picture that did not come says where it would stand why (no answer in time, or
// the service gave none), and a click on the words asks for it again: the picture then shows.
TEST_F(ExpenseListPolling, APreviewThatDidNotComeSaysWhyAndAClickOnTheWordsAsksAgain)
{
    using namespace std::chrono_literals;
    answerReim({Listed(1, 2, 1, "", 1, "/img/late.jpg")});
    form->resize(800, 600);
    form->show();
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    for (const bool hung : {false, true}) {
        SCOPED_TRACE(hung ? "hung" : "refused");
        ImageFetcher::Result expected;
        if (hung) {
            server.context().files.put("/img/late.jpg", testsupport::JpegBytes(30, 20), true);
            webservice::TransferLimits shortWait = limits;
            shortWait.slowDownloadTime = 1s;
            webservice::SetTransferLimits(shortWait);
            server.setAnswer("/download/downloadImg", ScriptedAnswer::PassThrough().after(5s));
            expected.unanswered = expected.noAnswerInTime = true;
        } else {
            server.context().files.remove("/img/late.jpg");
            expected.refused = true;
        }
        QSignalSpy shown(view.get(), &CViewExpenseList::previewShown);
        showBill();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !shown.isEmpty(); }));
        CPageBillInputShowImage& page = *form->m_pageImage;
        EXPECT_EQ(testsupport::HeldPicture(page),
                  CImageViewerPage::CannotShowPicture(CImageViewerPage::NotFetchedText(expected, QStringLiteral("late.jpg")))
                      .convertToFormat(QImage::Format_BGR888));
        EXPECT_TRUE(page.AsksAgainOnClick());

        webservice::SetTransferLimits(limits);
        server.clearAnswers("/download/downloadImg");
        server.context().files.put("/img/late.jpg", testsupport::JpegBytes(30, 20), true);
        QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, page.rect().center());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return page.GetImage()->GetWidth() == 30; }));
        EXPECT_FALSE(page.AsksAgainOnClick());
    }
}

TEST_F(ExpenseListPolling, ASecondRowChosenDuringASlowDownloadIsTheOnlyOneShown)
{
    server.context().files.put("/img/fast.jpg", testsupport::JpegBytes(30, 20), true);
    answerReim({Listed(1, 2, 1, "", 1, "/img/slow.jpg"), Listed(2, 2, 1, "", 1, "/img/fast.jpg")});
    // Held long enough for the second row to be chosen while it is out.
    server.queueAnswer("/download/downloadImg",
                       ScriptedAnswer::Raw(testsupport::JpegBytes(80, 80)).after(std::chrono::seconds(2)));
    QSignalSpy shown(view.get(), &CViewExpenseList::previewShown);
    const size_t sent = server.answersSentFor("/download/downloadImg");
    showBill();  // row 0 starts the slow download
    ASSERT_TRUE(testsupport::WaitUntil([this] { return requests("/download/downloadImg") == 1; }));
    list().SetSelectedItem(1);
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    // The slow answer has gone out and no download is left running: no second preview follows.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return server.answersSentFor("/download/downloadImg") >= sent + 2 && testsupport::FetchesEnded(*view); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.at(0).at(0).toString(), ImageFetcher::FailurePicture());
    EXPECT_EQ(view->m_invSelected.invId, 2);
}

TEST_F(ExpenseListPolling, AViewDestroyedDuringADownloadAndAnUploadEndsAtOnce)
{
    answerReim({Listed(1, 2, 1, "", 1, "/img/slow.jpg")});
    server.queueAnswer("/download/downloadImg",
                       ScriptedAnswer::Raw(testsupport::JpegBytes(80, 80)).after(std::chrono::minutes(10)));
    server.setAnswer("/agent/bill/invoice/inputInvoiceReimb",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(std::chrono::minutes(10)));
    showBill();
    uploadPicture(QStringLiteral("upload-me.jpg"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !server.requestsFor("/agent/bill/invoice/inputInvoiceReimb").empty(); }));
    QElapsedTimer elapsed;
    elapsed.start();
    view.reset();
    EXPECT_LT(elapsed.elapsed(), 60000);  // far below the answers' minutes
    QCoreApplication::processEvents();  // what the stopped workers posted before they ended comes now
}

// ---- capture ----

TEST_F(ExpenseListPolling, TheImageRoadShowsEveryInvoiceBeforeItsFileDialog)
{
    answerReim({Listed(1, 2), Listed(2, 5)});
    showBill(1, 4);
    ASSERT_EQ(list().GetItemCount(), 1);
    testsupport::ScopedFilePicker picker;
    picker.queueOpen({});  // the user cancels the file dialog
    server.clearRequests();
    view->m_btnImage->click();
    EXPECT_EQ(picker.openRequests().size(), 1u);
    EXPECT_EQ(requests(kReim), 1u);
    EXPECT_EQ(view->StateFilter(), 0);
    EXPECT_EQ(view->m_comboStateFilter->currentIndex(), 0);
    EXPECT_EQ(list().GetItemCount(), 2);

    // Unfiltered, the list already shows every invoice: the dialog opens without a read.
    picker.queueOpen({});
    server.clearRequests();
    view->m_btnImage->click();
    EXPECT_EQ(picker.openRequests().size(), 2u);
    EXPECT_EQ(requests(kReim), 0u);
    EXPECT_EQ(list().GetItemCount(), 2);
}

TEST_F(ExpenseListPolling, ACaptureIntoAnEmptyBillChoosesItsFirstRowAndShowsThatInvoicesPicture)
{
    server.context().files.put("/img/first.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/second.jpg", testsupport::JpegBytes(60, 20), true);
    answerReim({});
    showBill();
    ASSERT_EQ(list().GetSelectedItem(), -1);
    server.setAnswer("/agent/bill/invoice/inputInvoiceReimb", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    // The service lists both captured pictures, still in check.
    answerReim({Listed(11, 4, 1, "", 1, "/img/first.jpg"), Listed(12, 4, 1, "", 1, "/img/second.jpg")});
    QSignalSpy shown(view.get(), &CViewExpenseList::previewShown);
    uploadPicture(QStringLiteral("captured.jpg"));

    ASSERT_TRUE(testsupport::WaitUntil([&] { return list().GetItemCount() == 2; }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*view); }));
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(list().GetSelectedItem(), 0);
    EXPECT_EQ(view->m_invSelected.invId, 11);
    EXPECT_EQ(cell(0, "事由"), QStringLiteral("事由11"));
    // The form's image page shows the first invoice's picture.
    const CRawImage* picture = form->m_pageImage->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 30);
}

TEST_F(ExpenseListPolling, ACaptureIntoABillWithInvoicesChoosesAndShowsItsFirstCapturedInvoice)
{
    server.context().files.put("/img/old1.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/old2.jpg", testsupport::JpegBytes(40, 20), true);
    server.context().files.put("/img/new.jpg", testsupport::JpegBytes(60, 20), true);
    const ListedInvoice old1 = Listed(1, 2, 1, "", 1, "/img/old1.jpg");
    const ListedInvoice old2 = Listed(2, 2, 1, "", 1, "/img/old2.jpg");
    answerReim({old1, old2});
    showBill();
    // The user looks at the second invoice.
    list().SetSelectedItem(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*view); }));
    ASSERT_EQ(view->m_invSelected.invId, 2);

    // The service lists the captured invoice once its upload has arrived.
    server.addHandler("/agent/bill/invoice/inputInvoiceReimb", [&](const standin::RecordedRequest&, standin::ServiceContext&) {
        answerReim({old1, old2, Listed(13, 4, 1, "", 1, "/img/new.jpg")});
        return standin::Reply::Coded(R"({"code":0,"msg":"成功"})");
    });
    uploadPicture(QStringLiteral("captured.jpg"));

    ASSERT_TRUE(testsupport::WaitUntil([&] { return list().GetItemCount() == 3 && view->m_invSelected.invId == 13; }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*view); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list().GetSelectedItem(), 2);
    const CRawImage* picture = form->m_pageImage->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 60);

    // The user goes back to an earlier invoice: the reads that follow leave his choice alone.
    list().SetSelectedItem(0);
    const size_t reads = requests(kReim);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests(kReim) > reads + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list().GetSelectedItem(), 0);
}

// Through the whole image road (the file dialog, the check of the files, the progress dialog and
// the upload), a capture into a bill with invoices chooses the captured invoice and shows its
// picture: a scanner's one-page PDF (img2pdf) as a picture file is.
TEST_F(ExpenseListPolling, TheImageRoadChoosesAndShowsTheCapturedInvoiceOfAPictureOrAScanPdf)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("bill-capture"));
    QImage scan(1240, 1754, QImage::Format_RGB32);
    scan.fill(QColor(30, 90, 200));
    const QString jpeg = folder + QStringLiteral("/scan.jpg");
    ASSERT_TRUE(scan.save(jpeg, "JPEG", 90));
    const QString pdf = folder + QStringLiteral("/scan.pdf");
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-m", "img2pdf", "-o", pdf, jpeg}), 0) << "python3-img2pdf writes the scan";
    server.context().files.put("/img/old1.jpg", testsupport::JpegBytes(30, 20), true);
    server.context().files.put("/img/old2.jpg", testsupport::JpegBytes(40, 20), true);
    const ListedInvoice old1 = Listed(1, 2, 1, "", 1, "/img/old1.jpg");
    const ListedInvoice old2 = Listed(2, 2, 1, "", 1, "/img/old2.jpg");
    int next = 20;
    for (const QString& picked : {jpeg, pdf}) {
        SCOPED_TRACE(picked.toStdString());
        answerReim({old1, old2});
        showBill();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*view); }));
        ASSERT_EQ(view->m_invSelected.invId, 1);
        // The service keeps what it was sent and lists it once the upload has arrived.
        const int captured = ++next;
        const std::string served = "/img/captured" + std::to_string(captured) + "." + QFileInfo(picked).suffix().toStdString();
        server.addHandler("/agent/bill/invoice/inputInvoiceReimb", [&, served, captured](const standin::RecordedRequest& request,
                                                                                          standin::ServiceContext& context) {
            const auto files = request.files();
            if (!files.empty())
                context.files.put(served, files.front()->unscrambled, true);
            answerReim({old1, old2, Listed(captured, 4, 1, "", 1, served)});
            return standin::Reply::Coded(R"({"code":0,"msg":"成功"})");
        });
        testsupport::ScopedFilePicker picker;
        picker.queueOpen({picked});
        view->m_btnImage->click();

        ASSERT_TRUE(testsupport::WaitUntil([&] { return list().GetItemCount() == 3; })) << "the capture was not listed";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return view->m_invSelected.invId == captured; })) << "the captured invoice was not chosen";
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*view) && view->Capture().m_nRunningWorkers == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(list().GetSelectedItem(), 2);
        // The preview shows the scan: its picture is of the scan's blue.
        const CRawImage* picture = form->m_pageImage->GetImage();
        ASSERT_NE(picture, nullptr);
        ASSERT_GT(picture->GetWidth(), 100) << "the preview shows another picture than the capture's";
        const QImage view = picture->ImageView();
        const QColor middle = view.pixelColor(view.width() / 2, view.height() / 2);
        EXPECT_LT(std::abs(middle.blue() - 200) + std::abs(middle.red() - 30), 40) << middle.name().toStdString();
    }
}

// The columns are planned from the page, never from the rows: captured invoices and check results
// with longer texts leave them as they are (as opening the bill again makes them), the texts in
// their cells cut with "…" where the column is narrower.
TEST_F(ExpenseListPolling, ColumnsKeepTheirPlannedWidthsWhenCapturedInvoicesBringLongerTexts)
{
    answerReim({Listed(1, 2)});
    showBill();
    const int reasonColumn = column(QStringLiteral("驳回原因"));
    const int before = list().GetColumnWidth(reasonColumn);

    const QString longReason = QStringLiteral("发票抬头与报销单位名称不一致，请重新开具后再提交");
    answerReim({Listed(1, 2), Listed(2, 4, 1, {}, 1, "/img/a.jpg", ",\"rejectInfo\":\"" + longReason.toStdString() + "\"")});
    view->SetTimer(CViewExpenseList::kReadTimer, 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list().GetItemCount() == 2; }));
    EXPECT_EQ(list().GetColumnWidth(reasonColumn), before);
    EXPECT_EQ(cell(1, "驳回原因"), longReason);
    showBill();
    ASSERT_EQ(list().GetItemCount(), 2);
    EXPECT_EQ(list().GetColumnWidth(reasonColumn), before);

    // A check result rewrites a row with a longer text still: the column stays.
    const QString longerReason = longReason + QStringLiteral("（第二次驳回，附件不清晰）");
    answerReim({Listed(1, 2), Listed(2, 3, 1, {}, 1, "/img/a.jpg", ",\"rejectInfo\":\"" + longerReason.toStdString() + "\"")});
    view->SetTimer(CViewExpenseList::kReadTimer, 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return cell(1, "驳回原因") == longerReason; }));
    EXPECT_EQ(list().GetColumnWidth(reasonColumn), before);
}

}  // namespace
