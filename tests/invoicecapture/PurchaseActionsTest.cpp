// The purchase page's actions against the demo stand-in: 入库, 删除, 重审, 所有页全选, 自动关联,
// 忽略本警告 and the correction dialog opened by a double click.

#include "PurchasePageFixture.h"

#include "foundation/PageWalk.h"
#include "invoicecapture/CDlgBillInputModify.h"
#include "invoicecapture/CaptureController.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/ModalDriver.h"
#include "support/KeyboardBackOnList.h"
#include "support/TickPixels.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <atomic>
#include <chrono>
#include <future>

using namespace purchasetest;
using Page = CViewBillInputPurchase;

namespace {

// Drives the page the way a user does, by row clicks and button clicks, then checks three sides:
// the page's own state through Peek, the requests the demo service recorded, and the messages
// shown. Tests hold invoices by the id add() returned, because a row number stops being valid as
// soon as a read changes the order.
class PurchaseActionsTest : public PurchasePageTest
{
protected:
    // Ticks the rows of those invoices on the shown page.
    void tick(std::initializer_list<int> ids)
    {
        // A click toggles, so passing an id that is already ticked takes its tick off. The order
        // of ids matters too: it becomes the order of the selection and of the ids sent. An id
        // that is not on the shown page fails the assertion, which leaves this helper but not the
        // calling test.
        for (int id : ids) {
            bool found = false;
            for (size_t row = 0; row < Peek(*page).pageInvoices().size(); ++row) {
                if (Peek(*page).pageInvoices()[row].invId == id) {
                    page->OnNMClickList(int(row), 0);
                    found = true;
                }
            }
            ASSERT_TRUE(found) << id;
        }
    }
    void click(Page::Control id) { QTest::mouseClick(page->control(id), Qt::LeftButton); }
    // Ids come in selection order, not row order, and may include invoices beyond the shown page,
    // as after 所有页全选.
    std::vector<int> chosenIds() const
    {
        std::vector<int> ids;
        for (const InvoiceInfo& invoice : Peek(*page).checkedInvoices()) ids.push_back(invoice.invId);
        return ids;
    }
    // Position in this result equals the list row, which tick() and tickedIds() rely on as well.
    std::vector<int> shownIds() const
    {
        std::vector<int> ids;
        for (const InvoiceInfo& invoice : Peek(*page).pageInvoices()) ids.push_back(invoice.invId);
        return ids;
    }
    bool stored(int id)
    {
        // Reads the service's model rather than the page, so a true result shows that the request
        // took effect there. The id must exist in the model, since the found entry is dereferenced
        // directly.
        return server.context().model.read(
            [&](const standin::model::ModelData& data) { return data.invoices.find(id)->putIn; });
    }
    QCheckBox* allPagesBox() const { return controlAs<QCheckBox>(Page::CheckAllPages); }
    // The invoices of the rows the list shows ticked, read from its pixels, in row order; the
    // rows' own check states say the same.
    std::vector<int> tickedIds() const
    {
        CListCtrlCl& list = *Peek(*page).list();
        std::vector<int> ids;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const bool shown = testsupport::TickShown(list, row);
            // An expectation rather than an assertion, so a mismatch is reported with its row and
            // the remaining rows are still examined. The result follows the pixels where the two
            // disagree.
            EXPECT_EQ(shown, list.GetCheck(row)) << "row " << row;
            if (shown) ids.push_back(Peek(*page).pageInvoices()[size_t(row)].invId);
        }
        return ids;
    }
    // The service lists the page in this order from now on; the poll that reads it, and the
    // second look after it, have ended.
    void pollPageListedAs(const std::vector<int>& ids)
    {
        server.setAnswer("/invoicepur/getPur", standin::ScriptedAnswer::Json(listAnswer(ids)));
        // The short intervals have to be set before the timer is armed, because the next line
        // reads PollInterval() once to start it.
        page->SetPollIntervals(10, 10);
        page->SetTimer(CaptureHost::kPollTimer, page->PollInterval());
        // Matching ids alone would be too early: a second look still pending could read the page
        // again while the test is already ticking rows. Both timers must have stopped as well.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return shownIds() == ids && !page->IsTimerRunning(CaptureHost::kPollTimer) &&
                   !page->IsTimerRunning(Page::kSecondLookTimer);
        }));
    }
};

}  // namespace

