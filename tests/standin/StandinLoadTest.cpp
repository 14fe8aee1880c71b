// 2,000 mixed requests from 8 threads against the demo service on loopback: reads, uploads,
// bill changes, downloads and refused requests interleaved. Every answer must be a coded
// answer with the expected outcome, and the service must survive to answer afterwards.
#include "DemoClient.h"
#include "MixedLoad.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"

#include <gtest/gtest.h>

#include <thread>

using standintest::Code;
using standintest::DemoClient;

namespace {

constexpr int kThreads = 8;
constexpr int kRequestsPerThread = 250;

}  // namespace

TEST(StandinLoadTest, TwoThousandMixedRequestsFromEightThreads)
{
    standin::StandinConfig config;
    config.demo = true;
    standin::StandinServer server(config);
    std::string error;
    ASSERT_TRUE(standin::LoadDemoData(server.context(), &error)) << error;
    ASSERT_TRUE(server.start(&error)) << error;

    const std::string imgPath = standintest::FirstStoredPicture(server);
    standintest::LoadTally tally;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { standintest::RunMixedRequests(server, imgPath, t, kRequestsPerThread, tally); });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(tally.answered.load(), kThreads * kRequestsPerThread);
    EXPECT_EQ(tally.unexpected.load(), 0);
    const auto& accounts = standin::model::DemoAccounts();
    DemoClient after(server);
    EXPECT_TRUE(after.signIn(accounts[0].mobile, accounts[0].password));
    EXPECT_EQ(Code(after.call("/agent/bill/hasWait")), 0);
}
