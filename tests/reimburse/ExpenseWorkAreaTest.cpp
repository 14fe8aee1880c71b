// "我的报销单" against a stand-in with written answers: the navigator's trees and reloads, the
// keys of its trees and edits, the loader of months and bills, and the work area's layouts.

#include "ExpenseWorkAreaFixture.h"
#include "foundation/WorkerFailure.h"

#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTitle.h"
#include "reimburse/ReimbSheetPage.h"
#include "reimburse/ReimbursePages.h"
#include "shell/PageSwitcher.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/WidgetPixels.h"
#include "support/Waits.h"
#include "support/CaptionContrast.h"
#include "support/TextRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <QSplitter>

#include <algorithm>
#include <functional>

using namespace reimbtest;

namespace {

const std::string kJuneBills = "[" + BillJson(31, "a", 1) + "," + BillJson(32, "b", 1) + "," + BillJson(33, "c", 2) + "]";

TEST_F(ExpenseWorkAreaTest, TheFirstShowingListsCompaniesReversedWithRedDotsAndTheCurrentMonthsBills)
{
    setBills("2024-6", kJuneBills);
    open();
    QTreeWidget* companies = nav()->m_treeCompany;
    EXPECT_EQ(TopTexts(companies), (QStringList{"C公司", "B公司", "A公司"}));
    EXPECT_EQ(companies->currentItem(), companies->topLevelItem(0));
    EXPECT_EQ(Images(companies->topLevelItem(0)), std::make_pair(8, 9));
    EXPECT_EQ(Images(companies->topLevelItem(1)), std::make_pair(10, 11));  // B has rejected bills
    EXPECT_EQ(Images(companies->topLevelItem(2)), std::make_pair(8, 9));    // a count of 0 is none

    // Every request of the reload sends review empty; the months are those of the top company.
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "reimbursementState"), "0");
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "review"), "");
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "13");
    EXPECT_EQ(TopTexts(nav()->m_treeBill), (QStringList{"2024-5", "2024-6"}));
    EXPECT_EQ(Images(month("2024-5")), std::make_pair(6, 7));  // state 3: rejected bills
    EXPECT_EQ(Images(month("2024-6")), std::make_pair(0, 5));
    EXPECT_EQ(nav()->m_treeBill->currentItem(), month("2024-6"));

    // The current month was loaded: the query list with its bills as given, the tree run-reversed.
    ASSERT_NE(area->QueryList(), nullptr);
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("C公司"));
    EXPECT_EQ(area->Title()->StateImage(), -1);
    ASSERT_EQ(area->QueryList()->List()->GetItemCount(), 3);
    EXPECT_EQ(area->QueryList()->List()->GetItemText(0, 0), QStringLiteral("a"));
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(Images(month("2024-6")->child(0)), std::make_pair(1, 1));
    EXPECT_EQ(Images(month("2024-6")->child(2)), std::make_pair(2, 2));
    EXPECT_EQ(nav()->m_vecReimbBills.size(), 3u);
    EXPECT_EQ(nav()->m_mapLoadingMonth[QStringLiteral("2024-6")], 0);
    for (const std::string& year : sent("/agent/bill/getBill", "year")) EXPECT_EQ(year, "2024");
    EXPECT_EQ(lastSent("/agent/bill/getBill", "month"), "6");
    EXPECT_EQ(lastSent("/agent/bill/getBill", "reimbursementState"), "0");
}

TEST_F(ExpenseWorkAreaTest, MonthListsAndCompanySearchesChooseTheMonthToSelect)
{
    struct Case
    {
        const char* linked;
        const char* companySearch;
        QStringList months;
        const char* selected;  // "" none
        const char* orgIdSent;
    };
    const Case cases[] = {
        {"2024-4#2024-6#2024-5", "", {"2024-4", "2024-6", "2024-5"}, "2024-6", "13"},
        {"2024-4#2024-3", "", {"2024-4", "2024-3"}, "2024-4", "13"},  // no current month: the first
        {"", "", {}, "", "13"},
        {"2024-6", "公司", {"2024-6"}, "2024-6", "13"},
        {"2024-6", "B", {"2024-6"}, "2024-6", "12"},
        {"", "无此公司", {}, "", "-1"},  // no company: the months of orgId -1
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linked + std::string(" / ") + c.companySearch);
        setMonths(c.linked, "{}");
        nav()->CompanySearchEdit()->setText(QString::fromUtf8(c.companySearch));
        nav()->RefreshNavigator();
        waitForMonthLoads();
        EXPECT_EQ(TopTexts(nav()->m_treeBill), c.months);
        QTreeWidgetItem* current = nav()->m_treeBill->currentItem();
        EXPECT_EQ(current ? current->text(0) : QString(), QString::fromUtf8(c.selected));
        EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), c.orgIdSent);
        if (!*c.selected) {
            // Nothing to load: the query layout with an empty list under the company's name, or
            // the word that the search found no company.
            ASSERT_NE(area->QueryList(), nullptr);
            EXPECT_EQ(area->QueryList()->List()->GetItemCount(), 0);
            QTreeWidgetItem* company = nav()->m_treeCompany->currentItem();
            EXPECT_EQ(area->Title()->TitleText(),
                      company ? company->text(0)
                              : QStringLiteral("没有名称含“%1”的公司").arg(QString::fromUtf8(c.companySearch)));
        }
    }
}