// ---- 入库 ----

TEST_F(PurchaseActionsTest, PutInSendsOnlyTheVerifiedInvoicesAndCountsThem)
{
    // The invoices are added in the order failed, suspected, passed, reviewed, which is also their
    // row order. Of these states, 2 and 3 count as verified for 入库, while 1 and 5 are held back.
    const int failed = add(Purchase::InState(1));
    const int suspected = add(Purchase::InState(5));
    const int passed = add(Purchase::InState(2));
    const int reviewed = add(Purchase::InState(3));
    open();

    // Nothing verified among the ticked: a warning and no request.
    tick({failed, suspected});
    click(Page::ButtonPutIn);
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("请勾选[查验已成功]的数据！")});
    // The mask takes the icon out of the flags, so this check does not depend on which buttons the
    // message has.
    EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, unsigned(platform::MsgIconWarning));
    EXPECT_TRUE(server.requestsFor("/invoicepur/putIn").empty());

    // Two verified and a failed one ticked: the two go, in the order they were ticked.
    tick({failed, suspected});  // ticks off again
    // Ticked against the row order on purpose: reviewed is the last row but is clicked first. The
    // expected text "reviewed,passed" therefore proves that the selection order is sent, and
    // failed drops out from between them.
    tick({reviewed, failed, passed});
    server.clearRequests();
    click(Page::ButtonPutIn);
    // sent() gives one entry per request, so a single entry also proves that both ids travelled
    // together in one request.
    EXPECT_EQ(sent("/invoicepur/putIn", "invIds"),
              std::vector<std::string>{std::to_string(reviewed) + "," + std::to_string(passed)});
    EXPECT_EQ(sent("/invoicepur/putIn", "orgId"), std::vector<std::string>{std::to_string(theCurrentUser.orgId)});
    EXPECT_EQ(messages.texts().back(), QStringLiteral("入库成功2张！"));
    EXPECT_EQ(messages.requests().back().flags, unsigned(platform::MsgOk));
    EXPECT_TRUE(stored(passed));
    EXPECT_TRUE(stored(reviewed));
    EXPECT_EQ(shownIds(), (std::vector<int>{failed, suspected}));
    EXPECT_EQ(pageText(), QStringLiteral("共1页  2条"));
    // The invoices that were put in have left the page, so the preview falls to the first
    // remaining row.
    EXPECT_EQ(page->currentInvoice().invId, failed);
    EXPECT_TRUE(page->IsTimerRunning(CaptureHost::kPollTimer));
}

TEST_F(PurchaseActionsTest, PutInOfTheWholeLastPageStepsBackWithoutReadingAgain)
{
    open();
    addPassed(2 * page->pageSize() + 1);  // the last of three pages holds one invoice
    // The page was opened while the service had no invoices, so it must be read again before there
    // is a last page to go to.
    page->ReloadFirstPage();
    page->OnBnClickedLastPage();
    ASSERT_EQ(Peek(*page).currentPage(), 3);
    tick({Peek(*page).pageInvoices().front().invId});
    server.clearRequests();
    click(Page::ButtonPutIn);
    // One read, for page 3, which is now empty. The page number then drops to 2 without a request
    // for page 2, unlike 删除, which reads both.
    EXPECT_EQ(sent("/invoicepur/getPur", "page"), std::vector<std::string>{"3"});
    EXPECT_EQ(Peek(*page).currentPage(), 2);
    EXPECT_EQ(controlAs<QLineEdit>(Page::EditPage)->text(), QStringLiteral("2"));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 0);  // the next poll reads page 2
    EXPECT_EQ(page->currentInvoice().invId, 0);
    EXPECT_TRUE(page->checkPanel().Buttons().empty());

    // Everything stored: the page stays 1, never 0.
    page->OnBnClickedFirstPage();
    allPagesBox()->click();
    // One of the 2 * pageSize + 1 invoices was put in above, which leaves exactly two full pages
    // to select.
    ASSERT_EQ(Peek(*page).checkedInvoices().size(), size_t(2 * page->pageSize()));
    click(Page::ButtonPutIn);
    EXPECT_EQ(Peek(*page).total(), 0);
    EXPECT_EQ(Peek(*page).currentPage(), 1);
}

