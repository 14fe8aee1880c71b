// The navigator of "我的报销单" against the stand-in's own bills: a reviewer's decision taken in
// another program shows at the author's next click on the bill, the state filter lists only the
// bills it names, and the bill-name search acts as it is typed and says when nothing matches.

#include "DemoBillFixture.h"
#include "MainFrameForArea.h"

#include "reimburse/CViewExpenseTitle.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace reimbtest;
using standin::model::Bill;

class BillNavigatorDemoTest : public DemoBillFixture
{
protected:
    // The invoice list shows 报销状态 and 驳回原因 until the test ends.
    void showReviewColumns()
    {
        if (!savedColumns)
            savedColumns = theConfig.m_vecTitleField;
        for (const auto& [key, title] : {std::pair{"reimbursementState", "报销状态"}, std::pair{"rejectInfo", "驳回原因"}}) {
            std::erase_if(theConfig.m_vecTitleField, [&](const TitleFieldInfo& field) { return field.FieldNameEN == key; });
            TitleFieldInfo column;
            column.FieldNameEN = QString::fromUtf8(key);
            column.FieldNameCN = QString::fromUtf8(title);
            column.CategoryID = 5;
            column.bShow = 31;
            column.bVisible = 31;
            column.strVisible = QStringLiteral("11111");
            column.OrderIndex = QStringLiteral("990990990990990");
            theConfig.m_vecTitleField.push_back(column);
        }
    }
    // The words of the stamp over the title strip; empty while none is shown.
    QString stampWords() const
    {
        const CDlgFloatingImage* stamp = area->Title()->FloatingImage();
        return stamp && stamp->isVisible() ? stamp->Words() : QString();
    }
    // The stamp as it is drawn over the strip.
    QImage stampDrawn() const
    {
        return area->Title()->FloatingImage()->grab().toImage();
    }
    // A stamp of that state drawn alone at that size.
    static QImage referenceStamp(int state, QSize size)
    {
        QWidget host;
        CDlgFloatingImage stamp(&host);
        stamp.resize(size);
        stamp.SetImagePath(CViewExpenseTitle::StateImagePath(state));
        stamp.SetWords(CViewExpenseTitle::StateWords(state), QColor(0xd9, 0x23, 0x2e));
        return stamp.grab().toImage();
    }
    void setState(int bid, standin::model::BillState state)
    {
        server.context().model.write([&](standin::model::ModelData& data) { data.bills.find(bid)->state = state; });
    }
    QTreeWidgetItem* billItem(int bid) const
    {
        QTreeWidget* tree = area->Navigator()->m_treeBill;
        for (int m = 0; m < tree->topLevelItemCount(); ++m) {
            QTreeWidgetItem* month = tree->topLevelItem(m);
            for (int b = 0; b < month->childCount(); ++b) {
                if (month->child(b)->data(0, CViewExpenseTree::kItemDataRole).toInt() == bid)
                    return month->child(b);
            }
        }
        return nullptr;
    }
    void chooseCompany(int orgId)
    {
        CViewExpenseTree* nav = area->Navigator();
        for (int i = 0; i < nav->m_treeCompany->topLevelItemCount(); ++i) {
            if (nav->m_treeCompany->topLevelItem(i)->data(0, CViewExpenseTree::kItemDataRole).toInt() == orgId)
                nav->OnNMClickCompanyTree(nav->m_treeCompany->topLevelItem(i));
        }
        settle();
    }
    static void click(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }
    // Types the text at the end of the edit, a character per key event, as an input method hands
    // Chinese over.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }
    // The texts of a column of the bill's invoice list, by its title.
    QStringList invoiceColumn(const QString& title) const
    {
        const CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
        QStringList texts;
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            if (list.GetColumnTitle(column) != title)
                continue;
            for (int row = 0; row < list.GetItemCount(); ++row)
                texts << list.GetItemText(row, column);
        }
        return texts;
    }
    // The month item of the bill's month; null when the tree does not list it.
    QTreeWidgetItem* monthOf(const Bill& bill) const
    {
        const QTreeWidget* tree = area->Navigator()->m_treeBill;
        const QString monthText = QStringLiteral("%1-%2").arg(bill.year).arg(bill.month);
        for (int m = 0; m < tree->topLevelItemCount(); ++m) {
            if (tree->topLevelItem(m)->text(0) == monthText)
                return tree->topLevelItem(m);
        }
        return nullptr;
    }
    // The page opened with the navigator's state filter on `filter`, the bill's company and month
    // chosen, then the bill clicked.
    void openBillUnderFilter(const Bill& bill, const QString& filter, QWidget* parent = nullptr)
    {
        openArea(parent);
        CViewExpenseTree* nav = area->Navigator();
        theWebClient.SelInvoiceSetups(bill.orgId);
        nav->m_comboState->setCurrentIndex(nav->m_comboState->findText(filter));
        emit nav->m_comboState->activated(nav->m_comboState->currentIndex());
        settle();
        chooseCompany(bill.orgId);
        ASSERT_NE(monthOf(bill), nullptr);
        click(nav->m_treeBill, monthOf(bill));
        settle();
        monthOf(bill)->setExpanded(true);
        ASSERT_NE(billItem(bill.bid), nullptr);
        click(nav->m_treeBill, billItem(bill.bid));
    }
    // Every month of the tree opened with its bills in; the state codes of those bills.
    std::vector<int> statesOfEveryListedBill()
    {
        CViewExpenseTree* nav = area->Navigator();
        std::vector<int> states;
        for (int m = 0; m < nav->m_treeBill->topLevelItemCount(); ++m) {
            nav->m_treeBill->setCurrentItem(nav->m_treeBill->topLevelItem(m));
            nav->LoadSelection(true);
            settle();
            QTreeWidgetItem* month = nav->m_treeBill->topLevelItem(m);
            if (month->childCount() == 0)
                states.push_back(0);  // a month without a bill of the filter's state
            for (int b = 0; b < month->childCount(); ++b)
                states.push_back(month->child(b)->data(0, CViewExpenseTree::kImageRole).toInt());
        }
        return states;
    }
};