TEST_F(ExpenseWorkAreaTest, TheStateFilterSendsItsStateForCompaniesMonthsAndBills)
{
    open();
    nav()->m_comboState->setCurrentIndex(3);
    nav()->OnCbnSelchangeStateFilter();
    waitForMonthLoads();
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "reimbursementState"), "3");
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "reimbursementState"), "3");
    EXPECT_EQ(lastSent("/agent/bill/getBill", "reimbursementState"), "3");

    // A click on a company: its months with the combo's state.
    Click(nav()->m_treeCompany, nav()->m_treeCompany->topLevelItem(2));
    waitForMonthLoads();
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "11");
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "reimbursementState"), "3");

    // Enter in the bill-name search: the full reload with the name, the top company again.
    const size_t companyReloads = requests("/agent/bill/getCompany");
    nav()->BillSearchEdit()->setText(QStringLiteral("差旅"));
    Key(nav()->BillSearchEdit(), Qt::Key_Return);
    waitForMonthLoads();
    EXPECT_EQ(requests("/agent/bill/getCompany"), companyReloads + 1);
    EXPECT_EQ(lastSent("/agent/bill/getCompany", "billName"), "差旅");
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "13");
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "reimbursementState"), "3");
    EXPECT_EQ(lastSent("/agent/bill/getBill", "billName"), "差旅");
    Key(nav()->CompanySearchEdit(), Qt::Key_Enter);
    waitForMonthLoads();
    EXPECT_EQ(requests("/agent/bill/getCompany"), companyReloads + 2);
}

TEST_F(ExpenseWorkAreaTest, SearchEditsKeepTheirEditingKeysWhileTheTreesSwallowTheCommandKeys)
{
    open();
    QApplication::setActiveWindow(area.get());
    QLineEdit* edit = nav()->BillSearchEdit();
    edit->setFocus();
    edit->setText(QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), QStringLiteral("abx"));

    // In a tree Right would open the month; the command keys end in the navigator.
    QTreeWidget* bills = nav()->m_treeBill;
    bills->setFocus();
    QTreeWidgetItem* current = bills->currentItem();
    ASSERT_NE(current, nullptr);
    current->setExpanded(false);
    QTest::keyClick(bills, Qt::Key_Right);
    QTest::keyClick(bills, Qt::Key_Delete);
    EXPECT_FALSE(current->isExpanded());
    EXPECT_EQ(bills->currentItem(), current);
}

// Counts the queued calls that reach an object.
TEST_F(ExpenseWorkAreaTest, CtrlEnterAndCtrlPFromTheNavigatorReachTheFormViewOfTheShownBill)
{
    setBills("2024-6", kJuneBills);
    open();
    QApplication::setActiveWindow(area.get());
    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_NE(area->FormView(), nullptr);
    QueuedCallCounter counter;
    area->FormView()->installEventFilter(&counter);
    nav()->m_treeBill->setFocus();
    QTest::keyClick(nav()->m_treeBill, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(nav()->m_treeBill, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(nav()->m_treeBill, Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(ExpenseWorkAreaTest, UpAndDownMoveAmongSiblingsAndAreTakenAtTheEnds)
{
    setBills("2024-5", "[" + BillJson(21, "五月一", 1) + "," + BillJson(22, "五月二", 2) + "]");
    open();
    QTreeWidget* companies = nav()->m_treeCompany;
    const size_t monthsAsked = requests("/agent/bill/getBillTimeNode");
    EXPECT_TRUE(Key(companies, Qt::Key_Up));  // the first company: taken, nothing happens
    EXPECT_EQ(companies->currentItem(), companies->topLevelItem(0));
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), monthsAsked);
    EXPECT_TRUE(Key(companies, Qt::Key_Down));
    waitForMonthLoads();
    EXPECT_EQ(companies->currentItem(), companies->topLevelItem(1));
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "12");
    Key(companies, Qt::Key_Down);
    waitForMonthLoads();
    EXPECT_TRUE(Key(companies, Qt::Key_Down));  // the last one
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), monthsAsked + 2);

    // Month to month, never into a month's bills; then bill to bill within the month.
    QTreeWidget* bills = nav()->m_treeBill;
    EXPECT_EQ(bills->currentItem(), month("2024-6"));
    EXPECT_TRUE(Key(bills, Qt::Key_Down));
    EXPECT_EQ(bills->currentItem(), month("2024-6"));
    EXPECT_TRUE(Key(bills, Qt::Key_Up));
    waitForMonthLoads();
    EXPECT_EQ(bills->currentItem(), month("2024-5"));
    ASSERT_EQ(ChildTexts(month("2024-5")), (QStringList{"五月一", "五月二"}));
    bills->setCurrentItem(month("2024-5")->child(0));
    EXPECT_TRUE(Key(bills, Qt::Key_Down));
    EXPECT_EQ(bills->currentItem(), month("2024-5")->child(1));
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("五月二"));
    EXPECT_TRUE(Key(bills, Qt::Key_Down));
    EXPECT_EQ(bills->currentItem(), month("2024-5")->child(1));
}