// ---- 删除 ----

TEST_F(PurchaseActionsTest, DeleteAsksFirstAndIsRefusedWhileCaptureWorkersRun)
{
    const int first = add(Purchase{});
    const int second = add(Purchase{});
    open();

    click(Page::ButtonDelete);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("请勾选需要删除的数据！"));

    tick({second, first});
    // Stands for a running capture without starting one. It has to return to 0 below, or the later
    // delete attempts would be refused as well.
    page->capture().m_nRunningWorkers = 1;
    click(Page::ButtonDelete);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("当前存在正在审核数据，不能进行删除操作！"));
    // The two messages are the one for the empty selection and this refusal. A confirmation
    // question would have made it three.
    EXPECT_EQ(messages.count(), 2);  // no question asked
    page->capture().m_nRunningWorkers = 0;

    // The queued answer serves one question. The Delete key further down asks again with nothing
    // queued, and that question counts as answered with OK.
    messages.queueAnswer(platform::AnswerCancel);
    click(Page::ButtonDelete);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("确定删除所选数据?"));
    EXPECT_EQ(messages.requests().back().flags, unsigned(platform::MsgOkCancel | platform::MsgIconWarning));
    EXPECT_TRUE(server.requestsFor("/invoicepur/deletePur").empty());
    // Cancel leaves both ticks in place, so the Delete key below can act on the same selection.
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 2u);

    // Delete key, answered OK.
    Peek(*page).list()->setFocus();
    QTest::keyClick(Peek(*page).list(), Qt::Key_Delete);
    // The key sends what the button would: second before first, as they were ticked, although
    // first stands above second in the list.
    EXPECT_EQ(sent("/invoicepur/deletePur", "invIds"),
              std::vector<std::string>{std::to_string(second) + "," + std::to_string(first)});
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 0);
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    EXPECT_TRUE(page->IsTimerRunning(CaptureHost::kPollTimer));
}

// A poll lists the page in another order: each tick stays on its invoice, so the next tick takes
// no other invoice into the selection and 删除 sends the ticked invoices only.
TEST_F(PurchaseActionsTest, APolledPageInAnotherOrderKeepsEachTickOnItsInvoice)
{
    const int first = add(Purchase{});
    const int second = add(Purchase{});
    const int third = add(Purchase{});
    open();
    ASSERT_EQ(shownIds(), (std::vector<int>{first, second, third}));
    tick({second});

    // The ticked invoice moves from row 1 to row 0, and third takes over row 1. If ticks belonged
    // to row numbers, third would now look ticked and could end up in the delete request.
    pollPageListedAs({second, third, first});
    EXPECT_EQ(tickedIds(), std::vector<int>{second});
    // The invoice first is now in row 2, so this click also checks that a row is matched to its
    // invoice by the new order.
    tick({first});
    EXPECT_EQ(tickedIds(), (std::vector<int>{second, first}));
    EXPECT_EQ(chosenIds(), (std::vector<int>{second, first}));

    click(Page::ButtonDelete);
    EXPECT_EQ(sent("/invoicepur/deletePur", "invIds"),
              std::vector<std::string>{std::to_string(second) + "," + std::to_string(first)});
}

// Every invoice ticked, then a poll brings a capture nobody ticked: the header box and 所有页全选
// no longer claim all of them.
TEST_F(PurchaseActionsTest, APolledCaptureClearsTheHeaderBoxAndAllPages)
{
    const int first = add(Purchase{});
    const int second = add(Purchase{});
    open();
    // A click on the header of column 0 ticks every row. The two rows are all the invoices there
    // are, so 所有页全选 becomes checked too.
    page->OnHdnItemclickList(0);
    ASSERT_TRUE(Peek(*page).list()->GetHeaderCheck());
    ASSERT_TRUE(allPagesBox()->isChecked());

    const int captured = add(Purchase{});
    // The new capture is listed on top, so the ticks have to move from rows 0 and 1 to rows 1 and
    // 2, leaving row 0 unticked.
    pollPageListedAs({captured, first, second});
    EXPECT_EQ(tickedIds(), (std::vector<int>{first, second}));
    EXPECT_FALSE(Peek(*page).list()->GetHeaderCheck());
    EXPECT_FALSE(allPagesBox()->isChecked());
}