TEST_F(BillNavigatorDemoTest, AReviewersRejectionElsewhereShowsAtTheAuthorsNextClickOnTheBill)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    setState(bill.bid, standin::model::kWaiting);
    showReviewColumns();
    openArea();
    ASSERT_NE(show(bill.orgId, bill.bid), nullptr);
    ASSERT_EQ(area->Title()->StateImage(), 2);
    ASSERT_FALSE(invoiceColumn(QStringLiteral("驳回原因")).isEmpty()) << "no 驳回原因 column or no invoice";

    ASSERT_EQ(rejectElsewhere(bill.bid, QStringLiteral("发票原件未交")), 0);
    click(area->Navigator()->m_treeBill, billItem(bill.bid));
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));

    // The stamp, the tree's icon and every invoice row say what the reviewer decided.
    EXPECT_EQ(area->Title()->StateImage(), 3);
    EXPECT_EQ(billItem(bill.bid)->data(0, CViewExpenseTree::kImageRole).toInt(), 3);
    for (const QString& state : invoiceColumn(QStringLiteral("报销状态")))
        EXPECT_EQ(state, QStringLiteral("被驳回"));
    for (const QString& reason : invoiceColumn(QStringLiteral("驳回原因")))
        EXPECT_EQ(reason, QStringLiteral("发票原件未交"));
}

