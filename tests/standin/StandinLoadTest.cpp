// 2,000 mixed requests from 8 threads against the demo service on loopback: reads, uploads,
// bill changes, downloads and refused requests interleaved. Every answer must be a coded
// answer with the expected outcome, and the service must survive to answer afterwards.
#include "DemoClient.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using standintest::Code;
using standintest::DemoClient;

namespace {

constexpr int kThreads = 8;
constexpr int kRequestsPerThread = 250;

struct Tally {
    std::atomic<int> answered{0};
    std::atomic<int> unexpected{0};
};

void Expect(Tally& tally, bool ok)
{
    ++tally.answered;
    if (!ok) ++tally.unexpected;
}

}  // namespace

TEST(StandinLoadTest, TwoThousandMixedRequestsFromEightThreads)
{
    standin::StandinConfig config;
    config.demo = true;
    standin::StandinServer server(config);
    std::string error;
    ASSERT_TRUE(standin::LoadDemoData(server.context(), &error)) << error;
    ASSERT_TRUE(server.start(&error)) << error;

    const auto& accounts = standin::model::DemoAccounts();
    const std::string imgPath = server.context().model.read([](const auto& data) {
        const std::string path = data.invoices.all().front()->imgPath;
        return path.substr(path.rfind(',') + 1);
    });
    Tally tally;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            DemoClient client(server);
            // Admin, finance and staff in turn: the staff user works on one company only.
            const auto& account = accounts[t % 3];
            if (!client.signIn(account.mobile, account.password)) {
                tally.unexpected += kRequestsPerThread;
                return;
            }
            const std::string uid = std::to_string(client.uid());
            int ownBill = 0;
            for (int i = 0; i < kRequestsPerThread; ++i) {
                switch ((i + t) % 10) {
                case 0:
                    Expect(tally, Code(client.call("/agent/bill/hasWait")) == 0);
                    break;
                case 1:
                    Expect(tally, Code(client.call("/agent/bill/getBill", {{"orgId", "101"}, {"year", ""}, {"month", ""},
                                                                            {"reimbursementState", "0"}, {"review", ""}, {"billName", ""}})) == 0);
                    break;
                case 2: {
                    const int code = Code(client.call("/agent/invoice/getInvoices", {{"orgId", "101"}, {"page", std::to_string(i % 5 + 1)}, {"length", "20"}}));
                    Expect(tally, code == 0 || code == 403 || code == -90003);
                    break;
                }
                case 3: {
                    const QJsonObject created = client.call("/agent/bill/createdBill",
                        {{"uid", uid}, {"userName", ""}, {"billName", "load " + std::to_string(i)}, {"orgId", "101"}, {"orgName", ""},
                         {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""}, {"year", "2026"}, {"month", "5"}});
                    const int code = Code(created);
                    if (code == 0) ownBill = created.value("data").toObject().value("bid").toInt();
                    Expect(tally, code == 0 || code == 403);
                    break;
                }
                case 4: {
                    if (!ownBill) {
                        Expect(tally, Code(client.call("/agent/bill/invoice/getReim", {{"bid", "1"}})) == 1004);
                        break;
                    }
                    const QJsonObject answer = client.upload("/agent/bill/invoice/inputInvoiceReimb", "l_Mi.jpg",
                        "load " + std::to_string(t) + "/" + std::to_string(i),
                        {{"uid", uid}, {"collectionType", "5"}, {"bid", std::to_string(ownBill)}, {"origFileName", "l.jpg"}, {"inputTime", ""}});
                    Expect(tally, Code(answer) == 0);
                    break;
                }
                case 5:
                    Expect(tally, !ownBill || Code(client.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(ownBill)}})) == 0);
                    break;
                case 6:
                    Expect(tally, client.download(imgPath).size() > 100);
                    break;
                case 7:
                    Expect(tally, Code(client.call("/agent/bill/submitBill", {{"bid", "not a bill"}})) == 1004);
                    break;
                case 8:
                    Expect(tally, Code(client.call("/invoicepur/getPur", {{"uid", uid}, {"setId", "0"}, {"examineState", ""},
                                                                          {"collectionType", ""}, {"page", "1"}, {"length", "50"}})) == 0);
                    break;
                default:
                    Expect(tally, Code(DemoClient(server).call("/agent/bill/hasWait")) == -90017);
                    break;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(tally.answered.load(), kThreads * kRequestsPerThread);
    EXPECT_EQ(tally.unexpected.load(), 0);
    DemoClient after(server);
    EXPECT_TRUE(after.signIn(accounts[0].mobile, accounts[0].password));
    EXPECT_EQ(Code(after.call("/agent/bill/hasWait")), 0);
}