TEST_F(PurchaseActionsTest, DeletingTheOnlyInvoiceOfTheLastPageShowsThePageBefore)
{
    open();
    addPassed(2 * page->pageSize() + 1);
    page->ReloadFirstPage();
    page->OnBnClickedLastPage();
    tick({Peek(*page).pageInvoices().front().invId});
    server.clearRequests();
    click(Page::ButtonDelete);
    // Page 3 is read first and comes back empty, then page 2 is read in its place. The list is
    // therefore full at once, without waiting for a poll.
    EXPECT_EQ(sent("/invoicepur/getPur", "page"), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(Peek(*page).currentPage(), 2);
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), page->pageSize());
    EXPECT_EQ(pageText(), QStringLiteral("共2页  %1条").arg(2 * page->pageSize()));
    EXPECT_EQ(controlAs<QLineEdit>(Page::EditPage)->text(), QStringLiteral("2"));
}

// ---- 重审 ----

TEST_F(PurchaseActionsTest, ReverifySendsTheVerifiedTypesOnlyAndEmptiesTheSelection)
{
    // Both invoices are in state 1, so the invoice type alone decides which of them is sent for
    // verification.
    Purchase train = Purchase::InState(1);
    train.invoiceType = invoicekind::kRailwayTicket;
    Purchase usedCar = Purchase::InState(1);
    usedCar.invoiceType = invoicekind::kUsedCarSales;
    usedCar.collectionType = 5;
    const int trainId = add(train);
    const int carId = add(usedCar);
    open();

    click(Page::ButtonReverify);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("请勾选[待审核]的数据！"));

    // A train ticket alone: nothing sent for it, yet the page is read again.
    tick({trainId});
    server.clearRequests();
    click(Page::ButtonReverify);
    EXPECT_TRUE(server.requestsFor("/invoicepur/verInvoicePur").empty());
    // The read happens although no verification request went out, and it comes with an emptied
    // selection and a started poll.
    EXPECT_EQ(reads(), 1u);
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    EXPECT_FALSE(Peek(*page).list()->GetCheck(0));
    EXPECT_TRUE(page->IsTimerRunning(CaptureHost::kPollTimer));

    // A used-car invoice is verified with its tax-inclusive amount.
    tick({carId, trainId});
    server.clearRequests();
    click(Page::ButtonReverify);
    // Both were ticked, yet the single entry is the car's: the train ticket is skipped without
    // holding up the other invoice.
    EXPECT_EQ(sent("/invoicepur/verInvoicePur", "invId"), std::vector<std::string>{std::to_string(carId)});
    EXPECT_EQ(sent("/invoicepur/verInvoicePur", "totalAmount"), std::vector<std::string>{"113.00"});
    EXPECT_EQ(sent("/invoicepur/verInvoicePur", "invoiceType"), std::vector<std::string>{"15"});
    EXPECT_EQ(sent("/invoicepur/verInvoicePur", "collectionType"), std::vector<std::string>{"5"});
    EXPECT_EQ(sent("/invoicepur/verInvoicePur", "billingDate"), std::vector<std::string>{"2026-03-01"});
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    // The one message is the warning from the empty selection at the start. Neither of the two
    // later runs added any.
    EXPECT_TRUE(messages.texts().size() == 1);  // results are not reported
}

// ---- 所有页全选 ----

