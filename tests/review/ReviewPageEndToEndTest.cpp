// The real program under Xvfb against the demo stand-in: the finance user opens 报销单审核, picks
// the second company and its second month, and double-clicks the first bill of the query list,
// which the page then shows in its bill layout; and he rejects a waiting bill with a typed reason,
// after which the navigator shows it again as rejected with that reason as the earlier one; and
// in the review dialog he saves the shown invoice into a folder typed into the folder dialog, and
// rejects the first invoice with a typed reason, the dialog moving on to the next.
// Screenshots "review-query.png", "review-page.png", "review-decision.png", "review-save-as.png" and
// "review-dialog.png".

#include "ReviewScreenPlaces.h"
#include "shell/DemoUserEndToEnd.h"

#include "review/CDlgExpenseManageInvoiceReject.h"

#include "standin/model/Bills.h"
#include "standin/model/ServiceModel.h"
#include "support/PdfPrintout.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// Places on the finance user's 1920x1080 main window.
const QPoint kSecondCompany(132, 262);
const QPoint kSecondMonth(300, 262);
// The state stamp over the title strip.
const QRect kStampArea(1400, 95, 160, 150);
// 另存为 in the review dialog, the choice's 确定 and the folder
// dialog's name box, from the dialogs' corners (the name box from the folder dialog's bottom).
const QPoint kSaveAsButton(1237, 681);
const QPoint kChoiceOk(62, 90);
const QPoint kFolderNameBox(300, -52);
// The check results pane at the foot of the invoices' column and the first row of the invoice list
// above it, from where the page drew 通过 and 浏览审核 on the screen of a waiting bill: the pane
// lays its rows out from its right edge and its foot, 驳回 beside 通过, its reason boxes as wide
// as the pane leaves them, and the list spans the column from under 浏览审核's left edge.
struct CheckResultsPlaces
{
    CheckResultsPlaces(const QRect& passButton, const QRect& browseButton, const QImage& screen)
        : pass(passButton)
        , reject(pass.center() - QPoint(pass.width() + 5, 0))
        , reasonEdit(pass.right() - 190, pass.top() - 41)
        , firstInvoiceRow(browseButton.left() + 2, 230, pass.right() - 1 - browseButton.left(), 16)
    {
        const int boxLeft = e2etest::EmptyBoxLeftEdge(screen, QPoint(pass.right() - 20, pass.top() - 15));
        const int left = boxLeft >= 0 ? boxLeft + 3 : pass.right() - 190;
        earlierReasonBox = QRect(left, pass.top() - 19, pass.right() - 12 - left, 9);
    }
    QRect pass;
    QPoint reject;
    QPoint reasonEdit;
    QRect earlierReasonBox;
    QRect firstInvoiceRow;
};

// Pixels of the row's red texts.
int RedPixels(const QImage& area)
{
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor colour = area.pixelColor(x, y);
            count += colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
        }
    return count;
}

// Pixels of the orange face 反审 (picture 520).
int WithdrawFacePixels(const QImage& area)
{
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor colour = area.pixelColor(x, y);
            count += colour.red() > colour.green() + 30 && colour.green() > colour.blue() + 40;
        }
    return count;
}