// As the cashier works: the month and then the bill chosen by clicks, the bill submitted, and the
// bill, still chosen, clicked again once the reviewer decided in his own program.
TEST_F(BillNavigatorDemoTest, AClickOnTheBillAlreadyChosenShowsADecisionTakenElsewhere)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    showReviewColumns();
    openArea();
    CViewExpenseTree* nav = area->Navigator();
    theWebClient.SelInvoiceSetups(bill.orgId);
    chooseCompany(bill.orgId);
    QTreeWidgetItem* month = nullptr;
    for (int m = 0; m < nav->m_treeBill->topLevelItemCount(); ++m) {
        if (nav->m_treeBill->topLevelItem(m)->text(0) == QStringLiteral("%1-%2").arg(bill.year).arg(bill.month))
            month = nav->m_treeBill->topLevelItem(m);
    }
    ASSERT_NE(month, nullptr);
    click(nav->m_treeBill, month);
    settle();
    month->setExpanded(true);
    ASSERT_NE(billItem(bill.bid), nullptr);
    click(nav->m_treeBill, billItem(bill.bid));
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    area->FormView()->OnBnClickedSubmit();
    settle();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    ASSERT_EQ(nav->m_treeBill->currentItem(), billItem(bill.bid));
    ASSERT_EQ(stampWords(), QStringLiteral("待审核"));
    const QImage pending = stampDrawn();

    ASSERT_EQ(rejectElsewhere(bill.bid, QStringLiteral("发票原件未交")), 0);
    click(nav->m_treeBill, billItem(bill.bid));
    settle();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return stampWords() == QStringLiteral("被驳回"); }))
        << stampWords().toStdString();

    // The stamp the cashier sees is the rejection's, drawn as a stamp of that state is drawn.
    const QImage drawn = stampDrawn();
    EXPECT_NE(drawn, pending);
    EXPECT_EQ(drawn, referenceStamp(3, area->Title()->FloatingImage()->size()));
    // The tree draws the rejected bill's icon; every invoice row says what was decided and why.
    EXPECT_EQ(billItem(bill.bid)->icon(0).pixmap(16).toImage(), nav->IconOf(3, 3).pixmap(16).toImage());
    const QStringList states = invoiceColumn(QStringLiteral("报销状态"));
    ASSERT_FALSE(states.isEmpty());
    for (const QString& state : states)
        EXPECT_EQ(state, QStringLiteral("被驳回"));
    for (const QString& reason : invoiceColumn(QStringLiteral("驳回原因")))
        EXPECT_EQ(reason, QStringLiteral("发票原件未交"));
}

// The cashier's navigator lists only bills waiting for review: a rejection taken in another program
// shows at his next click on the bill all the same (stamp, the tree's icon, 审核人 and the reason),
// and a click on the month then keeps the bill listed, greyed, saying that the filter no longer
// lists it, until he chooses elsewhere.
TEST_F(BillNavigatorDemoTest, UnderAStateFilterADecisionTakenElsewhereShowsAtTheNextClickAndTheBillStaysListed)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    setState(bill.bid, standin::model::kWaiting);
    showReviewColumns();
    openBillUnderFilter(bill, QStringLiteral("待审核"));
    CViewExpenseTree* nav = area->Navigator();
    const auto monthItem = [&] { return monthOf(bill); };
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    ASSERT_EQ(stampWords(), QStringLiteral("待审核"));
    ASSERT_TRUE(area->FormView()->ReviewerEdit()->toPlainText().isEmpty());

    QString reviewer;
    ASSERT_EQ(rejectElsewhere(bill.bid, QStringLiteral("发票原件未交"), &reviewer), 0);
    ASSERT_FALSE(reviewer.isEmpty());
    click(nav->m_treeBill, billItem(bill.bid));
    settle();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return stampWords() == QStringLiteral("被驳回"); }))
        << stampWords().toStdString();
    EXPECT_EQ(stampDrawn(), referenceStamp(3, area->Title()->FloatingImage()->size()));
    EXPECT_EQ(billItem(bill.bid)->icon(0).pixmap(16).toImage(), nav->IconOf(3, 3).pixmap(16).toImage());
    EXPECT_EQ(area->FormView()->ReviewerEdit()->toPlainText(), reviewer);
    EXPECT_TRUE(area->FormView()->FeedbackEdit()->toPlainText().contains(QStringLiteral("发票原件未交")))
        << area->FormView()->FeedbackEdit()->toPlainText().toStdString();
    for (const QString& reason : invoiceColumn(QStringLiteral("驳回原因")))
        EXPECT_EQ(reason, QStringLiteral("发票原件未交"));

    // The month: its bills waiting for review, and the rejected one still listed, greyed, with
    // its rejected icon and why it stands apart.
    click(nav->m_treeBill, monthItem());
    settle();
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    QTreeWidgetItem* kept = billItem(bill.bid);
    ASSERT_NE(kept, nullptr) << "the rejected bill left the tree without a word";
    EXPECT_EQ(kept->icon(0).pixmap(16).toImage(), nav->IconOf(3, 3).pixmap(16).toImage());
    EXPECT_EQ(kept->foreground(0).color(), nav->palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_NE(kept->foreground(0).color(), nav->m_treeBill->palette().color(QPalette::Text));
    EXPECT_TRUE(kept->toolTip(0).contains(QStringLiteral("被驳回")) && kept->toolTip(0).contains(QStringLiteral("待审核")))
        << kept->toolTip(0).toStdString();
    // A click on it shows it again.
    click(nav->m_treeBill, kept);
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    EXPECT_EQ(stampWords(), QStringLiteral("被驳回"));

    // Once the cashier chooses elsewhere, the filter has its way.
    chooseCompany(bill.orgId);
    if (monthItem()) {
        click(nav->m_treeBill, monthItem());
        settle();
    }
    EXPECT_EQ(billItem(bill.bid), nullptr);
}