// A press on one company let go on another, or beside every row: the company the list then
// highlights is the one whose months and name the page shows. Dragged from A to B, the list
// highlighted B beside A's months.
TEST_F(ExpenseWorkAreaTest, ACompanyPressedAndLetGoElsewhereIsTheOneHighlightedAndShown)
{
    open();
    QTreeWidget* companies = nav()->m_treeCompany;
    ASSERT_EQ(TopTexts(companies), (QStringList{"C公司", "B公司", "A公司"}));
    const auto pointOf = [&](int row) {
        return companies->viewport()->mapTo(area.get(), companies->visualItemRect(companies->topLevelItem(row)).center());
    };
    const QPoint below = companies->viewport()->mapTo(
        area.get(), QPoint(companies->viewport()->width() / 2, companies->visualItemRect(companies->topLevelItem(2)).bottom() + 20));
    struct Case
    {
        const char* what;
        int pressed;
        QPoint letGo;
        const char* chosen;
        const char* orgId;
    };
    const Case cases[] = {{"pressed on A, let go on B", 2, pointOf(1), "B公司", "12"},
                          {"pressed on A, let go beside every row", 2, below, "A公司", "11"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        companies->setCurrentItem(companies->topLevelItem(0));
        nav()->OnNMClickCompanyTree(companies->topLevelItem(0));
        waitForMonthLoads();
        QWindow* window = area->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pointOf(c.pressed));
        QTest::mouseMove(window, (pointOf(c.pressed) + c.letGo) / 2);
        QTest::mouseMove(window, c.letGo);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, c.letGo);
        waitForMonthLoads();
        ASSERT_NE(companies->currentItem(), nullptr);
        EXPECT_EQ(companies->currentItem()->text(0).toStdString(), c.chosen);
        QStringList selected;
        for (const QTreeWidgetItem* item : companies->selectedItems())
            selected << item->text(0);
        EXPECT_EQ(selected.join(u',').toStdString(), c.chosen);
        EXPECT_EQ(area->Title()->TitleText().toStdString(), c.chosen);
        EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), c.orgId);
    }
}

TEST_F(ExpenseWorkAreaTest, AMonthLoadsOnceAtATimeAndSelectsTheBillAskedFor)
{
    setBills("2024-5", "[" + BillJson(21, "a5", 1) + "," + BillJson(22, "b5", 1) + "," + BillJson(23, "c5", 1) + "," +
                           BillJson(24, "d5", 2) + "," + BillJson(25, "e5", 3) + "," + BillJson(26, "f5", 3) + "]");
    open();
    // The month's one read waits until released.
    holdBillsAfter(0);
    const size_t before = requests("/agent/bill/getBill");
    // As a bill command asks for its bill once its month is read again.
    nav()->m_nSelectBillId = 22;
    nav()->m_treeBill->setCurrentItem(month("2024-5"));
    nav()->LoadSelection(true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests("/agent/bill/getBill") == before + 1; }));
    EXPECT_EQ(ChildTexts(month("2024-5")), QStringList{CViewExpenseTree::kLoadingText});
    EXPECT_EQ(nav()->m_mapLoadingMonth[QStringLiteral("2024-5")], 1);
    EXPECT_EQ(area->QueryList()->List()->GetItemCount(), 0);
    // Asked again while it loads: nothing at all.
    nav()->LoadSelection(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests("/agent/bill/getBill"), before + 1);

    releaseBills();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout; }));
    EXPECT_EQ(ChildTexts(month("2024-5")), (QStringList{"c5", "b5", "a5", "d5", "f5", "e5"}));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("b5"));
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("b5"));
    EXPECT_EQ(nav()->m_nSelectBillId, -1);
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "22");

    // Loaded, the month loads again; an unknown id selects nothing and is forgotten.
    nav()->m_nSelectBillId = 99;
    nav()->m_treeBill->setCurrentItem(month("2024-5"));
    nav()->LoadSelection(true);
    waitForMonthLoads();
    EXPECT_EQ(requests("/agent/bill/getBill"), before + 2);
    EXPECT_EQ(nav()->m_treeBill->currentItem(), month("2024-5"));
    EXPECT_EQ(nav()->m_nSelectBillId, -1);
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
}

// Where the keyboard is, for a failure message.
static std::string FocusedName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? std::string(focused->metaObject()->className()) + " " + focused->objectName().toStdString() : "nothing";
}

TEST_F(ExpenseWorkAreaTest, APageShownAgainReadsItsMonthOnceAndShowsTheBillAgainWithoutTakingTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(chooseFirstBillWithTheKeyboardOnItsInvoices("2024-6", kJuneBills, QStringLiteral("b")));
    QWidget* invoices = area->InvoiceList()->m_listInvoice;

    const size_t before = requests("/agent/bill/getBill");
    const size_t reads = requests("/agent/bill/invoice/getReim");
    area->LeavePage();
    area->EnterPage();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests("/agent/bill/invoice/getReim") > reads; }));
    waitForEveryBillAnswer(nav());
    EXPECT_EQ(requests("/agent/bill/getBill"), before + 1);
    ASSERT_NE(nav()->m_treeBill->currentItem(), nullptr);
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("b"));
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("b"));
    EXPECT_TRUE(invoices->hasFocus()) << "the keyboard is on " << FocusedName();
}