class ReviewPageEndToEndTest : public DemoUserEndToEndTest
{
protected:
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto requests = service.requestsFor(path);
        return requests.empty() ? "<none>" : requests.back().text(field).value_or("<none>");
    }
    size_t count(const std::string& path) const { return service.requestsFor(path).size(); }
    standin::model::Bill storedBill(int bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(bid);
            return bill ? *bill : standin::model::Bill{};
        });
    }

    // Opens 报销单审核 and picks the second company; its first month fills the query list.
    void openSecondCompany()
    {
        clickAt(kReviewButton.x(), kReviewButton.y());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > 0; })) << "the page asked for no bills";
        EXPECT_EQ(lastSent("/agent/bill/getBill", "review"), "review");
        ASSERT_TRUE(waitForStill());
        const size_t monthsAsked = count("/agent/bill/getBillTimeNode");
        clickAt(kSecondCompany.x(), kSecondCompany.y());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBillTimeNode") > monthsAsked; }));
        const std::string orgId = lastSent("/agent/bill/getBillTimeNode", "orgId");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return lastSent("/agent/bill/getBill", "orgId") == orgId; }));
        ASSERT_TRUE(waitForStill());
    }

    // Double-clicks the query list's first bill and waits until its invoices were read; the bill's id.
    int openFirstQueryBill()
    {
        const size_t reads = count("/agent/bill/invoice/getReim");
        doubleClickAt(kFirstQueryRow);
        if (!testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; }))
            return 0;
        if (!waitForStill()) return 0;  // the form drawn
        return std::stoi(lastSent("/agent/bill/invoice/getReim", "bid"));
    }

    // Signs in as the finance user and opens the first bill of the second company's first month,
    // which waits for review.
    void openWaitingBill(ChildProcess& program, int* bid)
    {
        ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
        openSecondCompany();
        if (HasFatalFailure())
            return;
        *bid = openFirstQueryBill();
        ASSERT_NE(*bid, 0) << "the double click showed no bill";
        ASSERT_EQ(storedBill(*bid).state, standin::model::kWaiting) << "the demo data has no waiting bill there";
        // A waiting bill offers 通过 in green.
        QRect pass;
        QImage screen;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !(pass = FindPassButton(screen = grabScreen())).isEmpty(); }))
            << "no 通过 drawn under the invoice list";
        const QRect browse = FindBrowseReviewButton(screen);
        ASSERT_FALSE(browse.isEmpty()) << "no 浏览审核 drawn in the title strip";
        places = CheckResultsPlaces(pass, browse, screen);
    }

    // 浏览审核 where the page drew it for the bill it shows.
    void clickBrowseReview()
    {
        QRect browse;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !(browse = FindBrowseReviewButton(grabScreen())).isEmpty(); }))
            << "no 浏览审核 drawn in the title strip";
        clickAt(browse.center().x(), browse.center().y());
    }

    CheckResultsPlaces places{QRect(), QRect(), QImage()};
};

TEST_F(ReviewPageEndToEndTest, TheFinanceUserOpensABillFromTheQueryList)
{
    ChildProcess program;
    ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
    // The second company: its months, the first one loaded into the query list.
    openSecondCompany();
    if (HasFatalFailure())
        return;
    // Its second month (every month listed holds bills).
    const size_t billsAsked = count("/agent/bill/getBill");
    clickAt(kSecondMonth.x(), kSecondMonth.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBill") >= billsAsked + 1; }))
        << "the month's bills were not asked for";
    ASSERT_TRUE(waitForStill()) << "the month's bills never settled on the screen";
    screenshot(QStringLiteral("review-query.png"));

    // A double click on the list's first bill shows it: its invoices are read and the form drawn.
    ASSERT_NE(openFirstQueryBill(), 0) << "the double click showed no bill";
    screenshot(QStringLiteral("review-page.png"));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/review-page.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

TEST_F(ReviewPageEndToEndTest, ARejectedBillShowsAgainWithItsReasonAsTheEarlierOne)
{
    ChildProcess program;
    int bid = 0;
    openWaitingBill(program, &bid);
    if (HasFatalFailure())
        return;
    const QImage waiting = grabScreen();
    ASSERT_FALSE(waiting.isNull());
    EXPECT_TRUE(testsupport::InkBox(waiting.copy(places.earlierReasonBox)).isEmpty()) << "a waiting bill showed an earlier reason";
    EXPECT_LT(WithdrawFacePixels(waiting.copy(places.pass)), places.pass.width() * places.pass.height() / 50) << "反审 on a waiting bill";

    clickAt(places.reasonEdit.x(), places.reasonEdit.y());
    typeText(QStringLiteral("NoReceipt1+1"));  // xdotool types Chinese unreliably
    const size_t reads = count("/agent/bill/invoice/getReim");
    clickAt(places.reject.x(), places.reject.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/doReject") > 0; })) << "驳回 sent nothing";
    EXPECT_EQ(lastSent("/agent/bill/doReject", "bid"), std::to_string(bid));
    EXPECT_EQ(lastSent("/agent/bill/doReject", "errorInfo"), R"({"fee":{},"bill":"NoReceipt1+1"})");
    EXPECT_EQ(lastSent("/agent/bill/doReject", "invoInfo"), "") << "no invoice was decided one by one";
    EXPECT_EQ(lastSent("/agent/bill/doReject", "examineType"), "0");
    EXPECT_EQ(storedBill(bid).state, standin::model::kRejected);

    // The navigator shows the same bill again: rejected, its stamp changed, the reason now the earlier one.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; }))
        << "the navigator did not show the bill again";
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), std::to_string(bid));
    QImage rejected;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        rejected = grabScreen();
        return !testsupport::InkBox(rejected.copy(places.earlierReasonBox)).isEmpty();
    })) << "no earlier reason shown";
    EXPECT_NE(rejected.copy(kStampArea), waiting.copy(kStampArea)) << "the stamp still shows 待审核";
    screenshot(QStringLiteral("review-decision.png"));
    // Rejected as a whole, its invoices are rejected with it, none shown passed: 通过 shows 反审 drawn
    // disabled, a grey face with no trace of the working face's orange.
    const QImage decision = grabScreen().copy(places.pass);
    EXPECT_LT(WithdrawFacePixels(decision), places.pass.width() * places.pass.height() / 50)
        << "the decision button offers 反审 on a bill whose invoices nobody passed";
    EXPECT_FALSE(testsupport::InkBox(decision).isEmpty()) << "the decision button is not drawn";
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/review-decision.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

