// The purchase invoice page against the demo stand-in: its page reads, paging, rows, polling,
// check results, columns and preview.

#include "PurchasePageFixture.h"

#include "foundation/AnswerFailureText.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "support/ServiceOutage.h"
#include "support/ClosedPort.h"
#include "support/FetchesEnded.h"
#include "support/HaruPdfBytes.h"
#include "support/JpegBytes.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/ColumnChooser.h"
#include "uikit/SlowReadSign.h"
#include "uikit/WidgetPixels.h"
#include "webservice/TransferLimits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

using namespace purchasetest;
using Page = CViewBillInputPurchase;

namespace {

// The two row colours RowsShowStateColoursTipsAndTheAttachmentMark looks for: a state 1 row has to
// be painted near kRed, a state 5 row near kAmber. They are matched with a tolerance of 30, which
// leaves room for smoothed text edges.
const QColor kRed(255, 0, 0);
const QColor kAmber(237, 175, 31);

}  // namespace

// Builds the page by hand instead of through open(), because open() clears the recorded requests
// as its last step and would wipe out the very read that is examined here.
TEST_F(PurchasePageTest, FirstReadCarriesTheUserTheSettingsSetAndTheRowsThatFit)
{
    addPassed(3);
    page = std::make_unique<Page>(nullptr, nullptr);
    page->resize(1400, 900);
    page->show();
    page->OnInitialUpdate();

    // Exactly one read: building, sizing and showing the page must not add reads of their own to
    // the one that sets it up.
    ASSERT_EQ(reads(), 1u);
    EXPECT_EQ(lastSent("uid"), std::to_string(theCurrentUser.uid));
    EXPECT_EQ(lastSent("setId"), std::to_string(theConfig.m_vecCompany.front().setId));
    EXPECT_EQ(lastSent("examineState"), "");
    EXPECT_EQ(lastSent("collectionType"), "");
    EXPECT_EQ(lastSent("page"), "1");
    // The length asked for is the number of rows that fit, which depends on the page's size. That
    // is why the page is resized and shown before OnInitialUpdate.
    EXPECT_EQ(lastSent("length"), std::to_string(Peek(*page).list()->GetVisibleRowCount()));
    // With more than five rows to a page the three invoices are sure to fit on one, which the text
    // 共1页 3条 below relies on.
    EXPECT_GT(page->pageSize(), 5);
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);
    EXPECT_EQ(pageText(), QStringLiteral("共1页  3条"));
    EXPECT_EQ(controlAs<QLineEdit>(Page::EditPage)->text(), QStringLiteral("1"));
    EXPECT_TRUE(controlAs<QWidget>(Page::ButtonBarCode)->isHidden());
    EXPECT_TRUE(controlAs<QWidget>(Page::ButtonIgnoreWarning)->isHidden());
    // The picture tabs exist with the drawn face chosen.
    const auto* tabs = controlAs<QTabWidget>(Page::TabPictures);
    // These invoices carry no imgPath and collection type 1, and the drawn face at index 1 is the
    // tab in front, not the original picture at index 0.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("原始图片"));
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// Walks both filter combos through their entries. Position and code are different things: in the
// examine state combo index 1 sends "2", index 2 sends "1" and index 4 sends "5", while index 0
// sends an empty value for no filter. Adding or moving an entry means changing this table with it.
TEST_F(PurchasePageTest, FiltersSendTheirCodesAndStartAgainOnPageOne)
{
    addPassed(2);
    open();
    const struct {
        Page::Control combo;
        int index;
        const char* field;
        const char* value;
    } cases[] = {
        {Page::ComboExamineState, 1, "examineState", "2"}, {Page::ComboExamineState, 2, "examineState", "1"},
        {Page::ComboExamineState, 3, "examineState", "3"}, {Page::ComboExamineState, 4, "examineState", "5"},
        {Page::ComboExamineState, 0, "examineState", ""},  {Page::ComboCollectionType, 1, "collectionType", "1"},
        {Page::ComboCollectionType, 2, "collectionType", "3"}, {Page::ComboCollectionType, 3, "collectionType", "4"},
        {Page::ComboCollectionType, 4, "collectionType", "5"}, {Page::ComboCollectionType, 0, "collectionType", ""},
    };
    // The requests are not cleared between cases, so lastSent could still return an older read.
    // That does not hide a missing one, since each case expects another value than the read before
    // it carried for the same field: after "5" comes "", and the first collection type case
    // expects "1" where "" was sent before.
    for (const auto& c : cases) {
        auto* combo = controlAs<QComboBox>(c.combo);
        // Setting the index from code does not make Qt emit activated, which stands for a choice
        // by the user, so the test emits it itself.
        combo->setCurrentIndex(c.index);
        emit combo->activated(c.index);
        EXPECT_EQ(lastSent(c.field), c.value) << combo->itemText(c.index).toStdString();
        EXPECT_EQ(lastSent("page"), "1");
    }
    EXPECT_EQ(controlAs<QComboBox>(Page::ComboExamineState)->itemText(4), QStringLiteral("疑似错票"));
    EXPECT_EQ(controlAs<QComboBox>(Page::ComboCollectionType)->itemText(2), QStringLiteral("EXCEL录入"));
}

