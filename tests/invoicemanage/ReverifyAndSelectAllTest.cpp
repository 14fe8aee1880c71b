// Verifying the chosen invoices again and gathering every page into the selection, on the
// offscreen platform against a stand-in with written answers: the batches the service receives,
// the cancel, the reading of the shown page afterwards with the main window's status line, and
// the pages the selection of all pages asks for.
#include "ManagementPageFixture.h"

#include "shell/FakeShellServices.h"

#include "foundation/PageWalk.h"
#include "foundation/UserInfo.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/RequestPoller.h"
#include "shell/ReverifyCount.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/ModalDriver.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace managetest;
using Clock = std::chrono::steady_clock;

namespace {

// The company set for the current user in SetUp; each verify request must carry it as orgId.
constexpr int kCompanyOfUser = 77;

// An invoice of a type the service verifies again, not under re-check.
std::string Eligible(int)
{
    return R"("invoiceType":{"value":10,"description":"电子普票"},"veragainState":{"value":0,"desc":"正常"})";
}

// The counterpart of Eligible for tests that vary the type and the re-check state from invoice to
// invoice. It too gives bare members without braces.
std::string TypeAndState(int type, int state)
{
    return "\"invoiceType\":{\"value\":" + std::to_string(type) + "},\"veragainState\":{\"value\":" +
           std::to_string(state) + "}";
}

// Records what the service receives while the page runs in the test's thread. The handlers run on
// the service's side at the same time, so the batches are guarded by batchMutex, and the list
// reads and invoice answers by serviceMutex.
class ReverifyTest : public ManagementPageTest
{
protected:
    // One verify request as the service received it. The time of arrival lets a test measure the
    // pause up to the next request.
    struct Batch
    {
        std::string ids;
        std::string orgId;
        int reverifyCount = -1;  // theReverifyCount while the request was served
        Clock::time_point at;
    };

    void SetUp() override
    {
        ManagementPageTest::SetUp();
        // The current user is global; it is saved here and put back in TearDown after the base
        // class has finished.
        savedUser = theCurrentUser;
        theCurrentUser.uid = 5;
        theCurrentUser.orgId = kCompanyOfUser;
        server.addHandler("/invoices/verInvoicesMgt", [this](const standin::RecordedRequest& request, standin::ServiceContext&) {
            const std::lock_guard<std::mutex> lock(batchMutex);
            batches.push_back({request.text("invIds").value_or("<none>"), request.text("orgId").value_or("<none>"),
                               theReverifyCount.load(), Clock::now()});
            return standin::Reply::Coded(R"({"code":0,"msg":"成功"})");
        });
        // Every read of the list is timed, to see the pauses of the run.
        server.addHandler("/agent/invoice/getInvoices", [this](const standin::RecordedRequest& request, standin::ServiceContext&) {
            const std::lock_guard<std::mutex> lock(serviceMutex);
            listReads.push_back(Clock::now());
            // A missing or invalid page number is answered as page 1, and a missing length is
            // passed on as 0.
            return standin::Reply::Coded(invoices.answer(std::max(1, std::atoi(request.text("page").value_or("1").c_str())),
                                                         std::atoi(request.text("length").value_or("0").c_str())));
        });
    }
    void TearDown() override
    {
        ManagementPageTest::TearDown();
        theCurrentUser = savedUser;
    }

    std::vector<Batch> sentBatches()
    {
        const std::lock_guard<std::mutex> lock(batchMutex);
        return batches;
    }
    Clock::time_point lastListRead()
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        // Needs at least one earlier read of the list, since back() on an empty vector is
        // undefined. Opening the page provides it.
        return listReads.back();
    }
    // Ticks 所有页全选 and waits until its run ended.
    void selectAllPages()
    {
        QTest::mouseClick(page->control(CViewBillManage::CheckAllPages), Qt::LeftButton);
    }
    // The click is delivered synchronously, so this returns after the whole run: the batches,
    // their pauses and the reading of the page. Tests can check the outcome on the next line, but
    // whatever is to happen during the run must be armed beforehand.
    void reverify() { QTest::mouseClick(page->control(CViewBillManage::ButtonReverify), Qt::LeftButton); }

    UserInfo savedUser;
    std::mutex batchMutex;
    std::vector<Batch> batches;
    std::vector<Clock::time_point> listReads;
};

