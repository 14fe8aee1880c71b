// The bill query list on the offscreen platform: the in-memory filters, the state colours, the
// bills handed over while a filter is typed, the double click and the swallowed Ctrl+N / Ctrl+O.

#include "reimburse/CViewExpenseReimbDetail.h"
#include "support/CaptionContrast.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The date, invoice count and total all follow from bid, so a test can predict the cells of a row:
// bid 2 gives 2024-06-02 10:00:00, 4 invoices and 200.50. The date puts bid behind a literal 0, so
// bid must stay within 1 to 9, and state must be 0 to 4 because it indexes the text table
// directly.
ReimbBillInfo QueryBill(int bid, const char* user, const char* name, const char* subject, const char* business, int state)
{
    static const char* const kStateTexts[] = {"", "未提交", "待审核", "被驳回", "审核通过"};
    ReimbBillInfo bill;
    bill.bid = bid;
    bill.userName = QString::fromUtf8(user);
    bill.billName = QString::fromUtf8(name);
    bill.subject = QString::fromUtf8(subject);
    bill.business = QString::fromUtf8(business);
    bill.reimbursementStateCode = state;
    bill.reimbursementStateText = QString::fromUtf8(kStateTexts[state]);
    bill.createTime = QStringLiteral("2024-06-0%1 10:00:00").arg(bid);
    bill.invSum = bid * 2;
    bill.totalAcount = QStringLiteral("%1.50").arg(bid * 100);
    return bill;
}

// The bills overlap in pairs, so one filter can leave two rows and a second one narrows them: 1
// and 3 share the user, 2 and 3 the state, 1 and 4 the name and subject. The tests rely on this
// order, with bill n in row n - 1.
std::vector<ReimbBillInfo> Bills()
{
    return {QueryBill(1, "赵磊", "六月差旅", "客户拜访", "华东", 1), QueryBill(2, "Li Na", "六月费用", "日常运营", "华东", 3),
            QueryBill(3, "赵磊", "六月费用", "日常运营", "华南", 3), QueryBill(4, "王强", "六月差旅", "客户拜访", "华南", 4)};
}

class BillQueryListTest : public ::testing::Test
{
protected:
    // The view has to be shown before a test asks for visible labels, cell rectangles or painted
    // pixels. GoogleTest builds a new fixture for each test, so no filter text carries over from
    // another one.
    void SetUp() override
    {
        view.resize(1200, 600);
        view.show();
    }
    // Reads the bid kept as each row's item data, from top to bottom, so comparing the result
    // checks the order as well as the choice of bills.
    QStringList shownIds() const
    {
        QStringList ids;
        for (int row = 0; row < view.List()->GetItemCount(); ++row)
            ids << QString::number(view.List()->GetItemData(row));
        return ids;
    }
    // Sets all five filters each time, so an empty argument clears what an earlier call left
    // behind. The state is a combo index: 0 leaves the state open, 1 to 4 match the bills' state
    // codes. Nothing is filtered until the click at the end.
    void query(const char* user, const char* name, const char* subject, const char* business, int state)
    {
        view.UserNameEdit()->setText(QString::fromUtf8(user));
        view.BillNameEdit()->setText(QString::fromUtf8(name));
        view.SubjectEdit()->setText(QString::fromUtf8(subject));
        view.BusinessEdit()->setText(QString::fromUtf8(business));
        view.StateCombo()->setCurrentIndex(state);
        QTest::mouseClick(view.QueryButton(), Qt::LeftButton);
    }

    CViewExpenseReimbDetail view;
};