// Drives the four paging buttons and then the page edit over a list of three pages. Both tables
// are sequences: each step starts from the page the step before left, so the entries can't be
// reordered on their own.
TEST_F(PurchasePageTest, PagingButtonsAndThePageEdit)
{
    open();
    const int perPage = page->pageSize();
    // One invoice more than two full pages: with 20 rows to a page that makes 41 invoices, the
    // third page holding a single row. The number has to come from pageSize(), as the rows that
    // fit depend on the page's size.
    addPassed(2 * perPage + 1);  // three pages
    // open() read the list while it was still empty, so the page knows its three pages only after
    // another read.
    page->ReloadFirstPage();
    ASSERT_EQ(Peek(*page).pageCount(), 3);

    const struct {
        const char* step;
        std::function<void()> act;
        int page;  // 0: nothing sent
    } steps[] = {
        {"first on page 1", [&] { page->OnBnClickedFirstPage(); }, 0},
        {"previous on page 1", [&] { page->OnBnClickedPrevPage(); }, 0},
        {"next", [&] { page->OnBnClickedNextPage(); }, 2},
        {"last", [&] { page->OnBnClickedLastPage(); }, 3},
        {"next on the last", [&] { page->OnBnClickedNextPage(); }, 0},
        {"last on the last", [&] { page->OnBnClickedLastPage(); }, 0},
        {"previous", [&] { page->OnBnClickedPrevPage(); }, 2},
        {"first", [&] { page->OnBnClickedFirstPage(); }, 1},
    };
    for (const auto& s : steps) {
        // Clearing before the step makes lastSent answer "<no request>" if the step sends nothing,
        // so a read left over from an earlier step can't pass for this one.
        server.clearRequests();
        s.act();
        if (s.page == 0) {
            EXPECT_EQ(reads(), 0u) << s.step;
        } else {
            EXPECT_EQ(lastSent("page"), std::to_string(s.page)) << s.step;
            EXPECT_EQ(Peek(*page).currentPage(), s.page) << s.step;
            // Going to another page must leave the poll timer running, so that the rows now shown
            // are kept up to date as well.
            EXPECT_TRUE(page->IsTimerRunning(CaptureHost::kPollTimer)) << s.step;
        }
    }

    auto* edit = controlAs<QLineEdit>(Page::EditPage);
    const struct {
        const char* typed;
        // The edit starts on page 1, where the buttons ended. "1" and the final "3" name the page
        // already shown and send nothing. Numbers outside the range are brought into it: "-2"
        // reads page 1 and "99" page 3, and "abc" counts as page 1. "0" also ends on page 1 but is
        // read although page 1 is shown, so the comparison with the current page is made on what
        // was typed, not on the corrected number.
        int page;  // 0: nothing sent
    } typed[] = {{"1", 0}, {"0", 1}, {"3", 3}, {"-2", 1}, {"2", 2}, {"abc", 1}, {"99", 3}, {"3", 0}};
    for (const auto& t : typed) {
        server.clearRequests();
        edit->setText(QString::fromUtf8(t.typed));
        page->OnPageEditEnter();
        if (t.page == 0) {
            EXPECT_EQ(reads(), 0u) << t.typed;
        } else {
            EXPECT_EQ(lastSent("page"), std::to_string(t.page)) << t.typed;
            // The edit must show the page really read, so "99" is replaced by "3".
            EXPECT_EQ(edit->text(), QString::number(t.page)) << t.typed;
        }
    }
}