TEST_F(ReverifyTest, BatchesOfAHundredEachFollowedByAPauseThenThePageIsReadAgain)
{
    struct Case
    {
        int eligible;
        std::vector<int> batchSizes;
    };
    // 250 invoices end with a partial batch. Exactly 100 is the edge case: one full batch must not
    // be followed by an empty second one.
    for (const Case& c : {Case{250, {100, 100, 50}}, Case{100, {100}}}) {
        SCOPED_TRACE(c.eligible);
        {
            // The inner block releases the lock before the run starts; the handler needs the same
            // mutex to record its batches.
            const std::lock_guard<std::mutex> lock(batchMutex);
            batches.clear();
        }
        setInvoiceMembers(Eligible);
        open(c.eligible);
        selectAllPages();
        ASSERT_EQ(Peek(*page).checkedInvoices().size(), size_t(c.eligible));
        // Counted after the selection, which reads the list itself, so that the difference later
        // on covers the verification run alone.
        const size_t readsBefore = queries();
        reverify();

        const std::vector<Batch> sent = sentBatches();
        ASSERT_EQ(sent.size(), c.batchSizes.size());
        int firstId = 1;
        for (size_t i = 0; i < sent.size(); ++i) {
            const bool lastOfRun = i + 1 == sent.size();
            QStringList expected;
            for (int id = firstId; id < firstId + c.batchSizes[i]; ++id) expected << QString::number(id);
            // With 250 invoices the batches start at ids 1, 101 and 201. The first text is
            // "1,2,…,100," and the last "201,…,250" with no comma at its end.
            firstId += c.batchSizes[i];
            // Every id but the last of the whole run carries its comma.
            EXPECT_EQ(sent[i].ids, expected.join(',').toStdString() + (lastOfRun ? "" : ","));
            EXPECT_EQ(sent[i].orgId, std::to_string(kCompanyOfUser));
            EXPECT_EQ(sent[i].reverifyCount, 1);
            // A full batch is followed by the pause, before the next batch or the reading again.
            const auto next = lastOfRun ? lastListRead() : sent[i + 1].at;
            // The last batch has no successor, so its pause is measured up to the reading of the
            // page. The partial batch of 50 is left out, as no pause is required after it. The
            // limit is a lower bound, so a slow machine cannot fail it.
            if (c.batchSizes[i] == 100) {
                EXPECT_GE(next - sent[i].at, std::chrono::milliseconds(450));
            }
        }
        EXPECT_EQ(theReverifyCount.load(), 0);
        // Read again: the shown page, and the selection is gone.
        EXPECT_EQ(queries(), readsBefore + 1);
        EXPECT_EQ(lastSent("page"), "1");
        EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
        EXPECT_FALSE(Peek(*page).list()->GetCheck(0));
        EXPECT_TRUE(page->reloadPoller()->IsActive());
        // The page goes before the requests are cleared, because its reload timer is active by now
        // and could add another read to the next case.
        page.reset();
        server.clearRequests();
    }
}

TEST_F(ReverifyTest, OnlyInvoicesOfTheVerifiedTypesNotUnderRecheckAreSent)
{
    // ids 1..12: the eight verified types, then a railway ticket and re-check states 2, 3 and 1.
    const std::vector<std::pair<int, int>> records = {{1, 0},  {2, 0},  {3, 0},  {4, 0}, {10, 0}, {11, 0},
                                                      {14, 0}, {15, 0}, {20, 0}, {10, 2}, {10, 3}, {10, 1}};
    // Ids start at 1 and the vector at 0, hence id - 1. The records are captured by value, so the
    // answers do not depend on the life of the local vector.
    setInvoiceMembers([records](int id) {
        const auto& [type, state] = records[size_t(id - 1)];
        return TypeAndState(type, state);
    });
    open(int(records.size()));
    selectAllPages();
    reverify();
    const auto sent = sentBatches();
    ASSERT_EQ(sent.size(), 1u);
    // Id 9 is left out for its type 20, ids 10 and 11 for their states 2 and 3. Id 12 has state 1
    // and is still sent, so that state does not exclude an invoice.
    EXPECT_EQ(sent[0].ids, "1,2,3,4,5,6,7,8,12");

    // A selection with nothing to verify sends nothing, but the page is read again and watched.
    {
        const std::lock_guard<std::mutex> lock(batchMutex);
        batches.clear();
    }
    // The first page is removed before the answers change, since its reload timer could otherwise
    // add reads to those counted below. Of the two new invoices, id 1 has an unverified type and
    // id 2 fails on its state alone.
    page.reset();
    setInvoiceMembers([](int id) { return TypeAndState(id == 1 ? 20 : 10, 2); });
    open(2);
    selectAllPages();
    const size_t readsBefore = queries();
    reverify();
    EXPECT_TRUE(sentBatches().empty());
    EXPECT_EQ(queries(), readsBefore + 1);
    EXPECT_TRUE(page->reloadPoller()->IsActive());
}