// Under the 被驳回 filter the author takes a rejected bill back with 编辑: the page shows the bill
// as it is now, to be changed and submitted again, and the tree keeps it listed under its month,
// greyed and saying why, rather than dropping it without a word.
TEST_F(BillNavigatorDemoTest, ABillTakenBackUnderTheRejectedFilterShowsItsNewStateAndStaysListed)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    setState(bill.bid, standin::model::kRejected);
    openBillUnderFilter(bill, QStringLiteral("被驳回"));
    CViewExpenseTree* nav = area->Navigator();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    ASSERT_EQ(stampWords(), QStringLiteral("被驳回"));
    ASSERT_FALSE(nav->ModifyButton()->isEnabled());

    QTest::mouseClick(area->FormView()->SubmitButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交"))) << "the page still shows the bill as it was";
    EXPECT_EQ(stampWords(), QStringLiteral("未提交"));
    EXPECT_TRUE(area->FormView()->SubmitButton()->isEnabled());
    EXPECT_TRUE(nav->ModifyButton()->isEnabled());
    EXPECT_TRUE(nav->DeleteButton()->isEnabled());

    QTreeWidgetItem* kept = billItem(bill.bid);
    ASSERT_NE(kept, nullptr) << "the bill left the tree without a word";
    EXPECT_EQ(nav->m_treeBill->currentItem(), kept);
    EXPECT_EQ(kept->icon(0).pixmap(16).toImage(), nav->IconOf(1, 1).pixmap(16).toImage());
    EXPECT_EQ(kept->foreground(0).color(), nav->palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_TRUE(kept->toolTip(0).contains(QStringLiteral("未提交")) && kept->toolTip(0).contains(QStringLiteral("被驳回")))
        << kept->toolTip(0).toStdString();
    ASSERT_NE(nav->m_treeCompany->currentItem(), nullptr);
    EXPECT_EQ(nav->m_treeCompany->currentItem()->data(0, CViewExpenseTree::kItemDataRole).toInt(), bill.orgId);
}

// The status bar's word on a bill kept outside the filter stays while the bill is in view and
// goes once the user chooses another filter.
TEST_F(BillNavigatorDemoTest, TheWordOnABillKeptOutsideTheFilterGoesWhenTheFilterChanges)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    setState(bill.bid, standin::model::kRejected);
    reimbtest::MainFrameForArea window(area);
    CMainFrame& frame = window.frame();
    openBillUnderFilter(bill, QStringLiteral("被驳回"), &frame);
    CViewExpenseTree* nav = area->Navigator();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    QTest::mouseClick(area->FormView()->SubmitButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    const QString word = frame.statusText();
    ASSERT_TRUE(word.contains(QStringLiteral("未提交")) && word.contains(QStringLiteral("被驳回"))) << word.toStdString();

    click(nav->m_treeBill, monthOf(bill));
    settle();
    ASSERT_NE(billItem(bill.bid), nullptr);
    EXPECT_EQ(frame.statusText(), word) << "the month still lists the bill";

    nav->m_comboState->setCurrentIndex(nav->m_comboState->findText(QStringLiteral("全部")));
    emit nav->m_comboState->activated(nav->m_comboState->currentIndex());
    settle();
    EXPECT_EQ(frame.statusText(), QString()) << "another filter";
}

// The status line's word on a bill kept outside the filter follows the bill: under 待审核, 编辑 says
// it is now 未提交; a new 提交 takes the word away as the bill shows 待审核 again; the reviewer's
// 通过 elsewhere, read at the next click, gives the word the bill's new state.
TEST_F(BillNavigatorDemoTest, TheWordOnABillOutsideTheFilterFollowsTheBillsState)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    setState(bill.bid, standin::model::kWaiting);
    reimbtest::MainFrameForArea window(area);
    CMainFrame& frame = window.frame();
    openBillUnderFilter(bill, QStringLiteral("待审核"), &frame);
    CViewExpenseTree* nav = area->Navigator();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));

    QTest::mouseClick(area->FormView()->SubmitButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    ASSERT_TRUE(frame.statusText().contains(QStringLiteral("“未提交”"))) << frame.statusText().toStdString();

    QTest::mouseClick(area->FormView()->SubmitButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(stateOf(bill.bid), standin::model::kWaiting) << messages.texts().join(u'|').toStdString();
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));
    EXPECT_EQ(area->Title()->StateImage(), 2);
    EXPECT_EQ(frame.statusText(), QString()) << "the word on the bill's earlier state stayed";
    ASSERT_NE(billItem(bill.bid), nullptr);
    EXPECT_TRUE(billItem(bill.bid)->toolTip(0).isEmpty()) << billItem(bill.bid)->toolTip(0).toStdString();

    ASSERT_EQ(elsewhereAs(admintest::kAdmin,
                          [&](CWebServiceClient& reviewer, const UserInfo& user) {
                              QString message;
                              return reviewer.DoPass(bill.bid, user.uid, user.name, 0, message);
                          }),
              0);
    click(nav->m_treeBill, billItem(bill.bid));
    settle();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return area->Title()->StateImage() == 4; })) << area->Title()->StateImage();
    const QString word = frame.statusText();
    EXPECT_TRUE(word.contains(QStringLiteral("“审核通过”")) && !word.contains(QStringLiteral("未提交"))) << word.toStdString();
}