TEST_F(BillQueryListTest, FiltersMatchWholeEqualTextsAndTheChosenState)
{
    view.SetBills(Bills());
    ASSERT_EQ(view.List()->GetColumnCount(), 8);
    EXPECT_EQ(view.List()->GetColumnTitle(0), QStringLiteral("报销单名称"));
    EXPECT_EQ(view.List()->GetColumnTitle(7), QStringLiteral("报销人"));

    struct Case
    {
        const char* user;
        const char* name;
        const char* subject;
        const char* business;
        int state;
        QStringList ids;
    };
    // The cases run one after another on the same view, so each query must search all the bills
    // handed over and not the rows left by the last one: "Li Na" finds bill 2 right after three
    // queries that found nothing. Filters narrow together: the name and subject of the ninth case
    // fit bills 1 and 4, and its business leaves only 4.
    const Case cases[] = {
        {"", "", "", "", 0, {"1", "2", "3", "4"}},   // every bill, in the order given
        {"赵磊", "", "", "", 0, {"1", "3"}},
        {"赵磊 ", "", "", "", 0, {}},                 // a trailing blank
        {"赵", "", "", "", 0, {}},                    // only the first characters
        {"li na", "", "", "", 0, {}},                 // letters of another case
        {"Li Na", "", "", "", 0, {"2"}},
        {"", "", "", "", 3, {"2", "3"}},              // 被驳回
        {"赵磊", "", "", "", 3, {"3"}},               // two filters at once
        {"", "六月差旅", "客户拜访", "华南", 0, {"4"}},
        {"", "", "日常运营", "", 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "|" + c.name + "|" + c.subject + "|" + c.business + "|" + std::to_string(c.state));
        query(c.user, c.name, c.subject, c.business, c.state);
        EXPECT_EQ(shownIds(), c.ids);
        EXPECT_EQ(view.ShownBills().size(), static_cast<size_t>(c.ids.size()));
    }
}

TEST_F(BillQueryListTest, RowsCarryTheBillsCellsAndTheStateColour)
{
    view.SetBills(Bills());
    // The cast yields null if the list holds another kind of model, hence the assertion before the
    // colours are read through it.
    auto* model = qobject_cast<ReportListModel*>(view.List()->model());
    ASSERT_NE(model, nullptr);
    // The cells of bill 2, which stands in row 1, in column order; the 4 is its invoice count, bid
    // * 2.
    const QStringList second{QStringLiteral("六月费用"), QStringLiteral("日常运营"), QStringLiteral("华东"),
                             QStringLiteral("2024-06-02 10:00:00"), QStringLiteral("被驳回"), QStringLiteral("4"),
                             QStringLiteral("200.50"), QStringLiteral("Li Na")};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(view.List()->GetItemText(1, column), second[column]) << column;
    const QColor expected[] = {CViewExpenseReimbDetail::StateColor(1), CViewExpenseReimbDetail::StateColor(3),
                               CViewExpenseReimbDetail::StateColor(3), CViewExpenseReimbDetail::StateColor(4)};
    for (int row = 0; row < 4; ++row) {
        // Column 4 is the state. The colour is optional, so its presence is asserted before it is
        // dereferenced.
        const auto colour = model->TextColour(row, 4);
        ASSERT_TRUE(colour.has_value()) << row;
        EXPECT_EQ(colour->rgb(), expected[row].rgb()) << row;
    }
    // Only the state cell has a colour of its own.
    const auto plain = model->TextColour(0, 0);
    EXPECT_TRUE(!plain.has_value() || plain->rgb() != expected[0].rgb());
}

// Each state's words read well on the list's light-blue rows and on its white ones: the words'
// own colour, where a stroke covers a whole pixel, stands out of the row's colour.
TEST_F(BillQueryListTest, TheStateTextsStandOutOfEveryRowColour)
{
    std::vector<ReimbBillInfo> bills;
    // Two bills in a row share a state: (bid - 1) / 2 + 1 gives 1, 1, 2, 2, 3, 3, 4, 4. As the row
    // colours alternate, each state is measured once on either background.
    for (int bid = 1; bid <= 8; ++bid)
        bills.push_back(QueryBill(bid, "赵磊", "六月差旅", "客户拜访", "华东", (bid - 1) / 2 + 1));
    view.SetBills(bills);
    // A selected or current row could be painted in other colours than the two under test, so both
    // are cleared, and the pending repaint runs before the pixels are taken.
    view.List()->clearSelection();
    view.List()->setCurrentIndex(QModelIndex());
    QCoreApplication::processEvents();
    const QImage shown = testsupport::ShownPixels(*view.List()->viewport());
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(view.List()->GetItemText(row, 4).toStdString() + (row % 2 == 0 ? " on light blue" : " on white"));
        const QRect cell = view.List()->visualRect(view.List()->model()->index(row, 4));
        EXPECT_GE(testsupport::InkContrast(shown, cell.adjusted(1, 1, -1, -1), 0), 4.5);
    }
}