TEST_F(PurchaseActionsTest, AllPagesReadsInPagesOf150AndClearingDropsTheSelection)
{
    // 450 is exactly three pages of 150, so a walk that went one page too far would show up as a
    // fourth request.
    for (int i = 0; i < 450; ++i) add(Purchase{});
    open();
    server.clearRequests();
    allPagesBox()->click();
    EXPECT_EQ(sent("/invoicepur/getPur", "page"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sent("/invoicepur/getPur", "length"), (std::vector<std::string>{"150", "150", "150"}));
    ASSERT_EQ(Peek(*page).checkedInvoices().size(), 450u);
    // The list holds the shown page only, while the selection holds all 450. The loop checks that
    // the visible rows agree with it.
    for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) EXPECT_TRUE(Peek(*page).list()->GetCheck(row)) << row;
    EXPECT_TRUE(allPagesBox()->isChecked());
    EXPECT_TRUE(Peek(*page).list()->GetHeaderCheck());

    // Ctrl+A clears it again.
    Peek(*page).list()->setFocus();
    // Ctrl+A toggles: with everything ticked it clears the selection, the rows, the header box and
    // 所有页全选 together.
    QTest::keyClick(Peek(*page).list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(allPagesBox()->isChecked());
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    EXPECT_FALSE(Peek(*page).list()->GetCheck(0));
    EXPECT_FALSE(Peek(*page).list()->GetHeaderCheck());
}

TEST_F(PurchaseActionsTest, MoreThanTwoThousandMatchesAskFirstAndCancelKeepsTheSelection)
{
    const int chosen = add(Purchase{});
    add(Purchase{});
    open();
    tick({chosen});
    // The service counts 2001 invoices for the filters.
    server.setAnswer("/invoicepur/getPur",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"total":2001,"totalPage":14,"purs":[]}})"));
    // The total has to reach the page through a poll, because the question is asked from the count
    // already known, before any page is read.
    page->SetTimer(CaptureHost::kPollTimer, 10);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).total() == 2001; }));
    // A poll or second look still running would add reads after the requests are cleared, and the
    // check for 0 reads at the end would fail.
    page->KillTimer(CaptureHost::kPollTimer);
    page->KillTimer(Page::kSecondLookTimer);
    server.clearRequests();

    messages.queueAnswer(platform::AnswerCancel);
    allPagesBox()->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("数据量偏大,全选操作耗时增加！"));
    EXPECT_EQ(messages.requests().back().flags, unsigned(platform::MsgOkCancel | platform::MsgIconInformation));
    EXPECT_FALSE(allPagesBox()->isChecked());
    // The scripted answer lists no rows, so the chosen invoice is no longer on the page. It still
    // stays in the selection.
    EXPECT_EQ(chosenIds(), std::vector<int>{chosen});
    EXPECT_EQ(reads(), 0u);
}

TEST_F(PurchaseActionsTest, EscKeepsThePagesReadSoFar)
{
    for (int i = 0; i < 400; ++i) add(Purchase{});
    open();
    // The third page of 150 takes long; ESC is pressed while it is out.
    server.queueAnswer("/invoicepur/getPur", standin::ScriptedAnswer::PassThrough());
    // The answers are queued after open(), so the opening read does not use one up. The first two
    // walk reads get real pages of 150 and the third gets the delayed answer.
    server.queueAnswer("/invoicepur/getPur", standin::ScriptedAnswer::PassThrough());
    server.queueAnswer("/invoicepur/getPur",
                       standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"total":400,"totalPage":3,"purs":[]}})")
                           .after(std::chrono::milliseconds(3000)));
    server.clearRequests();
    modaldriver::WhenShown<CDlgWaitingImg>([this](CDlgWaitingImg* dialog) {
        // ESC must wait for the third request. Pressed earlier, it would stop the walk with fewer
        // than two pages collected.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return reads() == 3; }));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    allPagesBox()->click();
    // Two full pages make 2 * 150 = 300. The remaining 100 were never taken, so the box below must
    // not claim all of them.
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 300u);
    for (int row = 0; row < Peek(*page).list()->GetItemCount(); ++row) EXPECT_TRUE(Peek(*page).list()->GetCheck(row)) << row;
    EXPECT_FALSE(allPagesBox()->isChecked());
}

