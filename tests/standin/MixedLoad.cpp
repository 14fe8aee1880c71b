/*
 * Runs one client thread's share of the load as a loop over ten kinds of request, comparing each
 * answer code with the outcomes that fit the account and the step. A bill the thread creates is
 * kept for its own later uploads and reads, so those steps depend on an earlier one. Results go
 * only into the tally, whose atomic counters let several threads share it.
 */
#include "MixedLoad.h"

#include "DemoClient.h"
#include "standin/model/DemoAccounts.h"

namespace standintest {

namespace {

// Each step of the loop calls this exactly once, so a thread that signed in adds exactly its
// number of requests to answered.
void Expect(LoadTally& tally, bool ok)
{
    ++tally.answered;
    if (!ok) ++tally.unexpected;
}

}  // namespace

std::string FirstStoredPicture(standin::StandinServer& server)
{
    return server.context().model.read([](const auto& data) {
        // front() needs at least one invoice in the model. imgPath can hold several paths
        // separated by commas, and the last is taken; without a comma, npos + 1 wraps to 0 and the
        // whole string is returned.
        const std::string path = data.invoices.all().front()->imgPath;
        return path.substr(path.rfind(',') + 1);
    });
}

void RunMixedRequests(const standin::StandinServer& server, const std::string& imgPath, int thread, int requests, LoadTally& tally)
{
    const auto& accounts = standin::model::DemoAccounts();
    DemoClient client(server);
    // Admin, finance and staff in turn: the staff user works on one company only.
    const auto& account = accounts[thread % 3];
    if (!client.signIn(account.mobile, account.password)) {
        // Without a session none of the mix is sent, so the whole share counts as unexpected and
        // answered stays as it was.
        tally.unexpected += requests;
        return;
    }
    const std::string uid = std::to_string(client.uid());
    int ownBill = 0;
    for (int i = 0; i < requests; ++i) {
        // The offset by thread keeps the threads on different kinds: at i = 0 thread 0 asks for
        // hasWait while thread 3 creates a bill.
        switch ((i + thread) % 10) {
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
            // There is no bill yet when a thread starts at this kind (thread 4 at i = 0) or its
            // creations were answered 403.
            if (!ownBill) {
                Expect(tally, Code(client.call("/agent/bill/invoice/getReim", {{"bid", "1"}})) == 1004);
                break;
            }
            // The content names thread and step, such as "load 2/12", so no two uploads of one run
            // carry the same bytes.
            const QJsonObject answer = client.upload("/agent/bill/invoice/inputInvoiceReimb", "l_Mi.jpg",
                "load " + std::to_string(thread) + "/" + std::to_string(i),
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
            // A fresh client that never signed in must be refused, while the thread's own session
            // stays untouched.
            Expect(tally, Code(DemoClient(server).call("/agent/bill/hasWait")) == -90017);
            break;
        }
    }
}

}  // namespace standintest