// A read the service refuses, one it never takes and one it does not answer in time keep the rows,
// the page and its number as shown, and the status line says the list was not read and why; a read
// slower than a moment shows the busy sign. Once the service answers again the page reads and the
// words go.
TEST_F(PurchasePageTest, ARefusedOrUnansweredReadKeepsTheRowsShownAndSaysWhy)
{
    using namespace std::chrono_literals;
    // The reason for a failed read is written to the main frame's status line, so the page needs a
    // frame as its parent here, unlike in the other tests.
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    open();
    page->setParent(&frame);
    const int perPage = page->pageSize();
    // Two invoices more than one page holds give a second page of exactly two rows, which the last
    // read of this test counts.
    addPassed(perPage + 2);  // two pages
    page->ReloadFirstPage();
    ASSERT_EQ(Peek(*page).pageCount(), 2);
    // Column 4 is the invoice number, after the box, the attachment mark, the serial number and
    // the examine state. Comparing the numbers shows that the same invoices are still listed, not
    // merely as many.
    const QStringList numbers = listColumn(4);
    const QString pageSummary = pageText();
    bool busySeen = false;
    // The sign can come and go while the read is under way and must be gone afterwards, so looking
    // at it after the read would miss it. The flag gathers each change with |= and keeps a true
    // once seen.
    QObject::connect(&page->readSign(), &SlowReadSign::changed, page.get(), [&busySeen](bool shown) { busySeen |= shown; });

    const int closedPort = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);
    // The address and the limits are kept so that each round can put them back; both reach beyond
    // this page, and a change left standing would break the reads that follow.
    const QByteArray serviceUrl = QByteArray::fromStdString(server.baseUrl());
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    // The hung case delays its answer by ten seconds. Shortened limits let the read give up well
    // before that.
    const webservice::TransferLimits shortPosts = testsupport::WithShortPosts(limits);
    // Three ways for a read to fail, each with the reason the status line must give: the service's
    // own msg when it refuses, and the text AnswerFailureText has for the code when no answer
    // comes. slow asks for the busy sign to have been seen; where it is false, nothing is demanded
    // either way.
    const struct {
        const char* name;
        std::function<void()> breakService;
        QString why;
        bool slow;
    } cases[] = {
        {"refused",
         [&] { server.setAnswer("/invoicepur/getPur", standin::ScriptedAnswer::Json(R"({"code":500,"msg":"系统繁忙"})")); },
         QStringLiteral("系统繁忙"), false},
        {"stopped",
         [&] { qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8()); },
         AnswerFailureText(-1, QString()), false},
        {"hung",
         [&] {
             webservice::SetTransferLimits(shortPosts);
             server.setAnswer("/invoicepur/getPur", standin::ScriptedAnswer::PassThrough().after(10s));
         },
         AnswerFailureText(kNoTimelyAnswerCode, QString()), true},
    };
    // Three ways to start a read that would change what is shown. Each is run against each kind of
    // failure, nine rounds in all, and each has to leave page 1 with its rows untouched.
    const struct {
        const char* name;
        std::function<void()> act;
    } reads[] = {
        {"next page", [&] { page->OnBnClickedNextPage(); }},
        {"filter", [&] {
             auto* combo = controlAs<QComboBox>(Page::ComboExamineState);
             combo->setCurrentIndex(1);
             emit combo->activated(1);
         }},
        {"page edit", [&] {
             controlAs<QLineEdit>(Page::EditPage)->setText(QStringLiteral("2"));
             page->OnPageEditEnter();
         }},
    };
    for (const auto& c : cases) {
        for (const auto& r : reads) {
            const std::string what = std::string(c.name) + ", " + r.name;
            c.breakService();
            busySeen = false;
            // Without this the words of the round before could satisfy the check although the
            // present read reported nothing.
            frame.ClearPageStatusText();
            r.act();
            // The service is mended as soon as the action returns and before anything is checked.
            // The failed read is over by then, and the read at the end of the round needs a
            // working service.
            qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
            webservice::SetTransferLimits(limits);
            server.clearAnswers("/invoicepur/getPur");
            EXPECT_EQ(listColumn(4), numbers) << what;
            EXPECT_EQ(Peek(*page).currentPage(), 1) << what;
            // In the page edit round "2" was typed, so the edit has to be set back to the page
            // that is still shown.
            EXPECT_EQ(controlAs<QLineEdit>(Page::EditPage)->text(), QStringLiteral("1")) << what;
            EXPECT_EQ(pageText(), pageSummary) << what;
            EXPECT_EQ(frame.statusText(), QStringLiteral("发票列表未能读取：%1 仍显示此前读取的内容。").arg(c.why)) << what;
            if (c.slow) {
                EXPECT_TRUE(busySeen) << what;
            }
            EXPECT_FALSE(page->readSign().IsShown()) << what;
            // Back to the whole list, read from the service that answers again.
            auto* combo = controlAs<QComboBox>(Page::ComboExamineState);
            // The filter round leaves the combo on entry 1. Choosing entry 0 makes a good read of
            // page 1 without a filter, so each round starts from the same state; the assertion
            // after it ends the test if that fails, as the later rounds would mean nothing.
            combo->setCurrentIndex(0);
            emit combo->activated(0);
            ASSERT_EQ(listColumn(4), numbers) << what;
        }
    }

    // The service answers again: the next page is read and the words go.
    page->OnBnClickedNextPage();
    EXPECT_EQ(Peek(*page).currentPage(), 2);
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 2);
    EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();
    // The page is now a child of the frame but is owned by the fixture's pointer too. It has to be
    // destroyed here, while the frame lives: otherwise the frame would delete it at the end of the
    // test and the fixture a second time.
    page.reset();
}

// With no invoices the page count is 0 while the current page stays 1, so next and last must not
// take 0 for a page to go to. open() has cleared its own read, hence the expected count of 0
// covers the two clicks alone.
TEST_F(PurchasePageTest, AnEmptyListLeavesNextAndLastIdle)
{
    open();
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 0);
    EXPECT_EQ(pageText(), QStringLiteral("共0页  0条"));
    page->OnBnClickedNextPage();
    page->OnBnClickedLastPage();
    EXPECT_EQ(reads(), 0u);
    EXPECT_EQ(Peek(*page).currentPage(), 1);
}