TEST_F(ReverifyTest, TheButtonHasTheKeyboardAgainOnceTheRunAndTheReadingAreOver)
{
    setInvoiceMembers(Eligible);
    open(5);
    Peek(*page).list()->SetCheck(1, true);
    page->SyncCheckedInvoices();
    // Qt gives keyboard focus to a widget only in the active window, so the test waits for the
    // activation before it clicks.
    page->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isActiveWindow(); }));
    const size_t readsBefore = queries();
    reverify();  // the click gives the button the keyboard; the progress dialog takes it
    ASSERT_EQ(sentBatches().size(), 1u);
    ASSERT_EQ(queries(), readsBefore + 1);
    // The desktop activates the page's window again once the progress dialog has gone.
    page->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isActiveWindow(); }));
    QWidget* button = page->control(CViewBillManage::ButtonReverify);
    // The focus returns through events that are handled after the click has ended, so it is waited
    // for and not checked at once. On failure the message names the class of the widget that has
    // the keyboard instead.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return button->hasFocus(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(ReverifyTest, AnEmptySelectionSendsNothing)
{
    // Nothing is ticked after opening, so the run must end at the message: no batch is sent and
    // the count stays at 0.
    open(5);
    reverify();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择重审数据!")});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
    EXPECT_TRUE(sentBatches().empty());
    EXPECT_EQ(theReverifyCount.load(), 0);
}

TEST_F(ReverifyTest, CancelStopsSendingWithoutReadingThePageOrStartingTheTimer)
{
    setInvoiceMembers(Eligible);
    open(250);
    selectAllPages();
    const size_t readsBefore = queries();
    // Cancelled during the pause after the first batch.
    modaldriver::WhenShown<CDlgProgress>([this](CDlgProgress* dialog) {
        // Armed before the click because the run blocks the test. The wait lets the first batch
        // reach the service, and the cancel then falls into the pause of about half a second that
        // follows a full batch. Of the three batches that 250 invoices need, one is sent.
        ASSERT_TRUE(testsupport::WaitUntil([this] { return !sentBatches().empty(); }));
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    reverify();
    EXPECT_EQ(sentBatches().size(), 1u);
    EXPECT_EQ(theReverifyCount.load(), 0);
    EXPECT_EQ(queries(), readsBefore);
    EXPECT_FALSE(page->reloadPoller()->IsActive());
    // The cancelled run leaves the selection as it was, including the 100 invoices already sent.
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 250u);
}

TEST_F(ReverifyTest, TheStatusLineFollowsTheRecheckUntilNoShownInvoiceIsStillChecked)
{
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    // Atomic because the answers are made on the service's side while the test changes the value.
    // The lambda holds a reference to it, so the page must stop reading before this variable goes
    // out of scope.
    std::atomic<bool> checking{true};
    setInvoiceMembers([&checking](int) { return TypeAndState(10, checking ? 1 : 0); });
    open(3);
    // As a child of the frame the page can reach the main window's status line. The interval of 40
    // ms keeps the waits short, and the text set next is the one that has to come back when the
    // re-check is over.
    page->setParent(&frame);
    page->SetReloadInterval(std::chrono::milliseconds(40));
    frame.SetStatusText(QStringLiteral("就绪"));
    Peek(*page).list()->SetCheck(0, true);
    page->SyncCheckedInvoices();
    reverify();
    ASSERT_TRUE(page->reloadPoller()->IsActive());

    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame.statusText() == QStringLiteral("【发票管理】 重审中···"); }));
    // A failed reading keeps the list and says why, and the timer tries again.
    const size_t readsBefore = queries();
    // From here on the list is answered with code 1004, which the page treats as a failure.
    // Waiting for two more reads shows that the timer goes on asking.
    setInvoices(3, 1004);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queries() >= readsBefore + 2; }));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);
    EXPECT_TRUE(page->reloadPoller()->IsActive());
    setInvoices(3);
    // The next reading finds state 0 on all three invoices, which must both restore the earlier
    // status text and stop the timer.
    checking = false;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame.statusText() == QStringLiteral("就绪"); }));
    EXPECT_FALSE(page->reloadPoller()->IsActive());
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);
    // The page is a child of the local frame but owned by the fixture's pointer. Without this
    // reset the frame's destructor would delete it first and the pointer would delete it again.
    page.reset();
}