TEST_F(BillQueryListTest, NewBillsArriveThroughTheTypedFilterAndAnEmptyListEmptiesIt)
{
    view.UserNameEdit()->setText(QStringLiteral("赵磊"));
    // Typing alone changes nothing.
    view.SetBills(Bills());
    // SetBills applies the text standing in the box by itself, without a click on the query
    // button.
    EXPECT_EQ(shownIds(), (QStringList{"1", "3"}));
    view.UserNameEdit()->setText(QStringLiteral("王强"));
    EXPECT_EQ(shownIds(), (QStringList{"1", "3"}));
    view.SetBills({});
    EXPECT_EQ(view.List()->GetItemCount(), 0);
}

// A query that matches nothing says so in the list, in ink a person sees, and keeps the columns
// as wide as they stood, each title whole; the next match takes the word away.
TEST_F(BillQueryListTest, AQueryThatMatchesNothingSaysSoAndKeepsItsColumns)
{
    view.SetBills(Bills());
    CListCtrlCl& list = *view.List();
    // Taken while rows are listed, as the measure for the widths after the empty result.
    std::vector<int> widths;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        widths.push_back(list.GetColumnWidth(column));
    EXPECT_FALSE(view.NothingFoundLabel()->isVisible());

    query("无此人", "", "", "", 0);
    ASSERT_EQ(list.GetItemCount(), 0);
    QLabel& word = *view.NothingFoundLabel();
    ASSERT_TRUE(word.isVisible());
    EXPECT_EQ(word.text(), QStringLiteral("没有符合查询条件的报销单"));
    // Only the part of the label inside the viewport counts, so a text cut off at an edge fails
    // the two size checks below.
    const QRect shown = word.geometry().intersected(list.viewport()->rect());
    EXPECT_GE(shown.width(), word.fontMetrics().horizontalAdvance(word.text()));
    EXPECT_GE(shown.height(), word.fontMetrics().height());
    const QImage picture = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool ink = false;
    // Searches for one dark pixel and stops at the first. A label that is visible to Qt but
    // painted too pale, or not at all, fails here.
    for (int y = shown.top(); y <= shown.bottom() && !ink; ++y)
        for (int x = shown.left(); x <= shown.right() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        EXPECT_EQ(list.GetColumnWidth(column), widths[size_t(column)]) << column;
        EXPECT_GE(list.GetColumnWidth(column), list.fontMetrics().horizontalAdvance(list.GetColumnTitle(column))) << column;
    }

    query("", "", "", "", 0);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_FALSE(word.isVisible());
}

TEST_F(BillQueryListTest, ADoubleClickAsksForTheRowsBillOnceAndBelowTheRowsForNothing)
{
    view.SetBills(Bills());
    QSignalSpy chosen(&view, &CViewExpenseReimbDetail::billChosen);
    // Row 2 holds bill 3, the id expected in the signal.
    const QRect third = view.List()->GetSubItemRect(2, 1);
    QTest::mouseDClick(view.List()->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 3);

    const QRect last = view.List()->GetSubItemRect(3, 1);
    // A point 40 pixels under the last row hits the viewport but no row. The direct call with -1
    // then gives the handler a row that does not exist, and the signal count must stay at 1 both
    // times.
    QTest::mouseDClick(view.List()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(chosen.count(), 1);
    view.OnNMDblclkList(-1);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(BillQueryListTest, CtrlNAndCtrlOHaveNoEffectFromTheView)
{
    // The window has shortcuts of its own on the same keys, and by default these fire wherever the
    // focus is within the active window. Counters left at 0 therefore mean that the view kept the
    // keys from them. The layout gives the widgets to the window, which deletes them.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new CViewExpenseReimbDetail;
    auto* elsewhere = new QLineEdit;
    layout->addWidget(list);
    layout->addWidget(elsewhere);
    int opened = 0;
    int created = 0;
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &window, [&opened] { ++opened; });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &window, [&created] { ++created; });
    window.resize(1200, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    // Window shortcuts work only in an active window; without this wait the zero counts below
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Tried from the list and from a filter box, since each handles key presses in its own way.
    for (QWidget* target : std::initializer_list<QWidget*>{list->List(), list->UserNameEdit()}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(created, 0);
    // Outside the view the window's own keys work.
    elsewhere->setFocus();
    // The same key from a field beside the view does reach the shortcut, which shows that it was
    // live during the loop above.
    QTest::keyClick(elsewhere, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
}

}  // namespace
