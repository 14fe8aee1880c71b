/*
 * Tests the calls that move a bill through its life: creating, submitting, rolling back, deleting,
 * approving, rejecting and making its PDF. The first three tests check the fields sent and the
 * outputs for scripted answers. The last one runs ten changing calls against six kinds of service
 * behaviour and maps the returned code with ChangeOutcomeOf, swapping transfer limits and the
 * service address for single rounds. Those two settings are shared by the process, so they must be
 * put back before the next round.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "support/ClosedPort.h"
#include "webservice/ChangeOutcome.h"
#include "webservice/SuccessTestedResult.h"
#include "webservice/TransferLimits.h"

#include <functional>


using endpointcheck::BodyCase;
using endpointcheck::ExpectBody;
using standin::ScriptedAnswer;

using BillWorkflowEndpoints = WebServiceFixture;

// No answer is scripted in this test, yet the message check below expects the word of success from
// every call that hands one out.
TEST_F(BillWorkflowEndpoints, EveryRequestSendsItsFieldsInOrder)
{
    QString msg;
    int newBid = 0;
    QString pdfPath;
    const BodyCase cases[] = {
        {"/agent/bill/createdBill",
         [&] { return theWebClient.CreateBill(42, "王芳", "三月", 7, "甲公司", 2, "财务", "项目", "业务", 2026, 3, newBid, msg); },
         {{"uid", "42"}, {"userName", "王芳"}, {"billName", "三月"}, {"orgId", "7"}, {"orgName", "甲公司"},
          {"reimbursementType", "2"}, {"department", "财务"}, {"subject", "项目"}, {"business", "业务"},
          {"year", "2026"}, {"month", "3"}}},
        {"/agent/bill/jumpBill",
         [&] { return theWebClient.JumpBill(9, 42, "王芳", "财务", "三月", 2, "项目", "业务", "", "2026", "3", 0); },
         {{"bid", "9"}, {"uid", "42"}, {"userName", "王芳"}, {"department", "财务"}, {"billName", "三月"},
          {"reimbursementType", "2"}, {"subject", "项目"}, {"business", "业务"}, {"invIds", ""}, {"year", "2026"},
          {"month", "3"}, {"delflag", "0"}}},
        {"/agent/bill/submitBill",
         [&] { return theWebClient.SubmitBill(9, 3, "{\"a\":\"?\?>>~?\"}", "12.00", "壹拾贰元", "", "银行", "62", "王", "o", msg); },
         {{"bid", "9"}, {"invSum", "3"}, {"billInfo", "{\"a\":\"?\?>>~?\"}"}, {"totalAcount", "12.00"},
          {"totalAcountCn", "壹拾贰元"}, {"subsidy", ""}, {"openingBank", "银行"}, {"accountNo", "62"}, {"payee", "王"},
          {"otherInfo", "o"}}},
        {"/agent/bill/rollbackReimb", [&] { return theWebClient.RollbackReimb(9, msg); }, {{"bid", "9"}}},
        {"/agent/bill/deleteBill", [&] { return theWebClient.DeleteBill(-9, msg); }, {{"bid", "-9"}}},
        {"/agent/bill/doPass", [&] { return theWebClient.DoPass(9, 5, "李", 2, msg); },
         {{"bid", "9"}, {"operatorId", "5"}, {"operator", "李"}, {"examineType", "2"}}},
        {"/agent/bill/doReject", [&] { return theWebClient.DoReject(9, "[1]", "{\"e\":1}", 5, "李", 1, msg); },
         {{"bid", "9"}, {"invoInfo", "[1]"}, {"errorInfo", "{\"e\":1}"}, {"operatorId", "5"}, {"operator", "李"},
          {"examineType", "1"}}},
        {"/agent/bill/deApprove", [&] { return theWebClient.DeApprove(9, 5, "李", msg); },
         {{"bid", "9"}, {"operatorId", "5"}, {"operator", "李"}}},
        {"/agent/bill/creatpdf", [&] { return theWebClient.CreatePdf(9, pdfPath, msg); }, {{"bid", "9"}}},
    };
    for (const auto& c : cases) {
        // Cleared so that a call which writes no message can't pass on the text of the one before.
        msg.clear();
        const auto request = ExpectBody(server, c);
        ASSERT_TRUE(request);
        // The shared tail is 20 characters long; the comparison pins both its wording and its
        // place at the very end.
        EXPECT_EQ(request->body.substr(request->body.size() - 20), "&mome=''&format=json") << c.path;
        // JumpBill takes no message argument, so there is nothing to compare.
        if (c.path != std::string("/agent/bill/jumpBill")) {
            EXPECT_EQ(msg, QStringLiteral("成功")) << c.path;
        }
    }
    // Empty texts go out as the bare name: "subsidy=" right before "&openingBank=".
    EXPECT_NE(server.requestsFor("/agent/bill/submitBill").back().body.find("&subsidy=&openingBank="), std::string::npos);
    // The bill text's Base64 form holds "+" and "/"; they go out as "*" and "-".
    const std::string billInfo = server.requestsFor("/agent/bill/submitBill").back().field("billInfo")->value;
    EXPECT_EQ(billInfo, "eyJhIjoiPz8*Pn4-In0=");
}

// The new id is written on confirmed success and otherwise left alone, so a caller must look at
// the result before using it.
TEST_F(BillWorkflowEndpoints, CreateBillHandsOutTheNewIdOnlyOnSuccess)
{
    const struct {
        const char* answer;
        int result;
        int newBid;
    } cases[] = {
        {R"({"code":0,"msg":"成功","data":{"bid":57}})", 0, 57},
        {R"({"code":0,"msg":"成功","data":{}})", 0, 0},
        {R"({"code":0,"msg":"处理中","data":{"bid":57}})", webservice::kUnconfirmedSuccess, -3},
        {R"({"code":8,"msg":"名称重复","data":{"bid":57}})", 8, -3},
        {"garbage", -1, -3},
    };
    for (const auto& c : cases) {
        server.setAnswer("/agent/bill/createdBill", ScriptedAnswer::Json(c.answer));
        // A marker different from 0, because 0 is what a confirmed success without a bid gives.
        // Code 0 with another message keeps -3 although the answer contains 57.
        int newBid = -3;
        QString msg = "untouched";
        EXPECT_EQ(theWebClient.CreateBill(42, "王", "b", 7, "o", 2, "d", "", "", 2026, 3, newBid, msg), c.result) << c.answer;
        EXPECT_EQ(newBid, c.newBid) << c.answer;
        // An unreadable answer has no message to hand over. In the other cases the message isn't
        // checked here.
        if (c.result == -1) {
            EXPECT_EQ(msg, QStringLiteral("untouched"));
        }
    }
}

TEST_F(BillWorkflowEndpoints, DecisionsCountOnTheCodeAloneAndCreatePdfReadsThePath)
{
    // The message is not the word of success, yet the deletion counts as done. CreateBill would
    // report the same answer as unconfirmed.
    server.setAnswer("/agent/bill/deleteBill", ScriptedAnswer::Json(R"({"code":0,"msg":"ok/done"})"));
    QString msg;
    EXPECT_EQ(theWebClient.DeleteBill(9, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("ok-done"));

    QString pdfPath = "old";
    // A path has to keep its slashes: the conversion used for messages would turn /p/b 9.pdf into
    // -p-b 9.pdf.
    server.setAnswer("/agent/bill/creatpdf", ScriptedAnswer::Json(R"({"code":0,"msg":"x","data":{"pdfpath":"/p/b 9.pdf"}})"));
    EXPECT_EQ(theWebClient.CreatePdf(9, pdfPath, msg), 0);
    EXPECT_EQ(pdfPath, QStringLiteral("/p/b 9.pdf"));  // plain conversion
    // Success without a path empties the output, so the earlier path can't be mistaken for the new
    // file.
    server.setAnswer("/agent/bill/creatpdf", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{}})"));
    EXPECT_EQ(theWebClient.CreatePdf(9, pdfPath, msg), 0);
    EXPECT_EQ(pdfPath, QString());
    pdfPath = "old";
    // On a refusal the path in the answer is ignored and the caller's own text remains.
    server.setAnswer("/agent/bill/creatpdf", ScriptedAnswer::Json(R"({"code":3,"msg":"失败","data":{"pdfpath":"x"}})"));
    EXPECT_EQ(theWebClient.CreatePdf(9, pdfPath, msg), 3);
    EXPECT_EQ(pdfPath, QStringLiteral("old"));
    EXPECT_EQ(msg, QStringLiteral("失败"));
}

// A change of a bill or an invoice tells its three outcomes apart: done; refused, by the service's
// answer or because no connection was made (nothing reached the service); and unknown wherever
// the request went out and no whole answer came back: no answer in time, the connection closed
// before or in the middle of the answer. A read ending the same way stays a plain failure.
TEST_F(BillWorkflowEndpoints, AChangeWhoseAnswerNeverCameWholeIsUnknownAndOneThatNeverLeftIsRefused)
{
    using namespace std::chrono_literals;
    using webservice::ChangeOutcome;
    // Kept so that the normal limits can be restored after each round; just the total time for a
    // post is shortened in the copy.
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::TransferLimits shortPosts = limits;
    shortPosts.postTotal = 1500ms;
    // A port without a listener makes the connection fail at once, which stands for a service that
    // is down.
    const int closedPort = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);
    // Copied before the first round changes the variable; every round puts this value back.
    const QByteArray serviceUrl = qgetenv("TALVORIUM_SERVICE_URL");
    QString msg;
    int newBid = 0;
    // Calls with and without a message argument are brought to one signature, since the returned
    // code alone is judged.
    const std::pair<const char*, std::function<int()>> changes[] = {
        {"/agent/bill/createdBill", [&] {
             return theWebClient.CreateBill(42, "王芳", "三月", 13, "C公司", 2, "财务", "", "", 2026, 3, newBid, msg);
         }},
        {"/agent/bill/submitBill", [&] { return theWebClient.SubmitBill(9, 1, "{}", "1.00", "壹元", "", "", "", "", "", msg); }},
        {"/agent/bill/rollbackReimb", [&] { return theWebClient.RollbackReimb(9, msg); }},
        {"/agent/bill/deleteBill", [&] { return theWebClient.DeleteBill(9, msg); }},
        {"/agent/bill/doPass", [&] { return theWebClient.DoPass(9, 5, "李", 0, msg); }},
        {"/agent/bill/doReject", [&] { return theWebClient.DoReject(9, "", "{}", 5, "李", 0, msg); }},
        {"/agent/bill/deApprove", [&] { return theWebClient.DeApprove(9, 5, "李", msg); }},
        {"/agent/bill/invoice/updateReimb", [&] { return theWebClient.UpdateReimb(3, "1.00", "", "", msg); }},
        {"/agent/bill/invoice/deleteReim", [&] { return theWebClient.DeleteReim("3"); }},
        {"/agent/bill/invoice/updateSubsidy", [&] {
             return theWebClient.UpdateSubsidy(9, "", "", "", "3", "[]", "", "", "", "", "", "", "", "", "", "");
         }},
    };
    enum class Service { Done, Refusing, Stopped, Hung, DroppedBefore, DroppedMidAnswer };
    // Stopped counts as refused because the request never left. The last three did send it, so the
    // change may have been made and the caller can't tell.
    const std::pair<Service, ChangeOutcome> services[] = {
        {Service::Done, ChangeOutcome::Done},           {Service::Refusing, ChangeOutcome::Refused},
        {Service::Stopped, ChangeOutcome::Refused},     {Service::Hung, ChangeOutcome::Unknown},
        {Service::DroppedBefore, ChangeOutcome::Unknown}, {Service::DroppedMidAnswer, ChangeOutcome::Unknown},
    };
    // Ten calls times six behaviours make 60 rounds. The hung ones take about 1.5 seconds apiece,
    // some 15 seconds in all.
    for (const auto& [path, change] : changes) {
        for (const auto& [service, expected] : services) {
            switch (service) {
            // The message has to be the word of success here: CreateBill would otherwise return
            // kUnconfirmedSuccess.
            case Service::Done: server.setAnswer(path, ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})")); break;
            case Service::Refusing: server.setAnswer(path, ScriptedAnswer::Json(R"({"code":1010,"msg":"不行"})")); break;
            case Service::Stopped:
                // The client is led to the closed port through the environment, so the answer
                // scripted for this path plays no part in the round.
                qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8());
                break;
            case Service::Hung:
                // The limit of 1.5 seconds runs out long before the answer, due after 10. That
                // answer would report success, which is why giving up on it must not be taken for
                // a refusal.
                webservice::SetTransferLimits(shortPosts);
                server.setAnswer(path, ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(10s));
                break;
            case Service::DroppedBefore: server.setAnswer(path, ScriptedAnswer::Dropped(ScriptedAnswer::Drop::BeforeAnswer)); break;
            case Service::DroppedMidAnswer: server.setAnswer(path, ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer)); break;
            }
            const int code = change();
            // Both settings are restored right after the call and in every round, changed or not,
            // so that a short limit or a dead address can't spoil the following ones.
            webservice::SetTransferLimits(limits);
            qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
            // The behaviour is printed as its position in the enum, from 0 for Done to 5 for
            // DroppedMidAnswer, next to the raw code.
            EXPECT_EQ(webservice::ChangeOutcomeOf(code), expected) << path << " " << static_cast<int>(service) << ": " << code;
        }
    }
    // A read whose answer breaks off is no change: it stays a failed exchange.
    server.setAnswer("/invoicereim/getMyBill", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    std::vector<ReimbBillInfo> bills;
    // The same break in mid-answer that gives a change an unknown outcome gives the plain -1 here:
    // repeating a read does no harm, so no distinction is needed.
    EXPECT_EQ(theWebClient.GetMyBill(1, "2024", "6", bills), -1);
}