TEST_F(PurchasePageTest, RowsShowStateColoursTipsAndTheAttachmentMark)
{
    Purchase withAttachment = Purchase::InState(1).check("ocrRecog", 1).check("autoVer", 2, "查无此票");
    withAttachment.annexid = "77";
    const int failed = add(withAttachment);
    // Both checks have code 4 and a message. The tip expected for this row further down is the one
    // of repeatEntry, 疑似重复, and not the 识别中 of ocrRecog.
    const int suspected = add(Purchase::InState(5).check("ocrRecog", 4, "识别中").check("repeatEntry", 4, "疑似重复"));
    Purchase attachment = Purchase::InState(2);
    attachment.invoiceType = invoicekind::kAttachment;
    attachment.annexid = "78";
    // The service lists no attachment records; one that came anyway gets no paper clip.
    answerNextReadWith({failed, suspected, add(attachment)});
    // The answer must be queued before this call, since open() makes the read that takes it. The
    // ids in it fix the rows: 0 the failed, 1 the suspected, 2 the attachment record.
    open();
    ASSERT_EQ(Peek(*page).list()->GetItemCount(), 3);
    CListCtrlCl& list = *Peek(*page).list();
    // Columns: 0 box, 1 attachment mark, then 序号, 审核状态, 发票号码 ...
    EXPECT_EQ(list.GetColumnTitle(3), QStringLiteral("审核状态"));
    EXPECT_EQ(listColumn(2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(list.GetItemText(0, 3), QStringLiteral("查验失败"));
    EXPECT_EQ(list.GetItemText(0, 4), QString::number(10000000 + failed));

    // The first tip is read through the model's tooltip role, the way Qt asks for it when the
    // mouse rests on a cell; the other two go through the list's own method.
    EXPECT_EQ(list.model()->index(0, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("查无此票"));
    EXPECT_EQ(list.GetItemToolTip(1, 3), QStringLiteral("疑似重复"));
    EXPECT_TRUE(list.GetItemToolTip(2, 3).isEmpty());

    // Row colours, painted without a selection.
    list.SetSelectedItem(-1);
    // The viewport is grabbed rather than the whole list, so that the cell rectangles fit the
    // picture without an offset for the header. One picture serves all the colour counts below.
    const QImage shot = widgetpixels::Grab(*list.viewport());
    EXPECT_GT(widgetpixels::CountNear(shot, list.GetSubItemRect(0, 4), kRed, 30), 0);
    EXPECT_GT(widgetpixels::CountNear(shot, list.GetSubItemRect(1, 4), kAmber, 30), 0);
    // The third row is in state 2 and must have neither colour, which also shows that the counts
    // above don't come from something painted in every row.
    EXPECT_EQ(widgetpixels::CountNear(shot, list.GetSubItemRect(2, 4), kAmber, 30), 0);
    EXPECT_EQ(widgetpixels::CountNear(shot, list.GetSubItemRect(2, 4), kRed, 30), 0);

    // The paper clip: only on a real invoice with attachments.
    const QColor clip(0x8c, 0x8c, 0x8c);
    // Rows 0 and 2 both have an annexid, "77" and "78", so that alone does not bring the clip: the
    // invoice type kAttachment has to keep it away.
    EXPECT_GT(widgetpixels::CountNear(shot, list.GetSubItemRect(0, 1), clip, 20), 0);
    EXPECT_EQ(widgetpixels::CountNear(shot, list.GetSubItemRect(2, 1), clip, 20), 0);
}

// Three things must agree: the ticked invoices the page keeps, the box in the header and the box
// for all pages. With two invoices, one tick leaves both boxes empty and the second fills them; a
// click on the header then unticks everything, and another ticks it again.
TEST_F(PurchasePageTest, TicksMakeTheSelectionAndTheBoxesFollowIt)
{
    addPassed(2);
    open();
    CListCtrlCl& list = *Peek(*page).list();
    auto* allPages = controlAs<QCheckBox>(Page::CheckAllPages);
    page->OnNMClickList(0, 0);
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 1u);
    EXPECT_FALSE(list.GetHeaderCheck());
    EXPECT_FALSE(allPages->isChecked());
    page->OnNMClickList(1, 0);
    EXPECT_TRUE(list.GetHeaderCheck());
    EXPECT_TRUE(allPages->isChecked());  // as many ticked as the service counts
    page->OnNMClickList(1, 3);           // outside the box column: no flip
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 2u);
    page->OnHdnItemclickList(0);
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(allPages->isChecked());
    page->OnHdnItemclickList(0);
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 2u);
    // The selection survives a re-read of the page.
    page->OnBnClickedFirstPage();
    // The paging button sends nothing while page 1 is shown, so it is this call that reads the
    // rows again. The ticks have to be put back onto the new rows from the selection the page
    // keeps.
    page->RefreshList(ListRefreshStep::ReloadCurrentPage);
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
}

// ---- polling ----