TEST_F(ExpenseWorkAreaTest, AChoiceMadeWhileAMonthLoadsKeepsTreePanesAndKeyboardTogether)
{
    setBills("2024-5", "[" + BillJson(21, "m", 1) + "]");
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;  // what the user does while June's bills are held
        const char* node;                 // the chosen node once every load has ended
        int layout;
        const char* title;
        bool keyboardStays;               // on the invoice list
        int queryRows = 0;                // the month's bills in the query list shown at the end
    };
    const Case cases[] = {
        {"nothing: the bill comes back and the keyboard stays", [] {}, "b", CDlgExpenseWorkArea::kBillLayout, "b", true},
        {"another month, whose bills come last",
         [this] {
             holdMonthBillsAfter("2024-5", 0);  // its one read waits
             Click(nav()->m_treeBill, month("2024-5"));
             ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
             releaseMonthBills("2024-6");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return nav()->m_mapLoadingMonth[QStringLiteral("2024-6")] == 0; }));
             QCoreApplication::processEvents();
             EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("2024-5"));
             EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
         },
         "2024-5", CDlgExpenseWorkArea::kQueryLayout, "C公司", false, 1},
        {"the month that loads",
         [this] {
             const size_t reads = requests("/agent/bill/getBill");
             Click(nav()->m_treeBill, month("2024-6"));
             // The panes show the month the tree shows, before its bills arrive: the load that
             // is running fills the query list, no second read.
             EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
             EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("C公司"));
             ASSERT_NE(area->QueryList(), nullptr);
             EXPECT_EQ(area->QueryList()->List()->GetItemCount(), 0);
             EXPECT_EQ(requests("/agent/bill/getBill"), reads);
         },
         "2024-6", CDlgExpenseWorkArea::kQueryLayout, "C公司", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(chooseFirstBillWithTheKeyboardOnItsInvoices("2024-6", kJuneBills, QStringLiteral("b")));
        QWidget* invoices = area->InvoiceList()->m_listInvoice;

        // The form changed the bill: its month is read again with the bill to choose, the panes
        // keep it meanwhile. The month's answer is held.
        holdMonthBillsAfter("2024-6", 0);
        const size_t before = requests("/agent/bill/getBill");
        QTreeWidgetItem* june = month("2024-6");
        nav()->m_nSelectBillId = 32;
        nav()->m_treeBill->setCurrentItem(june);
        nav()->m_bLoadQueryList = false;
        nav()->OnRefreshBillTree(0, 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return requests("/agent/bill/getBill") == before + 1; }));
        EXPECT_EQ(ChildTexts(june), QStringList{CViewExpenseTree::kLoadingText});
        EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("b"));
        EXPECT_TRUE(invoices->hasFocus()) << "the keyboard is on " << FocusedName();

        c.meanwhile();
        releaseBills();
        waitForEveryBillAnswer(nav());
        QCoreApplication::processEvents();
        ASSERT_NE(nav()->m_treeBill->currentItem(), nullptr);
        EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0).toStdString(), c.node);
        EXPECT_EQ(area->Layout(), c.layout);
        EXPECT_EQ(area->Title()->TitleText().toStdString(), c.title);
        if (c.layout == CDlgExpenseWorkArea::kQueryLayout) {
            EXPECT_EQ(area->QueryList()->List()->GetItemCount(), c.queryRows);
        }
        if (c.keyboardStays)
            EXPECT_TRUE(invoices->hasFocus()) << "the keyboard is on " << FocusedName();
        else
            EXPECT_TRUE(QApplication::focusWidget() && nav()->isAncestorOf(QApplication::focusWidget()))
                << "the keyboard is on " << FocusedName();
        area.reset();
    }
}

// A month whose load throws (memory run out) ends as a stopped load: no bills under it, and it
// loads them when it is opened again.
TEST_F(ExpenseWorkAreaTest, AMonthLoadThatThrowsLeavesTheMonthLoadable)
{
    setBills("2024-6", kJuneBills);
    open();
    ThrowInNextWorkOf(QStringLiteral("bill list of a month"));
    nav()->m_treeBill->setCurrentItem(month("2024-6"));
    nav()->LoadSelection(true);
    waitForMonthLoads();
    // Nothing was read: the month lists the bills it listed before.
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(nav()->m_mapLoadingMonth[QStringLiteral("2024-6")], 0);

    nav()->LoadSelection(true);
    waitForMonthLoads();
    EXPECT_FALSE(ChildTexts(month("2024-6")).isEmpty());
    EXPECT_FALSE(ChildTexts(month("2024-6")).contains(CViewExpenseTree::kLoadingText));
}