TEST_F(ReviewPageEndToEndTest, TheReviewerSavesTheShownInvoiceIntoATypedFolder)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("e2e-review-save-as"));  // plain letters survive xdotool
    ChildProcess program;
    ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
    openSecondCompany();
    if (HasFatalFailure())
        return;
    ASSERT_NE(openFirstQueryBill(), 0) << "the double click showed no bill";

    // 浏览审核 opens the review dialog on the bill's first invoice.
    const size_t downloads = count("/download/downloadImg");
    clickBrowseReview();
    ASSERT_FALSE(HasFatalFailure());
    const QRect review = waitForDialog(program, "the review dialog");
    ASSERT_FALSE(review.isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/download/downloadImg") > downloads; })) << "no image fetched";
    ASSERT_TRUE(waitForStill(review)) << "the invoice was not drawn";

    // 另存为: the invoice is ticked in the choice, then the folder is typed into the folder dialog.
    clickIn(review, kSaveAsButton.x(), kSaveAsButton.y());
    auto another = [&](const std::vector<QRect>& known) {
        for (const QRect& window : dialogWindows(program.process))
            if (std::find(known.begin(), known.end(), window) == known.end()) return window;
        return QRect();
    };
    QRect choice;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(choice = another({review})).isEmpty(); })) << "no choice dialog";
    ASSERT_TRUE(waitForStill(choice));
    clickIn(choice, kChoiceOk.x(), kChoiceOk.y());
    QRect folderDialog;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(folderDialog = another({review, choice})).isEmpty(); }))
        << "no folder dialog";
    ASSERT_TRUE(waitForStill(folderDialog));
    clickIn(folderDialog, kFolderNameBox.x(), folderDialog.height() + kFolderNameBox.y());
    ASSERT_TRUE(waitForKeyboardOn(folderDialog)) << "the folder dialog did not take the keyboard";
    key(QStringLiteral("ctrl+a"));
    typeText(folder);
    key(QStringLiteral("Return"));

    // The download lands under the name chosen for it and may then take the ending of its
    // contents: the folder is read until it holds the saved file with its bytes.
    QStringList saved;
    const auto savedWhole = [&] {
        saved = QDir(folder).entryList(QDir::Files);
        return !saved.isEmpty() && QFileInfo(QDir(folder).filePath(saved.front())).size() > 0;
    };
    ASSERT_TRUE(testsupport::WaitUntil(savedWhole)) << "nothing saved";
    // A box says which file went to which folder; Return is for it once it has the keyboard.
    QRect said;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        said = another({review});
        return !said.isEmpty() && dialogWindows(program.process).size() == 2;
    })) << "no word on what was saved where";
    ASSERT_TRUE(waitForStill(said));
    screenshot(QStringLiteral("review-save-as.png"));
    ASSERT_TRUE(waitForKeyboardOn(said)) << "the box did not take the keyboard";
    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogWindows(program.process).size() == 1; })) << "a dialog stayed";
    EXPECT_TRUE(savedWhole());
    EXPECT_EQ(saved.size(), 1) << saved.join(',').toStdString();
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

