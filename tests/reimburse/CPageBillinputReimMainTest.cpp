// The page as a widget: scroll range, scrolling, the cell map it keeps and its keys.

#include "ReimburseTestBills.h"

#include "reimburse/CPageBillinputReimMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace reimbtest;

namespace {

class PageTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        page.resize(720, 400);
        page.show();
    }
    void Wheel(int angle)
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, page.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.viewport(), &event);
    }
    int Position() const { return page.verticalScrollBar()->value(); }

    CPageBillinputReimMain page;  // no parent, as the review hosts build it
};

}  // namespace

TEST_F(PageTest, ScrollRangeFollowsTheFormHeight)
{
    // Wide enough to draw the form at the viewport's width (a narrower one scrolls it sideways).
    page.resize(1100, 400);
    const int width = page.viewport()->width();
    ASSERT_EQ(page.horizontalScrollBar()->maximum(), 0);
    const int unit = width / 35;
    ReimbBillInfo general = Bill(2);
    for (int i = 0; i < 9; ++i) {
        theConfig.m_vecFeeType.push_back(FeeTypeInfo{QStringLiteral("费%1").arg(i), {}});
        general.invoices.push_back(Invoice(QStringLiteral("费%1").arg(i), "1", i + 1));
    }
    page.SetBill(general);
    EXPECT_EQ(page.ContentHeight(), static_cast<int>((9 + 15) * unit * 1.3));
    EXPECT_EQ(page.PageHeight(), page.viewport()->height());
    EXPECT_EQ(page.verticalScrollBar()->maximum(), page.ContentHeight() - page.PageHeight());
    EXPECT_EQ(page.verticalScrollBar()->pageStep(), page.PageHeight());
    EXPECT_EQ(page.verticalScrollBar()->singleStep(), 10);

    page.SetBill(Bill(1));
    EXPECT_EQ(page.ContentHeight(), (6 + 13) * static_cast<int>(unit * 1.5));

    page.resize(1400, 400);
    EXPECT_EQ(page.ContentHeight(), (6 + 13) * static_cast<int>(page.viewport()->width() / 35 * 1.5));
}

TEST_F(PageTest, CellMapFollowsScrollingAndIsEmptyWhenSubmitted)
{
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    page.SetBill(Bill(1));
    const auto atTop = page.EditCells();
    ASSERT_EQ(atTop.size(), 7u);
    const int s = 37;
    page.verticalScrollBar()->setValue(s);
    ASSERT_EQ(page.EditCells().size(), atTop.size());
    for (const auto& [key, cell] : atTop) {
        const FaceRect moved = page.EditCells().at(key);
        EXPECT_EQ(moved, (FaceRect{cell.left, cell.top - s, cell.right, cell.bottom - s})) << key.toStdString();
    }

    ReimbBillInfo submitted = Bill(1, 2);
    page.SetBill(submitted);
    EXPECT_TRUE(page.EditCells().empty());
}

TEST_F(PageTest, WheelScrollsInProportion)
{
    page.SetBill(Bill(1));
    ASSERT_GT(page.verticalScrollBar()->maximum(), 100);
    struct Step
    {
        int angle;
        int position;
    };
    for (const Step& step : {Step{-120, 10}, Step{-240, 30}, Step{-60, 35}, Step{120, 25}, Step{480, 0}}) {
        Wheel(step.angle);
        EXPECT_EQ(Position(), step.position) << step.angle;
    }
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    Wheel(-120);
    EXPECT_EQ(Position(), page.verticalScrollBar()->maximum());
}

TEST_F(PageTest, EnterAndEscapeStopAtThePageAndCtrlEnterIsRelayed)
{
    page.SetBill(Bill(2));
    QLineEdit* editor = page.viewport()->findChildren<QLineEdit*>().value(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());
    QSignalSpy relayed(&page, &CPageBillinputReimMain::HotkeyRelayed);
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        int relays;
    };
    for (const Key& k : {Key{Qt::Key_Return, Qt::NoModifier, true, 0}, Key{Qt::Key_Enter, Qt::KeypadModifier, true, 0},
                         Key{Qt::Key_Escape, Qt::NoModifier, true, 0}, Key{Qt::Key_Return, Qt::ControlModifier, true, 1},
                         Key{Qt::Key_A, Qt::NoModifier, false, 0}}) {
        relayed.clear();
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.key == Qt::Key_A ? QStringLiteral("a") : QString());
        press.ignore();
        QApplication::sendEvent(editor, &press);
        EXPECT_EQ(relayed.count(), k.relays) << k.key;
        if (k.relays) {
            EXPECT_EQ(relayed.at(0).at(0).toInt(), 17);
            EXPECT_EQ(relayed.at(0).at(1).toInt(), 13);
        }
        if (!k.consumed) {
            EXPECT_EQ(editor->text(), QStringLiteral("a"));
        }
    }
}