TEST_F(ExpenseWorkAreaTest, AFailedStoppedOrOutdatedLoadLeavesTheMonthLoadable)
{
    setBills("2024-6", kJuneBills);
    open();
    auto settled = [this](const QString& text) {
        QTreeWidgetItem* item = month(text);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(ChildTexts(item).contains(CViewExpenseTree::kLoadingText));
        EXPECT_EQ(nav()->m_mapLoadingMonth[text], 0);
    };

    // The service fails: the month keeps what it listed (the blank child of its expander), and it
    // can be loaded again.
    m_failBills = true;
    nav()->m_treeBill->setCurrentItem(month("2024-5"));
    nav()->LoadSelection(true);
    waitForMonthLoads();
    settled(QStringLiteral("2024-5"));
    EXPECT_EQ(ChildTexts(month("2024-5")), QStringList{QString()});
    m_failBills = false;

    // A month text without "-": nothing is asked, nothing stays behind.
    setMonths("2024年6月#2024-6", "{}");
    nav()->RefreshNavigator();
    waitForMonthLoads();
    const size_t asked = requests("/agent/bill/getBill");
    nav()->m_treeBill->setCurrentItem(month(QStringLiteral("2024年6月")));
    nav()->LoadSelection(true);
    waitForMonthLoads();
    settled(QStringLiteral("2024年6月"));
    EXPECT_EQ(requests("/agent/bill/getBill"), asked);

    // A full reload while the current month loads loads the new month item again.
    setMonths("2024-6", "{}");
    delayBills(300);
    nav()->RefreshNavigator();
    EXPECT_EQ(nav()->m_mapLoadingMonth[QStringLiteral("2024-6")], 1);
    delayBills(0);
    nav()->RefreshNavigator();
    waitForEveryBillAnswer(nav());  // the late answer came in too
    settled(QStringLiteral("2024-6"));
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));

    // The answer arrives after another company was chosen: it is dropped, the new one counts.
    delayBills(400);
    nav()->m_treeBill->setCurrentItem(month("2024-6"));
    const size_t sentBefore = requests("/agent/bill/getBill");
    nav()->LoadSelection(false);  // the worker only: its answer is 400 ms away
    ASSERT_TRUE(testsupport::WaitUntil([&] { return requests("/agent/bill/getBill") > sentBefore; }));
    delayBills(0);
    setBills("2024-6", "[" + BillJson(41, "B的账单", 1, 12) + "]");
    Click(nav()->m_treeCompany, nav()->m_treeCompany->topLevelItem(1));
    waitForEveryBillAnswer(nav());  // the late answer came in too
    settled(QStringLiteral("2024-6"));
    EXPECT_EQ(ChildTexts(month("2024-6")), QStringList{"B的账单"});
}

TEST_F(ExpenseWorkAreaTest, ABillShowsInTheBillLayoutAndOnlyADraftCanBeChanged)
{
    setBills("2024-6", kJuneBills);
    open();
    QTreeWidgetItem* june = month("2024-6");
    struct Case
    {
        int child;
        const char* name;
        int state;
        bool changeable;
    };
    const Case cases[] = {{0, "b", 1, true}, {2, "c", 2, false}, {1, "a", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(nav()->m_treeBill, june->child(c.child));
        ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
        EXPECT_EQ(area->QueryList(), nullptr);
        EXPECT_EQ(area->Title()->TitleText(), QString::fromUtf8(c.name));
        EXPECT_EQ(area->Title()->StateImage(), c.state);
        ASSERT_NE(area->InvoiceList(), nullptr);
        EXPECT_EQ(area->InvoiceList()->StateFilter(), 0);
        EXPECT_EQ(area->InvoiceList()->Bill().billName, QString::fromUtf8(c.name));
        EXPECT_EQ(area->InvoiceList()->m_vecAllInvoices.size(), 1u);
        ASSERT_NE(area->FormView(), nullptr);
        EXPECT_EQ(area->FormView()->Bill().billName, QString::fromUtf8(c.name));
        EXPECT_EQ(area->FormView()->Bill().invoices.size(), 1u);
        EXPECT_EQ(nav()->ModifyButton()->isEnabled(), c.changeable);
        EXPECT_EQ(nav()->DeleteButton()->isEnabled(), c.changeable);
    }
    // A click on the bill shown reads it again: a reviewer may have decided on it meanwhile.
    const size_t reads = requests("/agent/bill/invoice/getReim");
    Click(nav()->m_treeBill, nav()->m_treeBill->currentItem());
    EXPECT_EQ(requests("/agent/bill/invoice/getReim"), reads + 1);

    // The shown bill's record takes the new fields; the list keeps its invoices.
    CViewExpenseList* list = area->InvoiceList();
    list->SetBill([&] { ReimbBillInfo bill = list->Bill(); bill.invoices.resize(2); return bill; }());
    setBills("2024-6", "[" + BillJson(31, "a-renamed", 1) + "]");
    nav()->RefreshSelectedBill();
    EXPECT_EQ(list->Bill().billName, QStringLiteral("a-renamed"));
    EXPECT_EQ(list->Bill().invoices.size(), 2u);
    // With a month selected nothing is asked.
    nav()->m_treeBill->setCurrentItem(june);
    const size_t bills = requests("/agent/bill/getBill");
    nav()->RefreshSelectedBill();
    EXPECT_EQ(requests("/agent/bill/getBill"), bills);
}

TEST_F(ExpenseWorkAreaTest, ADoubleClickInTheQueryListShowsThatBillOfTheMonth)
{
    setBills("2024-6", kJuneBills);
    open();
    CListCtrlCl* rows = area->QueryList()->List();
    ASSERT_EQ(rows->GetItemCount(), 3);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->GetSubItemRect(2, 0).center());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout; }));
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("c"));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->data(0, CViewExpenseTree::kItemDataRole).toInt(), 33);
}