TEST_F(PurchaseActionsTest, AnAbsurdPageCountIsSaidOnceReadsNoFurtherAndKeepsTheSelection)
{
    const int chosen = add(Purchase{});
    const int other = add(Purchase{});
    open();
    tick({chosen});
    // The service names 2147483647 pages and holds its answer until the waiting animation came up,
    // which only a live window shows.
    const std::string absurd = listAnswer({chosen, other}, 2147483647);
    std::promise<void> waitingShown;
    // The handler is stored as a copyable function, so it needs a shared_future, as a plain future
    // can only be moved. The flag is shared for the same reason.
    std::shared_future<void> shown = waitingShown.get_future().share();
    auto asked = std::make_shared<std::atomic<bool>>(false);
    server.addHandler("/invoicepur/getPur", [absurd, shown, asked](const standin::RecordedRequest&, standin::ServiceContext&) {
        *asked = true;
        // The wait has a limit, so the request is still answered if the waiting window never
        // appears, and the test fails instead of hanging.
        shown.wait_for(std::chrono::milliseconds(testsupport::kPatientMs));
        return standin::Reply::Coded(absurd);
    });
    bool liveWhileAsked = false;
    modaldriver::WhenShown<CDlgWaitingImg>([&](CDlgWaitingImg* dialog) {
        // The window keeps running its events while the request is held.
        liveWhileAsked = testsupport::WaitUntil([&] { return asked->load(); }) && dialog->isVisible();
        waitingShown.set_value();
    });
    allPagesBox()->click();
    EXPECT_TRUE(liveWhileAsked);
    // The count is refused after the first answer, so no second page is requested.
    EXPECT_EQ(reads(), 1u);
    EXPECT_EQ(messages.texts(), QStringList{PageWalk::RefusedCountText(2147483647)});
    EXPECT_EQ(messages.requests().back().flags, unsigned(platform::MsgOk | platform::MsgIconError));
    // The refused answer also listed the other invoice, but nothing from it enters the selection.
    EXPECT_EQ(chosenIds(), std::vector<int>{chosen});
    EXPECT_FALSE(allPagesBox()->isChecked());
    EXPECT_FALSE(Peek(*page).waitingDialog()->isVisible());
}

// ---- 自动关联 and 忽略本警告 ----

TEST_F(PurchaseActionsTest, AutoBindShowsTheAnswerAndStartsPolling)
{
    addPassed(1);
    open();
    server.queueAnswer("/invoicepur/autobind",
                       standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":"已关联3张附件"})"));
    click(Page::ButtonAutoBind);
    EXPECT_EQ(sent("/invoicepur/autobind", "uid"), std::vector<std::string>{std::to_string(theCurrentUser.uid)});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("已关联3张附件")});
    EXPECT_EQ(messages.requests().back().flags, unsigned(platform::MsgOk));
    EXPECT_TRUE(page->IsTimerRunning(CaptureHost::kPollTimer));
    EXPECT_EQ(reads(), 1u);

    // A refusal shows the service's message and reads nothing.
    server.queueAnswer("/invoicepur/autobind", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"系统繁忙"})"));
    server.clearRequests();
    // The successful run above left the poll timer running. It is stopped here so that the last
    // check shows whether the refusal started it.
    page->KillTimer(CaptureHost::kPollTimer);
    click(Page::ButtonAutoBind);
    EXPECT_EQ(messages.texts().back(), QStringLiteral("系统繁忙"));
    EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
    EXPECT_EQ(reads(), 0u);
    EXPECT_FALSE(page->IsTimerRunning(CaptureHost::kPollTimer));
}

TEST_F(PurchaseActionsTest, IgnoreWarningKeepsTheInvoiceSelectedWithItsNewResults)
{
    add(Purchase{});
    const int warned = add(Purchase::InState(5).check("ocrRecog", 1).check("repeatEntry", 6, "疑似重复录入"));
    open();
    tick({warned});
    // Ticking and selecting are separate: the tick puts the invoice into the chosen ones, while
    // the selected row makes it the current invoice, whose warning the button ignores.
    Peek(*page).list()->SetSelectedItem(1);
    ASSERT_EQ(page->currentInvoice().invId, warned);
    auto* ignore = controlAs<QWidget>(Page::ButtonIgnoreWarning);
    ASSERT_FALSE(ignore->isHidden());

    server.clearRequests();
    click(Page::ButtonIgnoreWarning);
    EXPECT_EQ(sent("/invoicepur/IgnoreWarning", "invId"), std::vector<std::string>{std::to_string(warned)});
    EXPECT_EQ(Peek(*page).list()->GetSelectedItem(), 1);
    EXPECT_EQ(page->currentInvoice().invId, warned);
    EXPECT_EQ(page->currentInvoice().examineStateCode, Page::CheckPassed);
    EXPECT_TRUE(ignore->isHidden());
    EXPECT_TRUE(controlAs<QLabel>(Page::StaticResultText)->text().isEmpty());
    // The chosen entry follows the new state and the row stays ticked.
    ASSERT_EQ(chosenIds(), std::vector<int>{warned});
    // The chosen entries carry their own state, so refreshing the current invoice alone would
    // leave the old state here.
    EXPECT_EQ(Peek(*page).checkedInvoices().front().examineStateCode, Page::CheckPassed);
    EXPECT_TRUE(Peek(*page).list()->GetCheck(1));
    EXPECT_FALSE(page->IsTimerRunning(CaptureHost::kPollTimer));
}