TEST_F(PurchasePageTest, PollingRunsWhileAnInvoiceIsInCheckThenLooksOnceMore)
{
    // Follows the two timers in turn: the poll timer runs while a listed invoice is in state 4 and
    // stops when none is, then the second look timer makes a single further read and stops as
    // well.
    Purchase inCheck = Purchase::InState(4);
    inCheck.pendingPolls = 3;  // still in check for the first reads
    add(inCheck);
    open();
    page->SetPollIntervals(100, 400);
    // Starts the poll timer with the short interval just set, so the test does not hang on the one
    // open() may have left running.
    page->SetTimer(CaptureHost::kPollTimer, page->PollInterval());

    ASSERT_TRUE(testsupport::WaitUntil([&] { return !page->IsTimerRunning(CaptureHost::kPollTimer); }));
    EXPECT_NE(Peek(*page).pageInvoices().front().examineStateCode, Page::InCheck);
    EXPECT_NE(Peek(*page).list()->GetItemText(0, 3), QStringLiteral("查验中"));
    // The read made by open() already uses up one of the three during which the invoice stays in
    // check, so at least two more have to come from the timer.
    EXPECT_GE(reads(), 2u);
    EXPECT_TRUE(page->IsTimerRunning(Page::kSecondLookTimer));
    // Taken after the poll timer has stopped, so whatever is read beyond this number belongs to
    // the second look.
    const size_t byTimerOne = reads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !page->IsTimerRunning(Page::kSecondLookTimer); }));
    EXPECT_EQ(reads(), byTimerOne + 1);
    QTest::qWait(600);  // time is the subject: a poll interval and more pass without another read
    EXPECT_EQ(reads(), byTimerOne + 1);
}

TEST_F(PurchasePageTest, PolledRowsGrowAndShrinkAtTheBottomAndAFailedReadKeepsThem)
{
    const int first = add(Purchase{});
    add(Purchase{});
    open();
    page->SetPollIntervals(100, 100);
    const QString firstNumber = Peek(*page).list()->GetItemText(0, 4);

    // A new capture appears at the bottom while it is checked.
    Purchase fresh = Purchase::InState(4);
    // Far more reads than the test makes, so the invoice stays in check throughout and the polling
    // does not end by itself.
    fresh.pendingPolls = 1000;
    const int captured = add(fresh);
    page->SetTimer(CaptureHost::kPollTimer, page->PollInterval());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    EXPECT_EQ(Peek(*page).list()->GetItemText(2, 4), QString::number(10000000 + captured));
    EXPECT_EQ(Peek(*page).list()->GetItemText(0, 4), firstNumber);
    EXPECT_EQ(pageText(), QStringLiteral("共1页  3条"));

    // A failing read changes nothing and the polling goes on.
    server.setAnswer("/invoicepur/getPur", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":"系统繁忙"})"));
    // Waiting for three more reads shows that the timer outlives failures: one read alone might
    // have been on its way before the bad answer was set.
    const size_t before = reads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return reads() >= before + 3; }));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);
    EXPECT_EQ(Peek(*page).total(), 3);
    EXPECT_TRUE(page->IsTimerRunning(CaptureHost::kPollTimer));

    // The service answers again without the first invoice: the rows move up, the last goes.
    server.clearAnswers();
    removeInvoice(first);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 2; }));
    // The captured invoice was in row 2 and must now be in row 1, so the rows were filled anew
    // from the answer and not merely cut off at the end.
    EXPECT_EQ(Peek(*page).list()->GetItemText(1, 4), QString::number(10000000 + captured));
    EXPECT_EQ(Peek(*page).pageInvoices().size(), 2u);
}

TEST_F(PurchasePageTest, ASlowAnswerIsNeverOverlappedByTheNextTick)
{
    addPassed(1);
    open();
    page->SetPollIntervals(50, 50);
    // The answer is held back for 1500 ms while the timer ticks every 50 ms. The test looks again
    // about 1000 ms after the read was sent, when the answer is still out, so a second request by
    // then could only come from an overlapping tick.
    server.queueAnswer("/invoicepur/getPur",
                       standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"total":1,"totalPage":1,"purs":[]}})")
                           .after(std::chrono::milliseconds(1500)));
    page->SetTimer(CaptureHost::kPollTimer, page->PollInterval());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return reads() == 1; }));
    QTest::qWait(1000);  // time is the subject: twenty ticks' worth while the answer is out
    EXPECT_EQ(reads(), 1u);
    // The delayed answer may still be out here, so the page's jobs are stopped before the fixture
    // takes the page down.
    page->stopJobs();
}

// ---- check results ----