TEST_F(ExpenseWorkAreaTest, TheWorkAreaSizesItsPanesAndKeepsTheLayoutItShows)
{
    setBills("2024-6", kJuneBills);
    open();
    QApplication::processEvents();
    const int handle = area->m_pSplitterMain->handleWidth() + 2;
    EXPECT_NEAR(area->m_pSplitterMain->sizes().at(0), 400, handle);
    EXPECT_NEAR(area->m_pSplitterRight->sizes().at(0), 54, handle);
    // The layout shown asked again keeps its panes.
    CViewExpenseTitle* title = area->Title();
    area->SwitchLayout(CDlgExpenseWorkArea::kQueryLayout);
    area->SwitchLayout(7);
    EXPECT_EQ(area->Title(), title);
    EXPECT_EQ(title->TitleText(), QStringLiteral("C公司"));

    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_NE(area->m_pSplitterBill, nullptr);
    QApplication::processEvents();
    // The list takes four tenths of the page where that leaves the form its whole sheet, else
    // what the form leaves it.
    const int column = area->m_pSplitterMain->sizes().at(1);
    const int listWidth = std::min(640, column - area->m_pSplitterBill->handleWidth() - area->FormView()->WholeFormWidth());
    ASSERT_GE(listWidth, area->InvoiceList()->minimumSizeHint().width());
    EXPECT_NEAR(area->m_pSplitterBill->sizes().at(0), listWidth, handle);
    EXPECT_NEAR(area->m_pSplitterMain->sizes().at(0), 400, handle);

    // Leaving hides the title's stamp in the bill layout only; entering always shows it.
    area->Title()->ShowFloatingImage(true);
    area->LeavePage();
    EXPECT_FALSE(area->Title()->FloatingImageShown());
    Click(nav()->m_treeBill, month("2024-6"));
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    waitForMonthLoads();
    area->EnterPage();
    waitForMonthLoads();
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    EXPECT_TRUE(area->Title()->FloatingImageShown());
    area->LeavePage();
    EXPECT_TRUE(area->Title()->FloatingImageShown());
}

TEST_F(ExpenseWorkAreaTest, EnteringThePageAgainKeepsTheChosenCompanyMonthAndBillWhileTheyAreListed)
{
    setBills("2024-5", "[" + BillJson(21, "m", 3, 12) + "]");
    setBills("2024-6", kJuneBills);
    struct Case
    {
        const char* what;
        const char* company;        // the company clicked
        const char* chosenMonth;    // the month clicked, or the month of the bill clicked
        const char* chosenBill;     // the bill clicked; none: the month
        std::function<void()> meanwhile;  // what changes at the service while the page is hidden
        const char* keptCompany;
        const char* keptNode;       // the month or bill chosen after the page came back
        int layout;
    };
    const Case cases[] = {
        {"a month of another company", "B公司", "2024-5", nullptr, [] {}, "B公司", "2024-5", CDlgExpenseWorkArea::kQueryLayout},
        {"a bill", "C公司", "2024-6", "b", [] {}, "C公司", "b", CDlgExpenseWorkArea::kBillLayout},
        {"a month no longer listed: the current one", "B公司", "2024-5", nullptr,
         [this] { setMonths("2024-6", R"({"2024-6":{"val":1}})"); }, "B公司", "2024-6", CDlgExpenseWorkArea::kQueryLayout},
        {"a bill no longer in its month: the month", "C公司", "2024-6", "b",
         [this] { setBills("2024-6", "[" + BillJson(31, "a", 1) + "," + BillJson(33, "c", 2) + "]"); }, "C公司", "2024-6",
         CDlgExpenseWorkArea::kQueryLayout},
        {"a company no longer listed: the top one and the current month", "A公司", "2024-5", nullptr,
         [this] { setCompanies(R"([{"orgId":12,"orgName":"B公司"},{"orgId":13,"orgName":"C公司"}])"); }, "C公司", "2024-6",
         CDlgExpenseWorkArea::kQueryLayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCompanies(R"([{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"},{"orgId":13,"orgName":"C公司"}])");
        setMonths("2024-5#2024-6", R"({"2024-5":{"val":3},"2024-6":{"val":1}})");
        setBills("2024-6", kJuneBills);
        open();
        const QList<QTreeWidgetItem*> companies =
            nav()->m_treeCompany->findItems(QString::fromUtf8(c.company), Qt::MatchExactly);
        ASSERT_EQ(companies.size(), 1);
        Click(nav()->m_treeCompany, companies.front());
        waitForMonthLoads();
        Click(nav()->m_treeBill, month(QString::fromUtf8(c.chosenMonth)));
        waitForMonthLoads();
        if (c.chosenBill) {
            const QList<QTreeWidgetItem*> bills =
                nav()->m_treeBill->findItems(QString::fromUtf8(c.chosenBill), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(bills.size(), 1);
            Click(nav()->m_treeBill, bills.front());
            ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
        }

        c.meanwhile();
        area->LeavePage();
        area->EnterPage();
        waitForMonthLoads();
        ASSERT_NE(nav()->m_treeCompany->currentItem(), nullptr);
        EXPECT_EQ(nav()->m_treeCompany->currentItem()->text(0).toStdString(), c.keptCompany);
        ASSERT_NE(nav()->m_treeBill->currentItem(), nullptr);
        EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0).toStdString(), c.keptNode);
        EXPECT_EQ(area->Layout(), c.layout);
        // The panes show what is chosen: the bill's invoices, or the month's bills.
        if (c.layout == CDlgExpenseWorkArea::kBillLayout)
            EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), "32");  // the bill "b"
        else
            EXPECT_EQ(lastSent("/agent/bill/getBill", "month"), QString::fromUtf8(c.keptNode).section('-', 1).toStdString());
        area.reset();
    }
}

