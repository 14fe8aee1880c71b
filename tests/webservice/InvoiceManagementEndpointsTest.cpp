/*
 * Runs the invoice management calls of theWebClient against a scripted server. The first test
 * checks which form fields each call posts and in what order; the others script an answer for a
 * path with setAnswer, make the call and look at the return code, the out-parameters and the
 * message. Out-parameters are usually seeded with old values, so a test can tell "cleared" from
 * "left alone". The calls differ in when they accept data and when they write the message, and
 * these tests pin those differences down.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"


using endpointcheck::ExpectBodies;
using standin::ScriptedAnswer;

namespace {

// Builds one scanned page as JSON. The extra text is spliced in raw before the closing brace, so
// it must begin with a comma, as in ,"repetitive":1, and must itself be valid JSON members.
std::string Scan(int scanId, const std::string& batchNo, const std::string& extra = {})
{
    // The nested types carry their number under "value" but examineState under "val", and manual
    // is the number 1 where the parsed struct holds a bool.
    return R"({"scanId":)" + std::to_string(scanId) + R"(,"batchNo":")" + batchNo + R"(","invoiceCode":"c",
        "annexType":{"value":2,"description":"附件"},"invoiceType":{"value":4,"description":"专票"},
        "examineState":{"val":2,"description":"查验成功"},"bid":31,"reimbId":70,"manual":1,"angle":90)" +
           extra + "}";
}

}  // namespace

using InvoiceManagementEndpoints = WebServiceFixture;

TEST_F(InvoiceManagementEndpoints, EveryRequestSendsItsFieldsInOrder)
{
    QString msg, mobile, session, billName, userName;
    std::vector<QString> nodes;
    std::vector<CompanyInfo> companies;
    std::map<QString, QString> header;
    std::vector<ScanCheckInfo> scans;
    int outBid = 0, allFound = 0;
    ScanCheckInfo scan;
    // These three fields are the ones the updateInvoiceScan entry below expects to be sent; the
    // bool manual goes out as "1".
    scan.scanId = 5;
    scan.reimbId = 70;
    scan.manual = true;
    // Each entry pairs a path with the call that must reach it and the fields expected in the
    // body. The lambdas capture the locals above by reference, so those must outlive this call. An
    // empty argument still counts as a field, as the day in delInvByTimenode shows. The batch list
    // of GetInvoiceScan is not among the expected fields, since the client compares batches itself
    // after the answer arrives.
    ExpectBodies(server, {
        {"/agent/invoice/getTimeNode", [&] { return theWebClient.GetTimeNode(7, nodes, msg); }, {{"orgId", "7"}}},
        {"/agent/invoice/getCompany", [&] { return theWebClient.GetInvoiceCompany(companies, msg); }, {}},
        {"/agent/invoice/getInvToReimbill",
         [&] { return theWebClient.GetInvToReimbill(31, outBid, billName, userName, header, msg); }, {{"bid", "31"}}},
        {"/invoices/verInvoicesMgt", [&] { return theWebClient.VerInvoicesMgt("1,2", 7, msg); },
         {{"invIds", "1,2"}, {"orgId", "7"}}},
        {"/invoices/getMobile", [&] { return theWebClient.GetMobile(7, mobile, msg); }, {{"orgId", "7"}}},
        {"/invoices/getMobileCode", [&] { return theWebClient.GetInvoicesMobileCode(42, "13800000001", session, msg); },
         {{"uid", "42"}, {"mobile", "13800000001"}}},
        {"/invoices/checkMobileCode", [&] { return theWebClient.CheckMobileCode("s-1", "123456", msg); },
         {{"session", "s-1"}, {"mobileCode", "123456"}}},
        {"/users/updateMobile",
         [&] { return theWebClient.UpdateMobile(42, "13800000001", "13900000002", "123456", "s-1", msg); },
         {{"uid", "42"}, {"oldMobile", "13800000001"}, {"mobile", "13900000002"}, {"code", "123456"}, {"sid", "s-1"}}},
        {"/invoices/deleteInvoices", [&] { return theWebClient.DeleteInvoices(42, "1,2", "123456", "s-1", msg); },
         {{"uid", "42"}, {"invIds", "1,2"}, {"mobileCode", "123456"}, {"session", "s-1"}}},
        {"/invoices/delInvByTimenode",
         [&] { return theWebClient.DelInvByTimeNode(42, "2021", "3", "", "123456", "s-1", msg); },
         {{"uid", "42"}, {"year", "2021"}, {"month", "3"}, {"day", ""}, {"mobileCode", "123456"}, {"session", "s-1"}}},
        {"/agent/invoiceScan/getInvoiceScan", [&] { return theWebClient.GetInvoiceScan(31, scans, msg, allFound, {}); },
         {{"bid", "31"}}},
        {"/agent/invoiceScan/updateInvoiceScan", [&] { return theWebClient.UpdateInvoiceScan(scan, msg); },
         {{"scanId", "5"}, {"reimbId", "70"}, {"manual", "1"}}},
        {"/agent/invoiceScan/deleteScan", [&] { return theWebClient.DeleteScan("5,6", msg, "31"); },
         {{"invIds", "5,6"}, {"bid", "31"}}},
    });
    // With no fields the body is just the fixed tail, without a leading "&".
    EXPECT_EQ(server.requestsFor("/agent/invoice/getCompany").back().body, "mome=''&format=json");
}

TEST_F(InvoiceManagementEndpoints, TreeListsNeedTheWordOfSuccess)
{
    server.setAnswer("/agent/invoice/getTimeNode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":["2021-3","2021-4"]})"));
    // The old entry must be gone after the call, which shows that the list is replaced and not
    // appended to.
    std::vector<QString> nodes{"old"};
    QString msg;
    EXPECT_EQ(theWebClient.GetTimeNode(7, nodes, msg), 0);
    EXPECT_EQ(nodes, (std::vector<QString>{"2021-3", "2021-4"}));
    // The code is still 0, but the message lacks 成功. The call returns 0 all the same, empties the
    // list although the answer holds "2021-3", and hands the message on. A caller therefore can't
    // take a 0 result as proof that the list was filled.
    server.setAnswer("/agent/invoice/getTimeNode", ScriptedAnswer::Json(R"({"code":0,"msg":"稍后","data":["2021-3"]})"));
    EXPECT_EQ(theWebClient.GetTimeNode(7, nodes, msg), 0);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(msg, QStringLiteral("稍后"));

    server.setAnswer("/agent/invoice/getCompany",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[{"orgId":7,"orgName":"甲公司","dutyNo":"x"}]})"));
    // Starts with two blank companies, so a size of one proves that they were dropped before the
    // answer was read in.
    std::vector<CompanyInfo> companies(2);
    EXPECT_EQ(theWebClient.GetInvoiceCompany(companies, msg), 0);
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].orgName, QStringLiteral("甲公司"));
    // The answer sends dutyNo "x", yet the field is expected to stay empty: this call does not
    // hand it on.
    EXPECT_EQ(companies[0].dutyNo, QString());
}

TEST_F(InvoiceManagementEndpoints, GetInvToReimbillFillsTheHeaderByLabel)
{
    // The message has no 成功 here and the data is still taken, so for this call code 0 is enough,
    // unlike for the tree lists above.
    server.setAnswer("/agent/invoice/getInvToReimbill", ScriptedAnswer::Json(R"({"code":0,"msg":"查询完毕","data":{
        "bid":31,"billTime":"2021-3","userName":"王","subName":"李","operator":"赵","orgName":"甲","department":"财务"}})"));
    int outBid = 0;
    // The answer carries no bill name, so this seed must survive the call.
    QString billName = "kept", userName, msg;
    std::map<QString, QString> header{{"old", "x"}};
    EXPECT_EQ(theWebClient.GetInvToReimbill(31, outBid, billName, userName, header, msg), 0);
    EXPECT_EQ(outBid, 31);
    EXPECT_EQ(billName, QStringLiteral("kept"));
    EXPECT_EQ(userName, QStringLiteral("王"));
    // The keys are the labels themselves: userName becomes 报销人, subName 录入人 and operator 审核人. The
    // comparison covers the whole map, so the seeded "old" entry must have been removed too.
    const std::map<QString, QString> expected{{"报销日期", "2021-3"}, {"报销人", "王"}, {"录入人", "李"},
                                              {"审核人", "赵"}, {"公司名称", "甲"}, {"部门名称", "财务"}};
    EXPECT_EQ(header, expected);

    // A failing code must leave the earlier results alone even when data comes with it: outBid
    // stays 31 and does not become 1.
    server.setAnswer("/agent/invoice/getInvToReimbill", ScriptedAnswer::Json(R"({"code":5,"msg":"无","data":{"bid":1}})"));
    EXPECT_EQ(theWebClient.GetInvToReimbill(31, outBid, billName, userName, header, msg), 5);
    EXPECT_EQ(header, expected);
    EXPECT_EQ(outBid, 31);
}

TEST_F(InvoiceManagementEndpoints, DeletionCodesAndMessages)
{
    QString mobile = "old", session = "old", msg = "untouched";
    server.setAnswer("/invoices/getMobile", ScriptedAnswer::Json(R"({"code":0,"msg":"x","data":{"mobile":"13800000001"}})"));
    EXPECT_EQ(theWebClient.GetMobile(7, mobile, msg), 0);
    EXPECT_EQ(mobile, QStringLiteral("13800000001"));
    // Success without a mobile in the data clears the number from the previous call, so no stale
    // number remains.
    server.setAnswer("/invoices/getMobile", ScriptedAnswer::Json(R"({"code":0,"msg":"x","data":{}})"));
    EXPECT_EQ(theWebClient.GetMobile(7, mobile, msg), 0);
    EXPECT_EQ(mobile, QString());

    // On code 3 the session in the answer is ignored and the old one kept. The slash in the
    // message turns into a dash, the same change ToUrlSafeText makes.
    server.setAnswer("/invoices/getMobileCode", ScriptedAnswer::Json(R"({"code":3,"msg":"频繁/稍后","data":{"session":"s"}})"));
    EXPECT_EQ(theWebClient.GetInvoicesMobileCode(42, "138", session, msg), 3);
    EXPECT_EQ(session, QStringLiteral("old"));
    EXPECT_EQ(msg, QStringLiteral("频繁-稍后"));

    // The previous call changed msg, so it is seeded again before checking that the next one
    // leaves it alone.
    msg = "untouched";
    // Here code 0 alone decides: the message is not written although it lacks 成功.
    server.setAnswer("/invoices/verInvoicesMgt", ScriptedAnswer::Json(R"({"code":0,"msg":"排队中"})"));
    EXPECT_EQ(theWebClient.VerInvoicesMgt("1", 7, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("untouched"));
    // A failing code does write the message, and with its slash intact, unlike
    // GetInvoicesMobileCode above.
    server.setAnswer("/invoices/verInvoicesMgt", ScriptedAnswer::Json(R"({"code":2,"msg":"额度/不足"})"));
    EXPECT_EQ(theWebClient.VerInvoicesMgt("1", 7, msg), 2);
    EXPECT_EQ(msg, QStringLiteral("额度/不足"));
}

TEST_F(InvoiceManagementEndpoints, GetInvoiceScanDropsRepeatedPagesAndChecksTheBatches)
{
    // Page 2 is marked repetitive and must be dropped. Page 3 with repetitive 0 and page 1 without
    // the key are both kept. The answer is set once and serves all rounds of the loop.
    server.setAnswer("/agent/invoiceScan/getInvoiceScan",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"ok","data":[)" + Scan(1, "B1", R"(,"printNumber":"P1","totalInvoice":3)") +
                                          "," + Scan(2, "B2", R"(,"repetitive":1)") + "," + Scan(3, "B1", R"(,"repetitive":0)") +
                                          "]}"));
    // An empty batch list counts as found. B2 occurs only on the dropped page 2 and still counts,
    // so batches are matched against the answer before repeated pages are removed. B3 is on no
    // page, which makes the result 0 even though it stands between two batches that are found.
    const struct {
        std::vector<QString> batches;
        int allFound;
    } cases[] = {{{}, 1}, {{"B1", "B2"}, 1}, {{"B1", "B3", "B2"}, 0}};
    for (const auto& c : cases) {
        std::vector<ScanCheckInfo> scans(4);
        // Neither 0 nor 1, so the check below fails if the call never writes the flag.
        int allFound = -5;
        QString msg;
        EXPECT_EQ(theWebClient.GetInvoiceScan(31, scans, msg, allFound, c.batches), 0);
        EXPECT_EQ(allFound, c.allFound);
        ASSERT_EQ(scans.size(), 2u);
        EXPECT_EQ(scans[0].scanId, 1);
        EXPECT_EQ(scans[1].scanId, 3);
        EXPECT_EQ(scans[0].printNumber, QStringLiteral("P1"));
        EXPECT_EQ(scans[0].totalInvoice, 3);
        EXPECT_EQ(scans[1].printNumber, QString());
        // A missing totalInvoice reads as -1, which keeps it apart from a real count of 0.
        EXPECT_EQ(scans[1].totalInvoice, -1);
        EXPECT_TRUE(scans[0].manual);
        EXPECT_EQ(scans[0].annexTypeText, QStringLiteral("附件"));
        EXPECT_EQ(scans[0].examineStateText, QStringLiteral("查验成功"));
        EXPECT_EQ(scans[0].angle, 90);
    }

    // An answer that is not JSON gives -1 and an empty list and leaves the message alone. The flag
    // still becomes 1 although B9 was asked for and nothing arrived, so a caller has to look at
    // the return code before the flag.
    server.setAnswer("/agent/invoiceScan/getInvoiceScan", ScriptedAnswer::Raw("oops"));
    std::vector<ScanCheckInfo> scans(2);
    int allFound = -5;
    QString msg = "untouched";
    EXPECT_EQ(theWebClient.GetInvoiceScan(31, scans, msg, allFound, {"B9"}), -1);
    EXPECT_TRUE(scans.empty());
    EXPECT_EQ(allFound, 1);
    EXPECT_EQ(msg, QStringLiteral("untouched"));
}