TEST_F(PurchasePageTest, CheckResultsPanelButtonsReasonAndIgnoreButton)
{
    // Which codes get a button and which message becomes the reason. Codes 0 and 4 give no button;
    // 1, 2 and 6 do, so the last case has three. A failure (2) takes precedence over a warning
    // (6), and of two warnings the text expected is 重复, that of repeatEntry. The ignore button
    // shows when there are warnings but no failure.
    const struct {
        const char* name;
        Purchase invoice;
        size_t buttons;
        const char* reason;
        bool ignoreShown;
    } cases[] = {
        {"codes 0 and 4", Purchase::InState(2).check("ocrRecog", 0).check("redChapter", 4), 0, "", false},
        {"failure before warning", Purchase::InState(1).check("ocrRecog", 2, "识别失败").check("redChapter", 6, "无红章"), 2,
         "识别失败", false},
        {"warnings only", Purchase::InState(5).check("ocrRecog", 6, "模糊").check("redChapter", 1).check("repeatEntry", 6, "重复"),
         3, "重复", true},
    };
    for (const auto& c : cases) {
        // Marks the invoices of the case before as stored, as SetUp does with the user's own, so
        // the new invoice is alone in the list and its results are the ones in the panel.
        server.context().model.write([&](standin::model::ModelData& data) {
            for (auto* invoice : data.invoices.all())
                if (invoice->uid == theCurrentUser.uid) invoice->putIn = true;
            return 0;
        });
        add(c.invoice);
        // open() builds the new page before its assignment would destroy the old one. Resetting
        // first keeps two pages from living side by side.
        page.reset();
        open();
        const CheckResultPanel& panel = page->checkPanel();
        EXPECT_EQ(panel.Buttons().size(), c.buttons) << c.name;
        const auto* reason = controlAs<QLabel>(Page::StaticResultText);
        EXPECT_EQ(reason->text(), QString::fromUtf8(c.reason)) << c.name;
        const auto* ignore = controlAs<QWidget>(Page::ButtonIgnoreWarning);
        EXPECT_EQ(!ignore->isHidden(), c.ignoreShown) << c.name;
        if (c.ignoreShown) {
            // The two must not overlap: the button ends to the left of where the reason begins.
            EXPECT_LT(ignore->geometry().right(), reason->geometry().left()) << c.name;
        }
    }
}

// ---- columns ----

namespace {

// findChildren searches all levels, so an entry inside a submenu is found too. Returns the first
// with that text or null; the action belongs to the menu and must not be used after the menu is
// replaced.
QAction* MenuItem(QMenu& menu, const QString& title)
{
    for (QAction* item : menu.findChildren<QAction*>())
        if (item->text() == title) return item;
    return nullptr;
}

// The order strings as the settings hold them, in the order of the settings entries and not of the
// columns on the screen, so a place in this list always means the same column.
QStringList Orders()
{
    QStringList list;
    for (const TitleFieldInfo& entry : theConfig.m_vecTitleField) list << entry.OrderIndex;
    return list;
}

}  // namespace

// Only the first three digits may change, as the last three belong to view 2. Hiding 发票号码 turns
// 004007 into 999007, and the shown columns behind it close the gap: 005006 becomes 004006, 006005
// becomes 005005, 007004 becomes 006004. Shown again it does not return to its old place but goes
// behind the highest number, 006, as 007007.
TEST_F(PurchasePageTest, HidingAndShowingAColumnRenumbersViewOneOnly)
{
    addPassed(1);
    open();
    auto menu = Peek(*page).columnChooser().BuildMenu(page.get());
    ASSERT_TRUE(MenuItem(*menu, QStringLiteral("审核状态")));
    // The examine state column is offered in the menu but greyed, so the user can't hide it.
    EXPECT_FALSE(MenuItem(*menu, QStringLiteral("审核状态"))->isEnabled());
    EXPECT_TRUE(MenuItem(*menu, QStringLiteral("发票号码"))->isEnabled());

    // 发票号码 has view-1 order 4 among the shown 2 to 7.
    page->OnColumnCommand(MenuItem(*menu, QStringLiteral("发票号码"))->data().toInt());
    EXPECT_EQ(Orders(), (QStringList{"002009", "003008", "999007", "004006", "005005", "006004", "999003"}));
    EXPECT_EQ(Peek(*page).list()->GetColumnTitle(4), QStringLiteral("发票类型"));
    EXPECT_EQ(Peek(*page).list()->GetItemText(0, 4), Peek(*page).list()->GetItemText(0, 4));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 1);

    // The menu is built afresh because the earlier one reflects the columns before the change.
    menu = Peek(*page).columnChooser().BuildMenu(page.get());
    page->OnColumnCommand(MenuItem(*menu, QStringLiteral("发票号码"))->data().toInt());
    EXPECT_EQ(Orders(), (QStringList{"002009", "003008", "007007", "004006", "005005", "006004", "999003"}));
    EXPECT_EQ(Peek(*page).list()->GetColumnTitle(Peek(*page).list()->GetColumnCount() - 1), QStringLiteral("发票号码"));
}