TEST_F(ExpenseWorkAreaTest, TheSwitcherEntersThePageFromItsSecondShowingAndUserDataReachesTheForm)
{
    setBills("2024-6", kJuneBills);
    reimburse::RegisterReimbursePages();
    QWidget frame;
    frame.resize(1600, 960);
    frame.show();
    PageSwitcher switcher(PageContext{&frame, nullptr}, [] { return QRect(0, 60, 1600, 900); }, {});
    switcher.switchTo(PageMyReimburse);
    auto* page = qobject_cast<CDlgExpenseWorkArea*>(switcher.page(PageMyReimburse));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->IsCreated(); }));
    EXPECT_EQ(requests("/agent/bill/getCompany"), 1u);

    switcher.switchTo(PageInvoiceManage);
    switcher.switchTo(PageMyReimburse);
    EXPECT_EQ(requests("/agent/bill/getCompany"), 2u);
    EXPECT_TRUE(page->Title()->FloatingImageShown());
    WaitForMonthLoads(page->Navigator());

    // The own-account dialog's change reaches the form view of the shown bill, renewed in full.
    Click(page->Navigator()->m_treeBill, page->Navigator()->m_treeBill->topLevelItem(1)->child(0));
    ASSERT_NE(page->FormView(), nullptr);
    ASSERT_TRUE(FiguresIn(*page->FormView()->MainPage()));
    const size_t lookups = requests("/agent/org/getOrgs");
    page->userDataChanged();
    ASSERT_TRUE(FiguresIn(*page->FormView()->MainPage()));
    EXPECT_EQ(requests("/agent/org/getOrgs"), lookups + 1);
    switcher.destroyPages();
    PageRegistry::Instance().remove(PageMyReimburse);
    QApplication::processEvents();
}

}  // namespace

TEST_F(ExpenseWorkAreaTest, BillsShowTheirStateDiscAndTheNavigatorsControlsShowWhole)
{
    setBills("2024-6", "[" + BillJson(41, "w", 1) + "," + BillJson(42, "x", 2) + "," + BillJson(43, "y", 3) + "," +
                           BillJson(44, "z", 4) + "]");
    open();
    QTreeWidget* bills = nav()->m_treeBill;
    bills->expandItem(month("2024-6"));
    QApplication::processEvents();

    // Each bill's row shows the disc of its state, with the white sign, and no other state's colour.
    struct Disc
    {
        const char* bill;
        QColor colour;
    };
    const Disc discs[] = {{"w", QColor(0x8e, 0x95, 0x9e)}, {"x", QColor(0xf2, 0xb0, 0x1e)},
                          {"y", QColor(0xd9, 0x34, 0x2b)}, {"z", QColor(0x2e, 0xa4, 0x4f)}};
    const QImage shot = widgetpixels::Grab(*bills->viewport());
    for (const Disc& disc : discs) {
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < month("2024-6")->childCount(); ++i) {
            if (month("2024-6")->child(i)->text(0) == QString::fromUtf8(disc.bill)) item = month("2024-6")->child(i);
        }
        ASSERT_NE(item, nullptr) << disc.bill;
        // The icon lies left of the text, within the row.
        QRect row = bills->visualItemRect(item);
        row.setLeft(0);
        EXPECT_GT(widgetpixels::CountNear(shot, row, disc.colour, 24), 150) << disc.bill;
        for (const Disc& other : discs) {
            if (&other == &disc) continue;
            EXPECT_LT(widgetpixels::CountNear(shot, row, other.colour, 24), 10) << disc.bill << " has " << other.bill;
        }
    }

    // The search cues have the height of their edits' text.
    for (QLineEdit* edit : {nav()->CompanySearchEdit(), nav()->BillSearchEdit()}) {
        EXPECT_GE(edit->height(), edit->sizeHint().height()) << edit->placeholderText().toStdString();
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->placeholderText()), edit->contentsRect().width());
    }
    // The command pictures (80 x 35) at their own size where the column has room, else smaller in
    // their own proportion, and all three inside the navigator.
    const QList<CGdipButton*> buttons = nav()->findChildren<CGdipButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->sizeHint(), QSize(80, 35));
    for (int width : {1600, 700, 500}) {
        nav()->resize(width, nav()->height());
        for (const CGdipButton* button : buttons) {
            const QSize size = button->size();
            if (width >= 700)
                EXPECT_EQ(size, QSize(80, 35)) << width;
            else
                EXPECT_LT(size.width(), 80) << width;
            EXPECT_NEAR(size.width() * 35.0 / 80.0, size.height(), 1.0) << width;
            EXPECT_GE(size.width(), 60) << width;
            EXPECT_LE(button->geometry().right(), nav()->width() - 5) << width;
        }
        // Nothing of the search row lies under the buttons or over the trees.
        EXPECT_GE(nav()->BillSearchEdit()->y(), nav()->NewButton()->geometry().bottom());
        EXPECT_GT(bills->y(), nav()->BillSearchEdit()->geometry().bottom());
    }
}