// A bill deleted elsewhere leaves the tree at its next click with a word in the status bar; the
// word goes at the user's next move, also when that is a click on the month it left.
TEST_F(BillNavigatorDemoTest, TheWordOnABillDeletedElsewhereGoesAtTheNextMove)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    reimbtest::MainFrameForArea window(area);
    CMainFrame& frame = window.frame();
    openBillUnderFilter(bill, QStringLiteral("全部"), &frame);
    settle();
    CViewExpenseTree* nav = area->Navigator();
    ASSERT_EQ(elsewhereAs(admintest::kCashier, [&](CWebServiceClient& author, const UserInfo&) {
                  QString message;
                  return author.DeleteBill(bill.bid, message);
              }),
              0);
    click(nav->m_treeBill, billItem(bill.bid));
    settle();
    ASSERT_EQ(billItem(bill.bid), nullptr) << "the deleted bill is still listed";
    ASSERT_TRUE(frame.statusText().contains(QStringLiteral("已不存在"))) << frame.statusText().toStdString();
    click(nav->m_treeBill, monthOf(bill));
    settle();
    EXPECT_EQ(frame.statusText(), QString()) << "the word stayed after the month was read again";
}

// A month chosen is read once: its one answer fills the tree and the query list, also when it is
// chosen again while that answer is on its way.
TEST_F(BillNavigatorDemoTest, EachChoiceOfAMonthReadsItsBillsOnce)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0);
    openArea();
    CViewExpenseTree* nav = area->Navigator();
    chooseCompany(bill.orgId);
    ASSERT_GE(nav->m_treeBill->topLevelItemCount(), 2);
    const auto reads = [&] { return server.requestsFor("/agent/bill/getBill").size(); };
    const auto monthAt = [&](int index) { return nav->m_treeBill->topLevelItem(index); };
    // The query list of the chosen month lists the month's bills, as the tree does.
    const auto listsTheMonth = [&](QTreeWidgetItem* month) {
        const CListCtrlCl* rows = area->QueryList()->List();
        std::vector<int> listed, inTree;
        for (int row = 0; row < rows->GetItemCount(); ++row)
            listed.push_back(int(rows->GetItemData(row)));
        for (int b = 0; b < month->childCount(); ++b)
            inTree.push_back(month->child(b)->data(0, CViewExpenseTree::kItemDataRole).toInt());
        std::sort(listed.begin(), listed.end());
        std::sort(inTree.begin(), inTree.end());
        EXPECT_FALSE(inTree.empty()) << month->text(0).toStdString();
        EXPECT_EQ(listed, inTree) << month->text(0).toStdString();
    };

    size_t before = reads();
    click(nav->m_treeBill, monthAt(1));
    settle();
    EXPECT_EQ(reads(), before + 1);
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    listsTheMonth(monthAt(1));

    before = reads();
    click(nav->m_treeBill, monthAt(0));
    settle();
    EXPECT_EQ(reads(), before + 1);
    listsTheMonth(monthAt(0));

    // The second month chosen, then the first again before either answer arrived: two choices
    // that start a read, one that waits for the read already running.
    before = reads();
    nav->m_treeBill->setCurrentItem(monthAt(1));
    nav->LoadSelection(true);
    nav->m_treeBill->setCurrentItem(monthAt(0));
    nav->LoadSelection(true);
    nav->m_treeBill->setCurrentItem(monthAt(1));
    nav->LoadSelection(true);
    settle();
    EXPECT_EQ(reads(), before + 2);
    EXPECT_EQ(nav->m_treeBill->currentItem(), monthAt(1));
    listsTheMonth(monthAt(1));
}