TEST_F(ReverifyTest, AFailedReadingAtTheEndOfTheRunStartsNoTimer)
{
    setInvoiceMembers(Eligible);
    open(3);
    selectAllPages();
    // The failure is set after the selection, which needs a working list itself. It therefore hits
    // the one reading that follows the batch.
    setInvoices(3, 1004);
    reverify();
    EXPECT_EQ(sentBatches().size(), 1u);
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3) << "a failed reading keeps the page shown";
    EXPECT_FALSE(page->reloadPoller()->IsActive());
}

// ---- selection of all pages ----

TEST_F(ReverifyTest, SelectingAllPagesAsksEveryPageOfTwoHundred)
{
    open(450);
    const size_t before = queries();
    selectAllPages();
    // The requests recorded include those made when the page was opened; the offset before skips
    // them. 450 invoices at 200 a page take three requests, the last of which brings 50.
    const auto pages = sent("/agent/invoice/getInvoices", "page");
    const auto lengths = sent("/agent/invoice/getInvoices", "length");
    ASSERT_EQ(queries(), before + 3);
    EXPECT_EQ(std::vector<std::string>(pages.begin() + long(before), pages.end()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(std::vector<std::string>(lengths.begin() + long(before), lengths.end()),
              (std::vector<std::string>{"200", "200", "200"}));
    ASSERT_EQ(Peek(*page).checkedInvoices().size(), 450u);
    // The pages are joined in order without gaps or duplicates: index 0 holds id 1 and index 449
    // holds id 450.
    for (size_t i = 0; i < 450; ++i) ASSERT_EQ(Peek(*page).checkedInvoices()[i].invId, int(i) + 1);
    for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) EXPECT_TRUE(Peek(*page).list()->GetCheck(row)) << row;
    auto* box = static_cast<QCheckBox*>(page->control(CViewBillManage::CheckAllPages));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Cleared again: nothing stays chosen.
    selectAllPages();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) EXPECT_FALSE(Peek(*page).list()->GetCheck(row)) << row;
    EXPECT_FALSE(Peek(*page).list()->GetHeaderCheck());
}

TEST_F(ReverifyTest, MoreThanTwoThousandMatchesAskFirst)
{
    struct Case
    {
        int total;
        int answer;
        bool asked;
        bool selected;
    };
    // The limit lies between 2000, which is selected without a question, and 2001, which asks
    // first. The answer is queued just for the cases that ask, so none is left over for a later
    // message.
    for (const Case& c : {Case{2000, platform::AnswerOk, false, true}, Case{2001, platform::AnswerCancel, true, false},
                          Case{2001, platform::AnswerOk, true, true}}) {
        SCOPED_TRACE(c.total);
        open(c.total);
        if (c.asked) boxes.queueAnswer(c.answer);
        const int boxesBefore = boxes.count();
        const size_t before = queries();
        selectAllPages();
        EXPECT_EQ(boxes.count() - boxesBefore, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(boxes.texts().back(), QStringLiteral("数据量偏大,全选操作耗时增加！"));
        }
        auto* box = static_cast<QCheckBox*>(page->control(CViewBillManage::CheckAllPages));
        EXPECT_EQ(box->isChecked(), c.selected);
        EXPECT_EQ(Peek(*page).checkedInvoices().size(), c.selected ? size_t(c.total) : 0u);
        // A refused question must not cost a single read: the total is already known from opening
        // the page.
        EXPECT_EQ(queries() > before, c.selected);
        page.reset();
    }
}

