// "我的报销单" on an X server, under a real pointer: the wheel over the bill's 审核状态 box and over
// the navigator's state filter, while neither has the keyboard, leaves their choice as it is and
// asks the service for nothing; the turn goes on to the page under the pointer.

#include "ExpenseWorkAreaFixture.h"
#include "support/XdoTool.h"

#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseTree.h"

#include <QComboBox>
#include <QGuiApplication>

using namespace reimbtest;

namespace {

// Counts the wheel turns that reach a widget (a page the boxes lie on).
class WheelCounter : public QObject
{
public:
    int turns = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        turns += event->type() == QEvent::Wheel;
        return false;
    }
};

class UnfocusedWheelOnX : public ExpenseWorkAreaTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through tests/support/on-x-screen)";
        ExpenseWorkAreaTest::SetUp();
    }

    // Rests the real pointer on the middle of `box` and turns the wheel one notch down; true once
    // the turn reached `page` or changed the box.
    bool TurnWheelDownOver(QComboBox* box, QWidget* page)
    {
        WheelCounter counter;
        page->installEventFilter(&counter);
        const int before = box->currentIndex();
        const QPoint centre = box->mapToGlobal(box->rect().center());
        const bool sent = testsupport::XdoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                               QString::number(centre.y())}) &&
                          testsupport::XdoTool({QStringLiteral("click"), QStringLiteral("5")});
        const bool arrived = sent && testsupport::WaitUntil([&] { return counter.turns > 0 || box->currentIndex() != before; });
        page->removeEventFilter(&counter);
        return arrived;
    }
};

}  // namespace

TEST_F(UnfocusedWheelOnX, TheWheelOverAStateFilterWithoutTheKeyboardChangesNothingAndAsksNothing)
{
    const std::string bills = "[" + BillJson(31, "a", 1) + "," + BillJson(32, "b", 1) + "]";
    chooseFirstBillWithTheKeyboardOnItsInvoices(QStringLiteral("2024-6"), bills, QStringLiteral("b"));
    CViewExpenseList* list = area->InvoiceList();
    ASSERT_NE(list, nullptr);
    QComboBox* invoiceStates = list->m_comboStateFilter;
    QComboBox* billStates = nav()->m_comboState;
    ASSERT_TRUE(invoiceStates->isVisible() && billStates->isVisible());

    struct Case
    {
        const char* what;
        QComboBox* box;
        QWidget* page;
    };
    const Case cases[] = {{"the bill's 审核状态", invoiceStates, list}, {"the navigator's state filter", billStates, nav()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int chosen = c.box->currentIndex();
        const size_t invoiceReads = requests("/agent/bill/invoice/getReim");
        const size_t companyReads = requests("/agent/bill/getCompany");
        const size_t monthReads = requests("/agent/bill/getBillTimeNode");
        ASSERT_TRUE(TurnWheelDownOver(c.box, c.page)) << "the wheel turn reached neither the box nor the page";
        waitForMonthLoads();
        EXPECT_EQ(c.box->currentIndex(), chosen) << "the wheel chose " << c.box->currentText().toStdString();
        EXPECT_EQ(requests("/agent/bill/invoice/getReim"), invoiceReads);
        EXPECT_EQ(requests("/agent/bill/getCompany"), companyReads);
        EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), monthReads);
        EXPECT_EQ(list->StateFilter(), 0);
        EXPECT_FALSE(c.box->hasFocus()) << "the wheel gave the box the keyboard";
    }
    EXPECT_EQ(list->m_vecAllInvoices.size(), 1u);
}
