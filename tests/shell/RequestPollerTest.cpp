// Periodic requests off the GUI thread against the stand-in: a slow answer holds the next tick
// back, answers arrive on the GUI thread in order, and a stop drops the answer still out.
#include "shell/RequestPoller.h"

#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class RequestPollerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    }
    void TearDown() override { qunsetenv("TALVORIUM_SERVICE_URL"); }

    // The periods of company `orgId`, answered after `delay`.
    void answerSlowly(std::chrono::milliseconds delay)
    {
        auto answer = standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":["2024年5月"]})");
        answer.delay = delay;
        server.setAnswer("/agent/invoice/getTimeNode", answer);
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState network{true};
};

struct Answer
{
    int code = -1;
    int orgId = 0;
};

TEST_F(RequestPollerTest, ASlowAnswerHoldsTheNextTickBack)
{
    answerSlowly(250ms);
    RequestPoller poller;
    std::vector<Clock::time_point> asked;
    std::vector<Clock::time_point> answered;
    std::vector<int> orgIds;
    // Written by each request on the worker; a request still out after Stop() may write it late.
    std::atomic<bool> offGuiThread{true};
    int next = 0;
    poller.Start<Answer>(
        20ms,
        [&] {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            asked.push_back(Clock::now());
            return [orgId = ++next, &offGuiThread] {
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    offGuiThread = false;
                std::vector<QString> nodes;
                QString message;
                return Answer{theWebClient.GetTimeNode(orgId, nodes, message), orgId};
            };
        },
        [&](Answer answer) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            answered.push_back(Clock::now());
            orgIds.push_back(answer.orgId);
        });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return answered.size() >= 3; }));
    poller.Stop();
    EXPECT_TRUE(offGuiThread);
    // Each request went out only after the previous answer was in, and in order.
    for (size_t i = 1; i < answered.size(); ++i) EXPECT_GE(asked[i], answered[i - 1]);
    EXPECT_EQ(orgIds, (std::vector<int>{1, 2, 3}));
    // The service saw every request that was answered, and none twice.
    EXPECT_GE(server.requestsFor("/agent/invoice/getTimeNode").size(), answered.size());
    EXPECT_LE(server.requestsFor("/agent/invoice/getTimeNode").size(), asked.size());
}

TEST_F(RequestPollerTest, StopDropsTheAnswerStillOutAndStartTakesOver)
{
    answerSlowly(300ms);
    RequestPoller poller;
    std::vector<int> taken;
    const auto start = [&](int tag) {
        poller.Start<int>(
            10ms,
            [tag] {
                return [tag] {
                    std::vector<QString> nodes;
                    QString message;
                    theWebClient.GetTimeNode(tag, nodes, message);
                    return tag;
                };
            },
            [&taken](int tag) { taken.push_back(tag); });
    };
    start(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return poller.IsWaiting(); }));
    poller.Stop();
    EXPECT_FALSE(poller.IsActive());
    EXPECT_TRUE(poller.IsWaiting());
    // The new start waits for the old request before it asks anything.
    start(2);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !taken.empty(); }));
    poller.Stop();
    EXPECT_EQ(taken, std::vector<int>{2});
    const auto requests = server.requestsFor("/agent/invoice/getTimeNode");
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].text("orgId").value_or(""), "1");
    EXPECT_EQ(requests[1].text("orgId").value_or(""), "2");
}

}  // namespace
