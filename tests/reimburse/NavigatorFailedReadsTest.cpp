// The reads of "我的报销单" against a stand-in that is stopped (nothing listens on its port) or hung
// (it takes the request and answers only after the bounds): a month keeps the bills it listed, its
// expander included, the navigator keeps its companies and months, the page says which read failed
// and why, in words that tell a refused connection from a service that did not answer in time, and
// a read slower than a moment shows the busy sign. Besides: a month turns red once a bill under it
// is seen rejected, and a month whose last bill is deleted goes.

#include "ExpenseWorkAreaFixture.h"
#include "MainFrameForArea.h"

#include "foundation/AnswerFailureText.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "reimburse/CViewExpenseTitle.h"
#include "support/PointerShown.h"
#include "support/ScopedResponders.h"
#include "support/ServiceOutage.h"
#include "support/ClosedPort.h"
#include "uikit/SlowReadSign.h"
#include "webservice/TransferLimits.h"

#include <QLabel>

using namespace reimbtest;
using namespace std::chrono_literals;

namespace {

const std::string kJuneBills = "[" + BillJson(31, "a", 1) + "," + BillJson(32, "b", 1) + "," + BillJson(33, "c", 2) + "]";
const QString kRefusedWords = QStringLiteral("连接失败:请检查您的网络连接！");

}  // namespace

class NavigatorFailedReadsTest : public ExpenseWorkAreaTest
{
protected:
    void TearDown() override
    {
        serviceBack();
        webservice::SetTransferLimits(m_limits);
        releaseBills();
        m_window.reset();  // the page goes before its window
        ExpenseWorkAreaTest::TearDown();
    }

    // The page inside the main window, whose status line takes the page's words.
    void openInWindow()
    {
        m_window = std::make_unique<MainFrameForArea>(area);
        area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1600, 900), nullptr, &m_window->frame());
        area->resize(1600, 900);
        area->show();
        ASSERT_TRUE(area->OnCreate());
        waitForMonthLoads();
    }
    QString statusText() const { return m_window->frame().statusText(); }
    QLabel* queryWord() const { return area->QueryList()->NothingFoundLabel(); }
    QString SelectedCompany() const
    {
        const QTreeWidgetItem* company = nav()->m_treeCompany->currentItem();
        return company ? company->text(0) : QString();
    }

    // Nothing listens where the program looks for the service.
    void stopService()
    {
        const int port = testsupport::FreePortNobodyListensOn();
        ASSERT_GT(port, 0);
        qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    }
    void serviceBack() { qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl())); }
    // Every form post gives up after a second and a half; the path answers only after ten seconds.
    void hang(const std::string& path)
    {
        webservice::TransferLimits limits = m_limits;
        limits.postTotal = 1500ms;
        webservice::SetTransferLimits(limits);
        server.setAnswer(path, standin::ScriptedAnswer::PassThrough().after(10s));
    }
    // Chooses the month and reads its bills as a click does, and waits until the read ended.
    void readMonth(const QString& text)
    {
        nav()->m_treeBill->setCurrentItem(month(text));
        nav()->LoadSelection(true);
    }

    std::unique_ptr<MainFrameForArea> m_window;
    webservice::TransferLimits m_limits = webservice::CurrentTransferLimits();
};