TEST_F(BillNavigatorDemoTest, TheStateFilterListsOnlyTheBillsOfItsStateInEveryMonth)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0);
    setState(bill.bid, standin::model::kRejected);
    openArea();
    CViewExpenseTree* nav = area->Navigator();
    chooseCompany(bill.orgId);
    // Unfiltered, the company's months hold bills of other states too.
    const std::vector<int> all = statesOfEveryListedBill();
    ASSERT_TRUE(std::any_of(all.begin(), all.end(), [](int state) { return state != 3; }));

    nav->m_comboState->setCurrentIndex(nav->m_comboState->findText(QStringLiteral("被驳回")));
    emit nav->m_comboState->activated(nav->m_comboState->currentIndex());
    settle();
    chooseCompany(bill.orgId);
    const std::vector<int> rejected = statesOfEveryListedBill();
    ASSERT_FALSE(rejected.empty());
    for (int state : rejected)
        EXPECT_EQ(state, 3);
    EXPECT_NE(billItem(bill.bid), nullptr);
    // The query list of a month shows its rejected bills only.
    const CListCtrlCl* rows = area->QueryList()->List();
    for (int row = 0; row < rows->GetItemCount(); ++row) {
        for (int column = 0; column < rows->GetColumnCount(); ++column) {
            if (rows->GetColumnTitle(column) == QStringLiteral("审核状态")) {
                EXPECT_EQ(rows->GetItemText(row, column), QStringLiteral("被驳回"));
            }
        }
    }
}

TEST_F(BillNavigatorDemoTest, TheBillSearchActsAsItIsTypedAndSaysWhenNothingMatches)
{
    signIn(admintest::kCashier);
    const Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0);
    openArea();
    CViewExpenseTree* nav = area->Navigator();
    QLineEdit* search = nav->BillSearchEdit();
    const size_t companyReads = server.requestsFor("/agent/bill/getCompany").size();

    // Typed without Enter: the navigator follows the name.
    search->setFocus();
    typeInto(search, QString::fromStdString(bill.billName));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return server.requestsFor("/agent/bill/getCompany").size() > companyReads &&
               sent("/agent/bill/getCompany", "billName").back() == bill.billName;
    }));
    settle();
    EXPECT_EQ(sent("/agent/bill/getBillTimeNode", "billName").back(), bill.billName);

    // A name no bill has: the panes say so instead of staying blank.
    typeInto(search, QStringLiteral("无此单"));
    const std::string missing = bill.billName + "无此单";
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        QCoreApplication::sendPostedEvents();
        return sent("/agent/bill/getBillTimeNode", "billName").back() == missing && nav->RunningMonthLoads() == 0 &&
               area->Title()->TitleText().startsWith(QStringLiteral("没有"));
    }));
    EXPECT_EQ(nav->m_treeBill->topLevelItemCount(), 0);
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("没有名称含“%1”的报销单").arg(QString::fromStdString(missing)));
}

}  // namespace