TEST_F(PurchasePageTest, ADraggedOrderComesBackOnTheNextPageAndRowsOpenNoMenu)
{
    addPassed(1);
    open();
    QHeaderView* header = Peek(*page).list()->horizontalHeader();
    // 金额 (logical 7) dragged to display position 2.
    header->moveSection(7, 2);
    // Lets whatever the move has posted run before the page is destroyed.
    QCoreApplication::processEvents();
    page.reset();
    open();
    // This page is a new object, so the order has to have outlived the old one. 金额 now stands at
    // 2, and 序号, which was there, has moved on to 3.
    EXPECT_EQ(Peek(*page).list()->GetColumnTitle(2), QStringLiteral("金额"));
    EXPECT_EQ(Peek(*page).list()->GetColumnTitle(3), QStringLiteral("序号"));

    // A right click on a row opens no menu.
    const QRect cell = Peek(*page).list()->GetSubItemRect(0, 3);
    QTest::mouseClick(Peek(*page).list()->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// ---- the selected invoice and its preview ----

TEST_F(PurchasePageTest, PreviewPicksItsTabAndFetchesOnlyThePicture)
{
    server.context().files.put("img/scan.jpg", testsupport::JpegBytes(60, 40), true);
    server.context().files.put("img/pair.jpg", testsupport::JpegBytes(50, 50), true);
    Purchase scanned = Purchase::InState(2);
    scanned.imgPath = "img/scan.jpg";
    // Has the same picture as the scanned invoice and differs in its collection type alone, so it
    // is the type and not a missing picture that brings up the drawn face.
    Purchase manual = Purchase::InState(2);
    manual.collectionType = 4;
    manual.imgPath = "img/scan.jpg";
    Purchase ofd = Purchase::InState(2);
    // Two paths in one field, separated by a comma, with the OFD file first. The page has to pick
    // the JPEG and must not ask for the other.
    ofd.imgPath = "img/pair.ofd,img/pair.jpg";
    Purchase missing = Purchase::InState(2);
    missing.imgPath = "img/none.jpg";
    add(scanned);
    add(manual);
    add(ofd);
    add(missing);
    open();
    auto* tabs = controlAs<QTabWidget>(Page::TabPictures);
    // An empty path waits for any picture at all, for when the name under which it is kept can't
    // be known beforehand; otherwise exactly that path has to be shown.
    auto waitForPicture = [&](const QString& path) {
        return testsupport::WaitUntil([&] { return path.isEmpty() ? !page->shownImagePath().isEmpty() : page->shownImagePath() == path; });
    };

    // The first row was selected when it came: a scanned invoice shows its picture.
    ASSERT_TRUE(waitForPicture(QString()));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(page->imagePage()->isHidden());

    // Manual entry: the drawn face, and it stays chosen for the next invoice.
    Peek(*page).list()->SetSelectedItem(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->virtualTabChosen(); }));
    EXPECT_EQ(tabs->currentWidget(), page->facePage());

    // Going back to the picture tab by hand takes back the choice of the drawn face, so the next
    // invoices are shown by their pictures again.
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(page->virtualTabChosen());

    server.clearRequests();
    Peek(*page).list()->SetSelectedItem(2);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !server.requestsFor("/download/downloadImg").empty(); }));
    EXPECT_EQ(sent("/download/downloadImg", "fileName").front(), "img/pair.jpg");

    Peek(*page).list()->SetSelectedItem(3);
    // No file was stored under img/none.jpg, so the download fails. The failure picture appears on
    // the picture tab, without a switch to the drawn face.
    ASSERT_TRUE(waitForPicture(ImageFetcher::FailurePicture()));
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// The preview shows the chosen invoice only: the picture before goes at once, a picture long on its
// way shows the busy sign and is waited for (not failed after a second or two), and a download the
// service did not answer is tried again until the service answers.
TEST_F(PurchasePageTest, ThePreviewShowsOnlyTheChosenInvoiceWaitsForASlowPictureAndTriesAFailedOneAgain)
{
    using namespace std::chrono_literals;
    // The pictures differ in width, 60 and 30, so the width alone tells which one is shown; 0
    // stands for none.
    server.context().files.put("img/first.jpg", testsupport::JpegBytes(60, 40), true);
    server.context().files.put("img/slow.jpg", testsupport::JpegBytes(30, 30), true);
    Purchase first = Purchase::InState(2);
    first.imgPath = "img/first.jpg";
    Purchase slow = Purchase::InState(2);
    slow.imgPath = "img/slow.jpg";
    add(first);
    add(slow);
    open();
    // Short pauses between attempts, so that the retry after the dropped connection comes within
    // the time the test waits.
    for (ImageFetcher* fetcher : page->findChildren<ImageFetcher*>()) fetcher->SetRetryPauses(300, 300);
    auto shownWidth = [&] {
        const CRawImage* image = page->imagePage()->GetImage();
        return image ? image->GetWidth() : 0;
    };
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shownWidth() == 60; }));

    server.setAnswer("/download/downloadImg", standin::ScriptedAnswer::PassThrough().after(2500ms));
    Peek(*page).list()->SetSelectedItem(1);
    // Checked straight after the selection, with no waiting in between: the old picture has to go
    // as part of the selection, not when the next one arrives.
    EXPECT_EQ(shownWidth(), 0) << "the first invoice's picture is gone";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->imagePage()->IsShowingBusy(); }));
    EXPECT_EQ(shownWidth(), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shownWidth() == 30; }));
    EXPECT_FALSE(page->imagePage()->IsShowingBusy());
    EXPECT_NE(page->shownImagePath(), ImageFetcher::FailurePicture());

    // The service drops the connection: the failure shows, and once it answers again the picture comes.
    server.setAnswer("/download/downloadImg", standin::ScriptedAnswer::Dropped(standin::ScriptedAnswer::Drop::BeforeAnswer));
    Peek(*page).list()->SetSelectedItem(0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->shownImagePath() == ImageFetcher::FailurePicture(); }));
    server.clearAnswers("/download/downloadImg");
    // No invoice is selected anew after the service recovers, so the picture can only come from
    // the page's own further attempt.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shownWidth() == 60; }));
    EXPECT_NE(page->shownImagePath(), ImageFetcher::FailurePicture());
    EXPECT_EQ(page->currentInvoice().imgPath, QStringLiteral("img/first.jpg"));
}