// Stopped: the month read keeps the month's bills and the query list shows them; the status line
// names the month and says the connection failed.
TEST_F(NavigatorFailedReadsTest, AMonthReadAgainstAStoppedServiceKeepsItsBillsAndSaysTheConnectionFailed)
{
    setBills("2024-6", kJuneBills);
    openInWindow();
    ASSERT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));

    stopService();
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(area->QueryList()->ShownBills().size(), 3u);
    const QString said = statusText();
    EXPECT_TRUE(said.contains(QStringLiteral("2024-6")) && said.contains(kRefusedWords)) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("仍显示此前读取的内容。"))) << said.toStdString();
    EXPECT_EQ(nav()->m_mapLoadingMonth[QStringLiteral("2024-6")], 0);

    // A month never opened keeps its expander, and the empty list says why it is empty; nothing
    // read before stays shown, and the status line does not say it does.
    readMonth(QStringLiteral("2024-5"));
    waitForMonthLoads();
    EXPECT_EQ(month("2024-5")->childCount(), 1);
    EXPECT_FALSE(queryWord()->isHidden());
    EXPECT_TRUE(queryWord()->text().contains(kRefusedWords)) << queryWord()->text().toStdString();
    EXPECT_TRUE(statusText().contains(QStringLiteral("2024-5"))) << statusText().toStdString();
    EXPECT_FALSE(statusText().contains(QStringLiteral("仍显示"))) << statusText().toStdString();

    // The service back, the month is read again on the next choice.
    serviceBack();
    setBills("2024-5", "[" + BillJson(41, "may", 1) + "]");
    readMonth(QStringLiteral("2024-5"));
    waitForMonthLoads();
    EXPECT_EQ(ChildTexts(month("2024-5")), QStringList{"may"});
    // The good read takes the word of the failed one away.
    EXPECT_FALSE(statusText().contains(QStringLiteral("未能读取"))) << statusText().toStdString();
}

// The word of a month that could not be read goes once a bill of that month is read well: the
// service answers again and what shows is new; a bill of another month leaves it standing.
TEST_F(NavigatorFailedReadsTest, AMonthsFailureWordGoesWithAGoodReadOfOneOfItsBills)
{
    setBills("2024-6", kJuneBills);
    setBills("2024-5", "[" + BillJson(41, "may", 1) + "]");
    openInWindow();
    readMonth(QStringLiteral("2024-5"));
    waitForMonthLoads();
    ASSERT_EQ(ChildTexts(month("2024-5")), QStringList{"may"});

    stopService();
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    ASSERT_TRUE(statusText().startsWith(QStringLiteral("2024-6的报销单未能读取："))) << statusText().toStdString();
    serviceBack();

    // A bill of another month read well: the word of 2024-6 stays.
    nav()->m_treeBill->setCurrentItem(month("2024-5")->child(0));
    nav()->LoadSelection(true);
    ASSERT_EQ(area->InvoiceList()->Bill().bid, 41);
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("2024-6的报销单未能读取："))) << statusText().toStdString();

    nav()->m_treeBill->setCurrentItem(month("2024-6")->child(0));
    nav()->LoadSelection(true);
    ASSERT_EQ(area->InvoiceList()->Bill().bid, 32);
    EXPECT_FALSE(statusText().contains(QStringLiteral("未能读取"))) << statusText().toStdString();
}

// A bill read that fails says why and what the panes still show; "重新读取" only of a bill read
// before: a bill clicked for the first time was never read, and the month stays shown; the bill
// shown keeps what was read of it; another bill whose invoices cannot be read leaves that one shown.
TEST_F(NavigatorFailedReadsTest, AFailedBillReadSaysWhatStillShows)
{
    testsupport::ScopedMessageResponder boxes;
    setBills("2024-6", kJuneBills);
    openInWindow();
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();

    server.queueAnswer("/agent/bill/getBill", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"服务繁忙"})"));
    int before = boxes.count();
    Click(nav()->m_treeBill, month("2024-6")->child(0));  // b, never read
    waitForMonthLoads();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("报销单“b”未能读取：%1\n仍显示2024-6的报销单。").arg(AnswerFailureText(1, QString())))
        << boxes.texts().back().toStdString();

    Click(nav()->m_treeBill, month("2024-6")->child(0));
    waitForMonthLoads();
    ASSERT_EQ(area->InvoiceList()->Bill().bid, 32);
    server.queueAnswer("/agent/bill/getBill", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"服务繁忙"})"));
    before = boxes.count();
    Click(nav()->m_treeBill, month("2024-6")->child(0));
    waitForMonthLoads();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("报销单“b”未能重新读取：%1\n仍显示此前读取的内容。").arg(AnswerFailureText(1, QString())))
        << boxes.texts().back().toStdString();

    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":1,"msg":"读取失败"})"));
    before = boxes.count();
    Click(nav()->m_treeBill, month("2024-6")->child(1));  // a
    waitForMonthLoads();
    ASSERT_GT(boxes.count(), before);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("报销单“a”的发票未能读取：%1\n仍显示报销单“b”。").arg(AnswerFailureText(1, QString())))
        << boxes.texts().back().toStdString();
    EXPECT_EQ(area->InvoiceList()->Bill().bid, 32);
    server.clearAnswers("/agent/bill/invoice/getReim");
}

// A month opened before its bills were read never shows its blank child (with a folder icon):
// opened while the service is stopped, it closes again as its read fails; opened once the service
// answers, it lists its bills.
TEST_F(NavigatorFailedReadsTest, AMonthOpenedUnreadNeverShowsABlankChild)
{
    setBills("2024-5", "[" + BillJson(41, "may", 1) + "]");
    setBills("2024-6", kJuneBills);
    openInWindow();
    const auto blankShown = [&] {
        const QTreeWidgetItem* may = month("2024-5");
        return may->isExpanded() && may->childCount() > 0 && may->child(0)->text(0).isEmpty();
    };
    ASSERT_EQ(month("2024-5")->childCount(), 1);
    ASSERT_TRUE(month("2024-5")->child(0)->text(0).isEmpty());

    stopService();
    month("2024-5")->setExpanded(true);
    EXPECT_FALSE(blankShown());
    waitForMonthLoads();
    EXPECT_FALSE(blankShown());
    EXPECT_FALSE(month("2024-5")->isExpanded());
    EXPECT_EQ(month("2024-5")->childCount(), 1) << "the month keeps its expander";

    serviceBack();
    month("2024-5")->setExpanded(true);
    EXPECT_FALSE(blankShown());
    waitForMonthLoads();
    EXPECT_EQ(ChildTexts(month("2024-5")), QStringList{"may"});
    EXPECT_TRUE(month("2024-5")->isExpanded());
}

// A company clicked while its months cannot be read, the service stopped or hung: the company
// shown stays chosen, its months, bills, list and title with it, and the status line names the
// company that could not be read, why, and which company is still shown. Clicked again once the
// service answers, the company comes with its months, and the word goes.
TEST_F(NavigatorFailedReadsTest, ACompanyWhoseMonthsCannotBeReadLeavesTheCompanyShownChosen)
{
    setBills("2024-6", kJuneBills);
    openInWindow();
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    const QString monthsJson = R"({"2024-5":{"val":3},"2024-6":{"val":1}})";
    const auto company = [this](const QString& name) {
        const QList<QTreeWidgetItem*> found = nav()->m_treeCompany->findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    };
    for (const testsupport::ServiceOutage& c : testsupport::StoppedAndHungService()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SelectedCompany(), QStringLiteral("C公司"));
        ASSERT_EQ(area->QueryList()->ShownBills().size(), 3u);
        const QStringList months = TopTexts(nav()->m_treeBill);
        const QString title = area->Title()->TitleText();
        bool busySeen = false;
        const QMetaObject::Connection watch =
            QObject::connect(&nav()->ReadSign(), &SlowReadSign::changed, nav(), [&](bool shown) { busySeen |= shown; });
        if (c.hung)
            hang("/agent/bill/getBillTimeNode");
        else
            stopService();
        Click(nav()->m_treeCompany, company(QStringLiteral("B公司")));
        waitForMonthLoads();
        QObject::disconnect(watch);
        serviceBack();
        webservice::SetTransferLimits(m_limits);
        setMonths("2024-5#2024-6", monthsJson.toStdString());
        if (c.hung) {
            EXPECT_TRUE(busySeen);
        }

        EXPECT_EQ(SelectedCompany(), QStringLiteral("C公司"));
        EXPECT_EQ(TopTexts(nav()->m_treeBill), months);
        EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
        ASSERT_NE(nav()->m_treeBill->currentItem(), nullptr);
        EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("2024-6"));
        EXPECT_EQ(area->QueryList()->ShownBills().size(), 3u);
        EXPECT_EQ(area->Title()->TitleText(), title);
        const QString said = statusText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("“B公司”的月份列表未能读取：") + c.words)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("仍显示“C公司”的报销单。"))) << said.toStdString();

        // The service answers: the company comes with its months, and the word goes.
        Click(nav()->m_treeCompany, company(QStringLiteral("B公司")));
        waitForMonthLoads();
        EXPECT_EQ(SelectedCompany(), QStringLiteral("B公司"));
        EXPECT_EQ(TopTexts(nav()->m_treeBill), months);
        EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("B公司"));
        EXPECT_FALSE(statusText().contains(QStringLiteral("未能读取"))) << statusText().toStdString();
        Click(nav()->m_treeCompany, company(QStringLiteral("C公司")));
        waitForMonthLoads();
        readMonth(QStringLiteral("2024-6"));
        waitForMonthLoads();
    }
}

// Hung: while the answer is late the navigator shows the busy pointer and the query list says it
// reads; the read then ends with the words of a service that did not answer in time, the month
// keeping its bills.
TEST_F(NavigatorFailedReadsTest, AMonthReadAgainstAHungServiceShowsTheBusySignThenKeepsTheMonthAndSaysItWasNotAnswered)
{
    setBills("2024-6", kJuneBills);
    openInWindow();
    hang("/agent/bill/getBill");
    readMonth(QStringLiteral("2024-6"));
    EXPECT_EQ(queryWord()->text(), CViewExpenseTree::kReadingBillsText);
    EXPECT_FALSE(nav()->ReadSign().IsShown()) << "no sign within the moment";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return nav()->ReadSign().IsShown(); }));
    EXPECT_EQ(testsupport::PointerShownOver(*nav()), Qt::BusyCursor);
    // The status line says it too, wherever the pointer is.
    EXPECT_FALSE(m_window->frame().ReadingSign()->isHidden());

    waitForMonthLoads();
    EXPECT_FALSE(nav()->ReadSign().IsShown());
    EXPECT_TRUE(m_window->frame().ReadingSign()->isHidden());
    EXPECT_NE(testsupport::PointerShownOver(*nav()), Qt::BusyCursor);
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(area->QueryList()->ShownBills().size(), 3u);
    const QString said = statusText();
    EXPECT_TRUE(said.contains(AnswerFailureText(kNoTimelyAnswerCode, QString()))) << said.toStdString();
    EXPECT_FALSE(said.contains(kRefusedWords)) << said.toStdString();
}

// The full reload of the navigator against a stopped and a hung service: companies and months stay
// as they were listed, the chosen month with its bills, and the status line says why.
TEST_F(NavigatorFailedReadsTest, TheNavigatorsReloadKeepsCompaniesAndMonthsWhenTheServiceFails)
{
    setBills("2024-6", kJuneBills);
    openInWindow();
    const QStringList companies = TopTexts(nav()->m_treeCompany);
    const QStringList months = TopTexts(nav()->m_treeBill);
    ASSERT_FALSE(companies.isEmpty());
    ASSERT_FALSE(months.isEmpty());

    stopService();
    nav()->RefreshNavigator();
    waitForMonthLoads();
    EXPECT_EQ(TopTexts(nav()->m_treeCompany), companies);
    EXPECT_EQ(TopTexts(nav()->m_treeBill), months);
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(statusText().contains(kRefusedWords)) << statusText().toStdString();

    serviceBack();
    hang("/agent/bill/getBillTimeNode");
    nav()->RefreshNavigator();
    waitForMonthLoads();
    EXPECT_EQ(TopTexts(nav()->m_treeBill), months);
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(statusText().contains(AnswerFailureText(kNoTimelyAnswerCode, QString()))) << statusText().toStdString();
}

// A month read that finds a bill rejected marks its month red, as the months read on load do.
TEST_F(NavigatorFailedReadsTest, AMonthTurnsRedOnceABillUnderItIsSeenRejected)
{
    setBills("2024-6", kJuneBills);
    open();
    const auto red = [this] {
        const int image = Images(month("2024-6")).first;
        return image == CViewExpenseTree::ImageMonthRejected || image == CViewExpenseTree::ImageMonthRejectedOpen;
    };
    ASSERT_FALSE(red());
    setBills("2024-6", "[" + BillJson(31, "a", 3) + "," + BillJson(32, "b", 1) + "]");
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    EXPECT_TRUE(red());

    // The rejected bill withdrawn and submitted again: the month's next read of every bill finds
    // none rejected, and the mark goes.
    setBills("2024-6", "[" + BillJson(31, "a", 2) + "," + BillJson(32, "b", 1) + "]");
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    EXPECT_FALSE(red());
}

// A month's bills keep their places when one of them is withdrawn and submitted again: the
// runs of one state the order reverses grew and shrank with the states, so the two bills
// changed places at the reads that followed. A bill new to the month comes where the order
// puts it, the others around it keeping theirs.
TEST_F(NavigatorFailedReadsTest, AMonthsBillsKeepTheirPlacesWhenOneIsWithdrawnAndSubmittedAgain)
{
    setBills("2024-6", "[" + BillJson(31, "a", 2) + "," + BillJson(32, "b", 3) + "]");
    open();
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    ASSERT_EQ(ChildTexts(month("2024-6")), (QStringList{"a", "b"}));
    for (const int state : {1, 2, 2}) {
        setBills("2024-6", "[" + BillJson(31, "a", 2) + "," + BillJson(32, "b", state) + "]");
        readMonth(QStringLiteral("2024-6"));
        waitForMonthLoads();
        EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"a", "b"})) << "b in state " << state;
    }
    setBills("2024-6", "[" + BillJson(31, "a", 2) + "," + BillJson(32, "b", 2) + "," + BillJson(33, "c", 2) + "]");
    readMonth(QStringLiteral("2024-6"));
    waitForMonthLoads();
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"c", "a", "b"}));
}

// Deleting the one bill of a month takes the month's node away and chooses the month after it;
// deleting one of several keeps the month with the others, also where the month's read fails.
TEST_F(NavigatorFailedReadsTest, AMonthWhoseLastBillIsDeletedGoesAndOneWithOthersStays)
{
    setBills("2024-5", "[" + BillJson(41, "may", 1) + "]");
    setBills("2024-6", kJuneBills);
    server.setAnswer("/agent/bill/deleteBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    open();
    readMonth(QStringLiteral("2024-5"));
    waitForMonthLoads();
    ASSERT_EQ(ChildTexts(month("2024-5")), QStringList{"may"});

    nav()->m_treeBill->setCurrentItem(month("2024-5")->child(0));
    setBills("2024-5", "[]");
    nav()->OnBnClickedDeleteBill();
    waitForMonthLoads();
    EXPECT_EQ(month("2024-5"), nullptr);
    EXPECT_EQ(TopTexts(nav()->m_treeBill), QStringList{"2024-6"});
    ASSERT_NE(nav()->m_treeBill->currentItem(), nullptr);
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("2024-6"));

    // One of three, and the month's read then refused: the two others stay listed.
    waitForMonthLoads();
    ASSERT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "a", "c"}));
    nav()->m_treeBill->setCurrentItem(month("2024-6")->child(1));
    server.setAnswer("/agent/bill/getBill", standin::ScriptedAnswer::Dropped(standin::ScriptedAnswer::Drop::BeforeAnswer));
    nav()->OnBnClickedDeleteBill();
    waitForMonthLoads();
    EXPECT_EQ(ChildTexts(month("2024-6")), (QStringList{"b", "c"}));
}