TEST_F(ReverifyTest, EscapeKeepsThePagesFetchedSoFar)
{
    std::atomic<bool> thirdAsked{false};
    server.addHandler("/agent/invoice/getInvoices", [this, &thirdAsked](const standin::RecordedRequest& request, standin::ServiceContext&) {
        const int pageNumber = std::max(1, std::atoi(request.text("page").value_or("1").c_str()));
        const int length = std::atoi(request.text("length").value_or("0").c_str());
        // The length of 200 marks a request of the selection run. The sleep comes before the lock
        // is taken, so serviceMutex stays free while the answer is held back.
        if (pageNumber == 3 && length == 200) {
            thirdAsked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        const std::lock_guard<std::mutex> lock(serviceMutex);
        return standin::Reply::Coded(invoices.answer(pageNumber, length));
    });
    open(1000);
    modaldriver::WhenShown<CDlgWaitingImg>([&thirdAsked](CDlgWaitingImg* dialog) {
        // Escape is sent while the third page is still held for 1.5 seconds. Pages 1 and 2 are
        // complete by then, which gives 2 × 200 = 400 invoices; the third is dropped although it
        // was asked for.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return thirdAsked.load(); }));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    selectAllPages();
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 400u);
    for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) EXPECT_TRUE(Peek(*page).list()->GetCheck(row)) << row;
    // The box stays clear because 400 of 1000 invoices are not all of them, even though each shown
    // row is ticked.
    EXPECT_FALSE(static_cast<QCheckBox*>(page->control(CViewBillManage::CheckAllPages))->isChecked());
}

TEST_F(ReverifyTest, AnAbsurdPageCountIsSaidOnceReadsNoFurtherAndKeepsTheSelection)
{
    open(450);
    Peek(*page).list()->SetCheck(0, true);
    page->SyncCheckedInvoices();
    ASSERT_EQ(checkedIds(), QStringList{"1"});
    // The service names 2147483647 pages and holds its answer until the waiting animation came up,
    // which only a live window shows.
    std::promise<void> waitingShown;
    // The handler has to be copyable, which a shared_future is and a plain future is not. The flag
    // sits behind a shared pointer, so the handler keeps it alive by itself.
    std::shared_future<void> shown = waitingShown.get_future().share();
    auto asked = std::make_shared<std::atomic<bool>>(false);
    server.addHandler("/agent/invoice/getInvoices", [this, shown, asked](const standin::RecordedRequest& request, standin::ServiceContext&) {
        *asked = true;
        // The wait has a time limit, so a waiting window that does not appear fails the test
        // instead of hanging it. It also comes before the lock, which keeps the mutex free in the
        // meantime.
        shown.wait_for(std::chrono::milliseconds(testsupport::kPatientMs));
        const std::lock_guard<std::mutex> lock(serviceMutex);
        return standin::Reply::Coded(invoices.answer(std::max(1, std::atoi(request.text("page").value_or("1").c_str())),
                                                     std::atoi(request.text("length").value_or("0").c_str())));
    });
    {
        // Set after the page was opened, so the first reading got the true page count and only the
        // selection run meets the claimed one.
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.claimedPages = 2147483647;
    }
    const size_t before = queries();
    bool liveWhileAsked = false;
    modaldriver::WhenShown<CDlgWaitingImg>([&](CDlgWaitingImg* dialog) {
        // The window keeps running its events while the request is held.
        liveWhileAsked = testsupport::WaitUntil([&] { return asked->load(); }) && dialog->isVisible();
        waitingShown.set_value();
    });
    selectAllPages();
    EXPECT_TRUE(liveWhileAsked);
    // One request is enough to learn the page count, and the run stops there. The single tick made
    // before must survive it, with row 1 still clear.
    EXPECT_EQ(queries(), before + 1);
    EXPECT_EQ(boxes.texts(), QStringList{PageWalk::RefusedCountText(2147483647)});
    EXPECT_EQ(checkedIds(), QStringList{"1"});
    EXPECT_TRUE(Peek(*page).list()->GetCheck(0));
    EXPECT_FALSE(Peek(*page).list()->GetCheck(1));
    EXPECT_FALSE(static_cast<QCheckBox*>(page->control(CViewBillManage::CheckAllPages))->isChecked());
}

}  // namespace
