// What the two decision buttons of the check results pane show: the face that says what a click
// would do, greyed when it would do nothing, and words large enough to read.

#include "review/CViewExpenseManageCheckResult.h"
#include "uikit/CGdipButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ReimbBillInfo Bill(int state, int invoiceState)
{
    ReimbBillInfo bill;
    bill.bid = 7;
    bill.uid = 1005;
    bill.userName = QStringLiteral("赵磊");
    bill.reimbursementStateCode = state;
    InvoiceInfo invoice;
    invoice.invId = 1;
    invoice.reimbursementStateCode = invoiceState;
    bill.invoices = {invoice};
    return bill;
}

// The colour of the face's fill, left of its glyph and words, at mid-height (clear of the rounded
// corners, which a small face draws over the parent).
QColor FaceColour(CGdipButton* button)
{
    const QImage shot = button->grab().toImage();
    return shot.pixelColor(shot.width() / 16, shot.height() / 2);
}

int Grey(const QColor& c)
{
    return qRound(0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue());
}

// The rows of the button in which its white words show.
int WordRows(CGdipButton* button)
{
    const QImage shot = button->grab().toImage();
    int top = shot.height();
    int bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = shot.width() / 3; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)).lightness() > 230) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

class DecisionButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.resize(520, 200);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }
    void show(int state, int invoiceState)
    {
        pane.SetBill(Bill(state, invoiceState));
        pane.SetReadOnly(state != 2);
    }
    CViewExpenseManageCheckResult pane;
};

}  // namespace

TEST_F(DecisionButtons, ADecidedBillShowsUndoGreyedWhileItHoldsARejectedInvoice)
{
    show(3, 4);  // rejected as a whole: 反审 in its colour
    const QColor undo = FaceColour(pane.PassButton());
    EXPECT_NE(undo.red(), undo.blue());
    show(3, 3);  // holding a rejected invoice: the same 反审, greyed
    const QColor greyed = FaceColour(pane.PassButton());
    EXPECT_EQ(greyed.red(), greyed.blue());
    EXPECT_NEAR(greyed.red(), Grey(undo), 3) << "the grey of 反审, not of 通过";
    show(2, 3);  // waiting: 通过 greyed
    show(2, 4);
    const QColor pass = FaceColour(pane.PassButton());
    EXPECT_GT(std::abs(Grey(pass) - Grey(undo)), 10);
}

TEST_F(DecisionButtons, TheWordsOfBothButtonsAreLegible)
{
    show(2, 4);
    // Each while it works (驳回 once a reason is typed): a greyed button's words fade.
    for (CGdipButton* button : {pane.PassButton(), pane.RejectButton()}) {
        if (button == pane.RejectButton())
            pane.ReasonEdit()->setText(QStringLiteral("发票抬头有误"));
        ASSERT_TRUE(button->isEnabled());
        ASSERT_GT(button->height(), 0);
        // A Chinese character needs about ten pixel rows to be read without effort.
        EXPECT_GE(WordRows(button), 10) << "button of " << button->width() << "×" << button->height();
    }
}