// The selected month and company read as clearly on their selection as the other captions on
// the white, with the focus in the tree or elsewhere.
TEST_F(ExpenseWorkAreaTest, TheSelectedTimeNodeAndCompanyReadClearlyOnTheirSelection)
{
    setBills("2024-6", kJuneBills);
    open();
    QTreeWidget* months = nav()->m_treeBill;
    QTreeWidget* companies = nav()->m_treeCompany;
    ASSERT_EQ(months->currentItem(), month("2024-6"));
    ASSERT_TRUE(month("2024-6")->isSelected());
    ASSERT_EQ(companies->currentItem(), companies->topLevelItem(0));
    const double plainMonth = testsupport::CaptionContrast(months, month("2024-5"));
    const double plainCompany = testsupport::CaptionContrast(companies, companies->topLevelItem(1));
    ASSERT_GT(plainMonth, 3.0);
    ASSERT_GT(plainCompany, 3.0);
    for (QTreeWidget* focused : {months, companies}) {
        focused->setFocus();
        QCoreApplication::processEvents();
        months->viewport()->repaint();
        companies->viewport()->repaint();
        const char* where = focused == months ? "focus in the months" : "focus in the companies";
        EXPECT_GE(testsupport::CaptionContrast(months, month("2024-6")), 0.85 * plainMonth) << "the month, " << where << "; unselected " << plainMonth;
        EXPECT_GE(testsupport::CaptionContrast(companies, companies->currentItem()), 0.85 * plainCompany)
            << "the company, " << where << "; unselected " << plainCompany;
    }
}

// Dragging the navigator's splitter narrow stops where 新建, 修改 and 删除 still read (their faces
// at three quarters of their pictures or more), all three whole inside the navigator.
TEST_F(ExpenseWorkAreaTest, TheNavigatorsButtonsKeepAReadableSizeWhereverTheSplitterIsDragged)
{
    setBills("2024-6", kJuneBills);
    open();
    auto* splitter = qobject_cast<QSplitter*>(nav()->parentWidget());
    ASSERT_NE(splitter, nullptr);
    QSplitterHandle* handle = splitter->handle(splitter->indexOf(nav()) + 1);
    ASSERT_NE(handle, nullptr);
    for (const int target : {nav()->width() / 2, 120, 10}) {
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip.x() - (nav()->width() - target), grip.y()),
                         handle->mapToGlobal(QPointF(grip.x() - (nav()->width() - target), grip.y())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QCoreApplication::processEvents();
        for (CGdipButton* button : {nav()->NewButton(), nav()->ModifyButton(), nav()->DeleteButton()}) {
            // Its caption as large as the program's text.
            EXPECT_GE(button->width(), button->ReadableSize().width())
                << button->text().toStdString() << " at " << nav()->width() << " (dragged to " << target << ")";
            EXPECT_LE(button->geometry().right(), nav()->width() - 1) << button->text().toStdString();
        }
    }
    EXPECT_LT(nav()->width(), 1600 / 3) << "the splitter still moves";
}

// The figures of the form and of 报销明细表 are drawn at least three quarters as large as the text
// of the bill's invoice list beside them (the sheets are fitted to their pane down to that); on a
// 1366 x 768 laptop, on
// 1600 x 1000 and on that screen at 150 % and 200 % (where Qt gives the page two thirds and half
// of its pixels): drawn at the pane's width alone they were 4 to 5 pixels high, and 1263.17 read
// as 1260.37.
TEST_F(ExpenseWorkAreaTest, TheSheetsFiguresReadAtLeastThreeQuartersAsTallAsTheInvoiceList)
{
    setBills("2024-6", kJuneBills);
    for (const QSize screen : {QSize(1366, 768), QSize(1600, 1000), QSize(1067, 667), QSize(800, 500)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
        open(screen);
        Click(nav()->m_treeBill, month("2024-6")->child(0));
        ASSERT_NE(area->FormView(), nullptr);
        waitForFormFigures();
        const auto* list = area->InvoiceList()->findChild<CListCtrlCl*>();
        ASSERT_NE(list, nullptr);
        // The list writes its cells in its viewport's font.
        const int listPixels = list->viewport()->font().pixelSize();
        for (ReimbSheetPage* page : {static_cast<ReimbSheetPage*>(area->FormView()->MainPage()),
                                     static_cast<ReimbSheetPage*>(area->FormView()->DetailPage())}) {
            area->FormView()->Tabs()->setCurrentWidget(page);
            QCoreApplication::processEvents();
            // A pane narrower or lower than the readable sheet scrolls it: every part is looked at.
            int figures = 0;
            QScrollBar* sideways = page->horizontalScrollBar();
            QScrollBar* down = page->verticalScrollBar();
            for (int row = 0;; row = std::min(row + std::max(1, down->pageStep()), down->maximum())) {
                down->setValue(row);
                for (int at = 0;; at = std::min(at + std::max(1, sideways->pageStep()), sideways->maximum())) {
                    sideways->setValue(at);
                    testsupport::TextRecorder recorder(page->viewport()->size());
                    page->viewport()->render(&recorder);
                    const testsupport::PaintedTexts painted = recorder.Painted();
                    for (const testsupport::DrawnText& drawn : painted.Texts()) {
                        if (!drawn.text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                            continue;
                        ++figures;
                        EXPECT_GE(drawn.font.pixelSize() * 4, listPixels * 3)
                            << drawn.text.toStdString() << " on a " << page->viewport()->width() << " px "
                            << page->metaObject()->className();
                    }
                    if (at >= sideways->maximum())
                        break;
                }
                if (row >= down->maximum())
                    break;
            }
            EXPECT_GT(figures, 0) << page->metaObject()->className() << " " << page->viewport()->width() << "x"
                                  << page->viewport()->height();
        }
        area.reset();
    }
}
