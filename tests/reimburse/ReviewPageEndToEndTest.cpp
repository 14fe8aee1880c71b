// The real program under Xvfb against the demo stand-in: the finance user opens 报销单审核, picks
// the second company and its second month, and double-clicks the first bill of the query list,
// which the page then shows in its bill layout. Screenshots "review-query.png" and
// "review-page.png".

#include "shell/DemoUserEndToEnd.h"

namespace {

using namespace e2etest;

// Places on the finance user's 1920x1080 main window.
const QPoint kReviewButton(188, 78);
const QPoint kSecondCompany(132, 232);
const QPoint kSecondMonth(300, 232);
const QPoint kFirstQueryRow(900, 282);

class ReviewPageEndToEndTest : public DemoUserEndToEndTest
{
protected:
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto requests = service.requestsFor(path);
        return requests.empty() ? "<none>" : requests.back().text(field).value_or("<none>");
    }
    size_t count(const std::string& path) const { return service.requestsFor(path).size(); }
};

TEST_F(ReviewPageEndToEndTest, TheFinanceUserOpensABillFromTheQueryList)
{
    ChildProcess program;
    ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
    clickAt(kReviewButton.x(), kReviewButton.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/getBill") > 0; }, 20000)) << "the page asked for no bills";
    EXPECT_EQ(lastSent("/agent/bill/getBill", "review"), "review");
    QTest::qWait(1500);

    // The second company: its months, the first one loaded into the query list.
    const size_t monthsAsked = count("/agent/bill/getBillTimeNode");
    clickAt(kSecondCompany.x(), kSecondCompany.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/getBillTimeNode") > monthsAsked; }, 10000));
    const std::string orgId = lastSent("/agent/bill/getBillTimeNode", "orgId");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastSent("/agent/bill/getBill", "orgId") == orgId; }, 10000));
    QTest::qWait(1500);
    // Its second month (every month listed holds bills).
    const size_t billsAsked = count("/agent/bill/getBill");
    clickAt(kSecondMonth.x(), kSecondMonth.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/getBill") >= billsAsked + 2; }, 10000))
        << "the month's bills were not asked for";
    QTest::qWait(1000);
    screenshot(QStringLiteral("review-query.png"));

    // A double click on the list's first bill shows it: its invoices are read and the form drawn.
    const size_t reads = count("/agent/bill/invoice/getReim");
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(kFirstQueryRow.x()),
                                    QString::number(kFirstQueryRow.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                    QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/invoice/getReim") > reads; }, 10000))
        << "the double click showed no bill";
    QTest::qWait(2000);
    screenshot(QStringLiteral("review-page.png"));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/review-page.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(10000);
}

}  // namespace