TEST_F(PurchasePageTest, APdfShowsItsFirstPageAndQuickSelectionShowsTheLastInvoice)
{
    // A page of 200 by 100 points, blank, as its shape is all that counts. The file name ends in
    // capital .PDF, so the type has to be recognised whatever the case of the letters.
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Page pdfPage = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(pdfPage, 200);
    HPDF_Page_SetHeight(pdfPage, 100);
    server.context().files.put("img/scan.PDF", testsupport::SavedPdf(doc), true);
    server.context().files.put("img/small.jpg", testsupport::JpegBytes(30, 30), true);
    Purchase pdf = Purchase::InState(2);
    pdf.imgPath = "img/scan.PDF";
    Purchase small = Purchase::InState(2);
    small.imgPath = "img/small.jpg";
    add(pdf);
    add(small);
    auto shownWidth = [&] {
        const CRawImage* image = page->imagePage()->GetImage();
        return image ? image->GetWidth() : 0;
    };

    // The first row's PDF is shown as the picture of its first page (wider than high).
    open();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !page->shownImagePath().isEmpty(); }));
    EXPECT_NE(page->shownImagePath(), ImageFetcher::FailurePicture());
    // At one pixel per point the page would be 200 wide. More than 400 means it is drawn at over
    // twice that, and it can't be mistaken for the small picture's 30.
    EXPECT_GT(shownWidth(), 400);

    // The small picture is chosen and left before it came: the PDF stays.
    const QString firstShown = page->shownImagePath();
    Peek(*page).list()->SetSelectedItem(1);
    Peek(*page).list()->SetSelectedItem(0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->shownImagePath() != firstShown; }));
    // No download is left running: whatever the small picture's brought arrives now.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*page); }));
    // Delivers what the ended downloads may still have posted; only then does the width prove that
    // a late small picture did not replace the PDF.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->currentInvoice().imgPath, QStringLiteral("img/scan.PDF"));
    EXPECT_GT(shownWidth(), 400);
}

// ---- keys ----

TEST_F(PurchasePageTest, PagingKeysAndTheKeysThatGoNowhere)
{
    open();
    // Three pages again, with pageSize() taken from the open page; the reload then tells the page
    // about them.
    addPassed(2 * page->pageSize() + 1);
    page->ReloadFirstPage();
    Peek(*page).list()->setFocus();
    server.clearRequests();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;  // 0: nothing sent
    } keys[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::NoModifier, 2},   {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ShiftModifier, 0}, {Qt::Key_N, Qt::ControlModifier, 0},
    };
    // The keys continue from one another: Page Down leads from page 1 to 2, with Ctrl to the last,
    // 3; Page Up leads back to 2, with Ctrl to the first. Page Down with Shift and Ctrl+N must
    // send nothing and leave a row selected.
    for (const auto& k : keys) {
        server.clearRequests();
        QTest::keyClick(Peek(*page).list(), k.key, k.modifiers);
        if (k.page == 0) {
            EXPECT_EQ(reads(), 0u) << k.key;
            EXPECT_NE(Peek(*page).list()->GetSelectedItem(), -1);
        } else {
            EXPECT_EQ(lastSent("page"), std::to_string(k.page)) << k.key;
        }
    }
    // Enter in the page edit goes there; elsewhere the empty bar-code text is dropped.
    auto* edit = controlAs<QLineEdit>(Page::EditPage);
    edit->setFocus();
    edit->setText(QStringLiteral("3"));
    server.clearRequests();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(lastSent("page"), "3");
    Peek(*page).list()->setFocus();
    server.clearRequests();
    QTest::keyClick(Peek(*page).list(), Qt::Key_Return);
    EXPECT_EQ(reads(), 0u);
    // Enter in the list must not send a check request for a bar code that was never entered.
    EXPECT_TRUE(server.requestsFor("/invoicepur/verInvoicePur").empty());
}
