// The company tree of "报销单审核" against a stand-in that is stopped (nothing listens on its port)
// or hung (it answers only after the bounds): a company whose months cannot be read leaves the
// company shown chosen, with its months, list and title, and the status line says which company
// could not be read, why, and which is still shown. The next good read takes the word away.

#include "ReviewWorkAreaFixture.h"

#include "reimburse/MainFrameForArea.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTitle.h"

#include "foundation/AnswerFailureText.h"
#include "support/ServiceOutage.h"
#include "support/ClosedPort.h"
#include "uikit/SlowReadSign.h"
#include "webservice/TransferLimits.h"

using namespace reimbtest;
using namespace std::chrono_literals;

class ReviewNavigatorFailedReadsTest : public ReviewWorkAreaTest
{
protected:
    void TearDown() override
    {
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        webservice::SetTransferLimits(m_limits);
        review.reset();  // the page goes before its window
        m_window.reset();
        ReviewWorkAreaTest::TearDown();
    }

    void openInWindow()
    {
        m_window = std::make_unique<MainFrameFor<CDlgExpenseMgrWorkArea>>(review);
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(0, 0, 1600, 900), nullptr, &m_window->frame());
        review->resize(1600, 900);
        review->show();
        ASSERT_TRUE(review->OnCreate());
        waitForReviewLoads();
    }
    QString statusText() const { return m_window->frame().statusText(); }
    QString selectedCompany() const
    {
        const QTreeWidgetItem* company = rnav()->m_treeCompany->currentItem();
        return company ? company->text(0) : QString();
    }
    QTreeWidgetItem* company(const QString& name) const
    {
        const QList<QTreeWidgetItem*> found = rnav()->m_treeCompany->findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    }

    std::unique_ptr<MainFrameFor<CDlgExpenseMgrWorkArea>> m_window;
    webservice::TransferLimits m_limits = webservice::CurrentTransferLimits();
};

TEST_F(ReviewNavigatorFailedReadsTest, ACompanyWhoseMonthsCannotBeReadLeavesTheCompanyShownChosen)
{
    const std::string monthStates = R"({"2024-5":{"val":2},"2024-6":{"val":4}})";
    setBills("2024-5", kMayBills);
    openInWindow();
    QTreeWidgetItem* may = rmonth(QStringLiteral("2024-5"));
    ASSERT_NE(may, nullptr);
    Click(rnav()->m_treeBill, may);
    waitForReviewLoads();
    const QString shownCompany = selectedCompany();
    ASSERT_FALSE(shownCompany.isEmpty());
    const QString otherCompany = shownCompany == QStringLiteral("B公司") ? QStringLiteral("A公司") : QStringLiteral("B公司");

    for (const testsupport::ServiceOutage& c : testsupport::StoppedAndHungService()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(selectedCompany(), shownCompany);
        ASSERT_EQ(review->QueryList()->ShownBills().size(), 4u);
        const QStringList months = TopTexts(rnav()->m_treeBill);
        const QString title = review->Title()->TitleText();
        bool busySeen = false;
        const QMetaObject::Connection watch =
            QObject::connect(&rnav()->ReadSign(), &SlowReadSign::changed, rnav(), [&](bool shown) { busySeen |= shown; });
        if (c.hung) {
            webservice::TransferLimits limits = m_limits;
            limits.postTotal = 1500ms;
            webservice::SetTransferLimits(limits);
            server.setAnswer("/agent/bill/getBillTimeNode", standin::ScriptedAnswer::PassThrough().after(10s));
        } else {
            const int port = testsupport::FreePortNobodyListensOn();
            ASSERT_GT(port, 0);
            qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
        }
        Click(rnav()->m_treeCompany, company(otherCompany));
        waitForReviewLoads();
        QObject::disconnect(watch);
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        webservice::SetTransferLimits(m_limits);
        setMonths("2024-5#2024-6", monthStates);
        if (c.hung) {
            EXPECT_TRUE(busySeen);
        }

        EXPECT_EQ(selectedCompany(), shownCompany);
        EXPECT_EQ(TopTexts(rnav()->m_treeBill), months);
        ASSERT_NE(rnav()->m_treeBill->currentItem(), nullptr);
        EXPECT_EQ(rnav()->m_treeBill->currentItem()->text(0), QStringLiteral("2024-5"));
        EXPECT_EQ(review->QueryList()->ShownBills().size(), 4u);
        EXPECT_EQ(review->Title()->TitleText(), title);
        const QString said = statusText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("“%1”的月份列表未能读取：").arg(otherCompany) + c.words)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("仍显示“%1”的报销单。").arg(shownCompany))) << said.toStdString();

        // The service answers: the company comes with its months, and the word goes.
        Click(rnav()->m_treeCompany, company(otherCompany));
        waitForReviewLoads();
        EXPECT_EQ(selectedCompany(), otherCompany);
        EXPECT_EQ(TopTexts(rnav()->m_treeBill), months);
        EXPECT_FALSE(statusText().contains(QStringLiteral("未能读取"))) << statusText().toStdString();
        Click(rnav()->m_treeCompany, company(shownCompany));
        waitForReviewLoads();
        Click(rnav()->m_treeBill, rmonth(QStringLiteral("2024-5")));
        waitForReviewLoads();
    }
}

// A month chosen while a bill is open and the month's bills cannot be read, the service stopped or
// hung: the open bill stays shown and chosen, as it stays when a company cannot be read, and the
// status line says which month could not be read, why, and which bill is still shown. Once the
// service answers, the month comes with its bills.
TEST_F(ReviewNavigatorFailedReadsTest, AMonthWhoseBillsCannotBeReadLeavesTheOpenBillShown)
{
    setBills("2024-5", kMayBills);
    setBills("2024-6", "[" + BillJson(61, "june", 2, 13) + "]");
    openInWindow();
    for (const testsupport::ServiceOutage& c : testsupport::StoppedAndHungService()) {
        SCOPED_TRACE(c.name);
        showBill(QStringLiteral("2024-5"), 0);
        ASSERT_EQ(review->InvoiceList()->Bill().bid, 52);
        if (c.hung) {
            webservice::SetTransferLimits(testsupport::WithShortPosts(m_limits));
            server.setAnswer("/agent/bill/getBill", standin::ScriptedAnswer::PassThrough().after(10s));
        } else {
            const int port = testsupport::FreePortNobodyListensOn();
            ASSERT_GT(port, 0);
            qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
        }
        Click(rnav()->m_treeBill, rmonth(QStringLiteral("2024-6")));
        waitForReviewLoads();
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        webservice::SetTransferLimits(m_limits);
        server.clearAnswers("/agent/bill/getBill");
        setBills("2024-6", "[" + BillJson(61, "june", 2, 13) + "]");

        EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
        EXPECT_EQ(review->InvoiceList()->Bill().bid, 52);
        ASSERT_NE(rnav()->m_treeBill->currentItem(), nullptr);
        EXPECT_EQ(rnav()->m_treeBill->currentItem()->text(0), QStringLiteral("b"));
        const QString said = statusText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("2024-6的报销单未能读取：") + c.words)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("仍显示报销单“b”。"))) << said.toStdString();

        Click(rnav()->m_treeBill, rmonth(QStringLiteral("2024-6")));
        waitForReviewLoads();
        EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
        EXPECT_EQ(review->QueryList()->ShownBills().size(), 1u);
        EXPECT_FALSE(statusText().contains(QStringLiteral("未能读取"))) << statusText().toStdString();
    }
}