TEST_F(ReviewPageEndToEndTest, TheReviewDialogRejectsAnInvoiceAndMovesToTheNext)
{
    ChildProcess program;
    int bid = 0;
    openWaitingBill(program, &bid);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(RedPixels(grabScreen().copy(places.firstInvoiceRow)), 0);

    // 浏览审核 opens the dialog on the first waiting invoice, in the middle of the screen.
    const size_t downloads = count("/download/downloadImg");
    clickBrowseReview();
    ASSERT_FALSE(HasFatalFailure());
    const QRect dialog = waitForDialog(program, "the review dialog");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/download/downloadImg") > downloads; })) << "no dialog showed an image";
    const std::string firstImage = lastSent("/download/downloadImg", "fileName");
    ASSERT_TRUE(waitForStill(dialog)) << "the invoice was not drawn";
    const QSize size = CDlgExpenseManageInvoiceReject::WindowSize(1920, 1.0);
    EXPECT_EQ(dialog, QRect(QPoint((1920 - size.width()) / 2, (1080 - size.height()) / 2), size));

    // The reason box and 驳回 where the dialog's layout puts them (neither depends on the label's width).
    const auto layout = CDlgExpenseManageInvoiceReject::ComputeLayout(dialog.size(), 1.0, QSize(90, 14), 22, 240, QSize(24, 48)).controls;
    const QRect reason = layout.at(CDlgExpenseManageInvoiceReject::ReasonEdit).translated(dialog.topLeft());
    const QPoint reject = layout.at(CDlgExpenseManageInvoiceReject::Reject).translated(dialog.topLeft()).center();
    clickAt(reason.right() - 20, reason.center().y());
    ASSERT_TRUE(waitForKeyboardOn(dialog)) << "the click did not activate the review dialog";
    typeText(QStringLiteral("no stamp"));  // plain letters survive xdotool
    clickAt(reject.x(), reject.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/download/downloadImg") > downloads + 1; }))
        << "the dialog did not move to the next invoice";
    EXPECT_NE(lastSent("/download/downloadImg", "fileName"), firstImage);
    screenshot(QStringLiteral("review-dialog.png"));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/review-dialog.png")));
    EXPECT_EQ(storedBill(bid).state, standin::model::kWaiting) << "a single invoice's decision sent the bill's";

    // Escape closes the dialog; the rejected invoice's row shows the reason in red.
    // The reason's column may stand right of what the column shows: the list is scrolled sideways
    // (the wheel's sideways clicks over its rows) until it comes into view. Where the columns a
    // reviewer decides by and the invoice's number take the list's width, the reason's column
    // gives way to its first letters and the mark ("no…": a dozen red pixels at 100 %).
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    const QPoint row = places.firstInvoiceRow.center();
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        if (RedPixels(grabScreen().copy(places.firstInvoiceRow)) > 8)
            return true;
        x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(row.x()),
                                        QString::number(row.y()), QStringLiteral("click"), QStringLiteral("7")});
        return false;
    })) << "no red reason in the first row";
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

TEST_F(ReviewPageEndToEndTest, TheReviewDialogTakesPgDnAsItOpens)
{
    ChildProcess program;
    int bid = 0;
    openWaitingBill(program, &bid);
    if (HasFatalFailure())
        return;
    const size_t downloads = count("/download/downloadImg");
    clickBrowseReview();
    ASSERT_FALSE(HasFatalFailure());
    const QRect dialog = waitForDialog(program, "the review dialog");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/download/downloadImg") > downloads; })) << "no image fetched";
    const std::string firstImage = lastSent("/download/downloadImg", "fileName");
    ASSERT_TRUE(waitForStill(dialog)) << "the invoice was not drawn";
    const QImage opened = grabScreen();

    // No click into the dialog: the key its 下一页 names moves it to the next invoice.
    key(QStringLiteral("Next"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/download/downloadImg") > downloads + 1; }))
        << "PgDn did not move the dialog to the next invoice";
    EXPECT_NE(lastSent("/download/downloadImg", "fileName"), firstImage);
    EXPECT_TRUE(waitForRedrawn(opened, dialog)) << "the dialog still shows the first invoice";
    screenshot(QStringLiteral("review-dialog-keys.png"));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace
