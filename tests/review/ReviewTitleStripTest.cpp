// The title strip of "报销单审核" (fonts, the round text and the print label, the state stamp's place,
// the print hand-over) and a form host's in-place save reloading the navigator's bill.

#include "reimburse/PrintChoiceAnswer.h"
#include "ReviewWorkAreaFixture.h"

#include "reimburse/CDlgReimbursePrint.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageTitle.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "uikit/CGdipButton.h"
#include "uikit/TextScale.h"
#include "foundation/CCommonTool.h"
#include "support/Waits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>

using namespace reimbtest;

namespace {

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff) return false;
    return true;
}

TEST(ReviewTitleStrip, FontsFollowTheStripsInnerHeight)
{
    // Up to one and a half lines of the lists' text; the round two thirds of the title.
    const int cap = uikit::LargestTitleCellHeight(theCommonTool.GetDpiScale());
    ASSERT_GT(cap, 15);
    ASSERT_LT(cap, 30);
    struct Case { int inner, title, count; };
    const int round = std::min(int(0.66 * cap), cap * 2 / 3);
    for (const Case c : {Case{15, 15, 9}, Case{cap, cap, round}, Case{30, cap, cap * 2 / 3}, Case{150, cap, cap * 2 / 3}}) {
        EXPECT_EQ(CViewExpenseManageTitle::TitleFontCellHeight(c.inner), c.title) << c.inner;
        EXPECT_EQ(CViewExpenseManageTitle::CountFontCellHeight(c.inner), c.count) << c.inner;
    }
    // On a screen 1080 pixels high the stamp would be 129 pixels square: inside the strip it is
    // as high as the strip.
    const QRect stamp = CViewExpenseTitle::StampRect(QRect(300, 121, 800, 50), 1080);
    EXPECT_EQ(stamp, QRect(820, 121, 50, 50));
}

TEST(ReviewTitleStrip, ThePrintLabelIsDrawnAndClickableOnlyForABillUnderReview)
{
    CViewExpenseManageTitle title;
    title.resize(800, 50);
    title.show();
    QSignalSpy printed(&title, &CViewExpenseManageTitle::printRequested);
    // No title: nothing at all is painted.
    title.SetReviewCount(2);
    EXPECT_TRUE(AllWhite(title.grab().toImage()));
    EXPECT_TRUE(title.PrintLabelRect().isEmpty());

    ReimbBillInfo bill;
    bill.bid = 8;
    bill.reimbursementStateCode = 2;
    title.SetTitleText(QStringLiteral("三月差旅"));
    title.SetBill({}, bill);
    title.grab();
    const QRect label = title.PrintLabelRect();
    ASSERT_FALSE(label.isEmpty());
    EXPECT_EQ(label.right(), 800 - 10 - 1);
    EXPECT_TRUE(title.BrowseButton()->isEnabled());
    // The buttons: a quarter of the height above and below, 168:48, 5 pixels apart.
    EXPECT_EQ(title.BrowseButton()->geometry(), QRect(5, 12, 91, 26));
    EXPECT_EQ(title.ScanButton()->geometry(), QRect(101, 12, 91, 26));
    QTest::mouseClick(&title, Qt::LeftButton, Qt::NoModifier, label.center());
    EXPECT_EQ(printed.size(), 1);
    QTest::mouseClick(&title, Qt::LeftButton, Qt::NoModifier, label.topLeft() - QPoint(3, 0));
    EXPECT_EQ(printed.size(), 1);

    // Round 0 draws no label, and the old label's place prints nothing.
    title.SetReviewCount(0);
    title.grab();
    EXPECT_TRUE(title.PrintLabelRect().isEmpty());
    QTest::mouseClick(&title, Qt::LeftButton, Qt::NoModifier, label.center());
    EXPECT_EQ(printed.size(), 1);

    // An approved bill greys both buttons; no bill hides them.
    bill.reimbursementStateCode = 4;
    title.SetBill({}, bill);
    EXPECT_FALSE(title.BrowseButton()->isEnabled());
    EXPECT_FALSE(title.ScanButton()->isEnabled());
    bill.bid = -1;
    title.SetBill({}, bill);
    EXPECT_FALSE(title.ScanButton()->isVisible());
}

TEST_F(ReviewWorkAreaTest, TheStampFloatsOverTheMainWindowByTheScreensHeight)
{
    setBills("2024-5", kMayBills);
    openReview();
    showBill(QStringLiteral("2024-5"), 0);
    CViewExpenseManageTitle* title = review->Title();
    ASSERT_NE(title->FloatingImage(), nullptr);
    const int screenHeight = title->screen()->geometry().height();
    const QPoint top = title->mapTo(title->window(), QPoint(0, 0));
    EXPECT_EQ(title->FloatingImage()->geometry(),
              CViewExpenseTitle::StampRect(QRect(top, title->size()), screenHeight, CViewExpenseTitle::StateWords(2)));
    // 12 % of the screen's height where the strip is as high, else the strip's height; as wide as
    // its words need.
    EXPECT_EQ(title->FloatingImage()->height(), std::min(static_cast<int>(0.12 * screenHeight), title->height()));
    EXPECT_EQ(title->FloatingImage()->width(),
              CDlgFloatingImage::WidthFor(title->FloatingImage()->height(), CViewExpenseTitle::StateWords(2)));
    EXPECT_TRUE(QRect(top, title->size()).contains(title->FloatingImage()->geometry()));
    EXPECT_TRUE(title->FloatingImage()->ImagePath().endsWith(QStringLiteral("ReimCheckWait.png")));
}

TEST_F(ReviewWorkAreaTest, TheLabelPrintsTheBillWithTheInvoicesTheTitleWasGiven)
{
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"成功","data":[{"invId":5},{"invId":6},{"invId":7}]})"));
    std::string underReview = BillJson(52, "b", 2, 13);
    underReview.insert(underReview.size() - 1, R"(,"examineCount":2)");
    setBills("2024-5", "[" + underReview + "]");
    review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(0, 0, 1000, 800), &document);
    review->resize(1000, 800);
    review->show();
    ASSERT_TRUE(review->OnCreate());
    waitForReviewLoads();
    showBill(QStringLiteral("2024-5"), 0);
    CViewExpenseManageTitle* title = review->Title();
    title->grab();
    ASSERT_FALSE(title->PrintLabelRect().isEmpty());
    const size_t reims = requests("/agent/bill/invoice/getReim");
    int listed = -1;
    AnswerPrintChoice(&listed, [](CDlgReimbursePrint& choice) { choice.reject(); });
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, title->PrintLabelRect().center());
    // The rows stored with the bill, without asking the service again.
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reims);
    EXPECT_EQ(requests("/agent/bill/creatpdf"), 0u);
}

TEST_F(ReviewWorkAreaTest, AnInPlaceSaveOfTheHostedFormShowsTheSelectedBillAgain)
{
    server.setAnswer("/agent/bill/invoice/updateSubsidy", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    setBills("2024-5", "[" + BillJson(71, "草稿", 1, 13, 1) + "]");
    openReview();
    QApplication::setActiveWindow(review.get());
    showBill(QStringLiteral("2024-5"), 0);
    CPageBillinputReimMain* page = review->MainTable()->Page();
    ASSERT_FALSE(page->EditCells().empty());
    const FaceRect cell = page->EditCells().begin()->second;
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    QLineEdit* editor = page->viewport()->findChildren<QLineEdit*>().value(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->isHidden());
    editor->setText(QStringLiteral("12"));
    const size_t reims = requests("/agent/bill/invoice/getReim");
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_GE(requests("/agent/bill/invoice/updateSubsidy"), 1u);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests("/agent/bill/invoice/getReim") > reims; }));
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "71");
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
}

}  // namespace