// ---- the correction dialog ----

TEST_F(PurchaseActionsTest, TheInvoiceTheCorrectionDialogShowedLastIsSelectedAfterwards)
{
    const int first = add(Purchase{});
    const int second = add(Purchase{});
    add(Purchase{});
    open();
    page->OnBnClickedFirstPage();
    int opened = 0;
    int mode = 0;
    size_t records = 0;
    // The hook is set before the double click, because that click opens the dialog and the hook is
    // what closes it again.
    modaldriver::WhenShown<CDlgBillInputModify>([&](CDlgBillInputModify* dialog) {
        opened = dialog->m_invoice.invId;
        mode = dialog->m_nMode;
        records = dialog->m_vecInvoices.size();
        // Moves from the first record to the second before closing, so the selected row afterwards
        // must be 1 rather than the double-clicked 0.
        dialog->OnBnClickedNext();
        dialog->reject();
    });
    // Column 3 keeps the double click away from column 0, where a click ticks the row.
    const QRect cell = Peek(*page).list()->GetSubItemRect(0, 3);
    QTest::mouseDClick(Peek(*page).list()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(opened, first);
    EXPECT_EQ(mode, int(CDlgBillInputModify::PurchasePage));
    EXPECT_EQ(records, 3u);
    EXPECT_EQ(Peek(*page).list()->GetSelectedItem(), 1);
    EXPECT_EQ(page->currentInvoice().invId, second);
    EXPECT_FALSE(page->IsTimerRunning(CaptureHost::kPollTimer));  // closed without saving
}

// Closing 修改发票信息 gives the keyboard back to the list with its cursor on the invoice the
// dialog showed, also when a change in it has the page read again in another order: the next
// arrow key goes on from that invoice.
TEST_F(PurchaseActionsTest, AfterTheCorrectionDialogTheArrowKeysGoOnFromTheOpenedInvoice)
{
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(add(Purchase{}));
    open();
    page->OnBnClickedFirstPage();
    CListCtrlCl& list = *Peek(*page).list();
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "re-read in another order" : "closed unchanged");
        // Each pass begins with a fresh read, and the expected rows are worked out from the order
        // it gives.
        page->ReloadFirstPage();
        const std::vector<int> before = shownIds();
        ASSERT_EQ(before.size(), 5u);
        list.setFocus();
        // Keyboard focus may arrive only after events have run, so the double click waits for it
        // and for all five rows.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list.model()->rowCount() == 5 && list.hasFocus(); }));
        int opened = 0;
        modaldriver::WhenShown<CDlgBillInputModify>([&](CDlgBillInputModify* dialog) {
            opened = dialog->m_invoice.invId;
            // Swaps the third and fourth invoices in the next read, so the opened one moves from
            // row 2 to row 3.
            if (changed) answerNextReadWith({before[0], before[1], before[3], before[2], before[4]});
            dialog->reject();
        });
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetSubItemRect(2, 3).center());
        ASSERT_EQ(opened, before[2]);
        // The same invoice is expected in both passes, in row 2 when unchanged and in row 3 after
        // the swap. A cursor that merely kept its row number would pass the first and fail the
        // second.
        const int row = changed ? 3 : 2;
        ASSERT_EQ(shownIds().at(size_t(row)), opened);
        testsupport::ExpectKeyboardBackOnRow(list, row, page->windowHandle());
    }
}
