/*
 * Checks how the client reads bill lists, month lists, company totals and the rejected and waiting
 * indicators. Small builders put together the service's answer, with bill details nested as JSON
 * text inside JSON, and the tests then compare the filled structures with it. Much of the checking
 * concerns differences between similar calls: whether outputs are replaced or appended to, whether
 * code 0 is enough or the word of success must accompany it, and what remains after a refusal.
 * Outputs are therefore filled with marker values before many of the calls.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "webservice/SuccessTestedResult.h"

using endpointcheck::FieldOrder;
using endpointcheck::WithTail;
using standin::ScriptedAnswer;

namespace {

// The default message is the word of success that some calls insist on besides code 0; tests pass
// another one to see which calls those are.
std::string Answer(const std::string& data, const std::string& msg = "成功", int code = 0)
{
    // `data` is inserted as it is, so it must be finished JSON: an object, a list or a literal.
    return R"({"code":)" + std::to_string(code) + R"(,"msg":")" + msg + R"(","data":)" + data + "}";
}

// A bill object of type `type` carrying `extra` members.
std::string Bill(int bid, int type, const std::string& extra = {})
{
    // `extra` lands right before the closing brace and must begin with a comma when it isn't
    // empty. The state, subject, business and examine count are present in every bill built here,
    // so a call that leaves them unset has skipped them.
    return R"({"bid":)" + std::to_string(bid) + R"(,"vid":2,"billName":"三月差旅","reimbursementType":{"value":)" +
           std::to_string(type) + R"(,"description":"差旅费报销单"},"subId":4,"subName":"s","uid":42,"userName":"王",
           "orgId":7,"department":"财务","createTime":"c","billTime":"2026-3","invSum":3,
           "reimbursementState":{"val":3,"description":"被驳回"},"operatorId":9,"operator":"李","errorInfo":"e",
           "subject":"项目","business":"业务","examineCount":2)" + extra + "}";
}

// Turns a JSON text into a JSON string literal, the form in which billInfo travels: {"a":1}
// becomes "{\"a\":1}".
std::string Quoted(const std::string& json)
{
    std::string out = "\"";
    for (char c : json) {
        // Backslashes need escaping as well as quotes, or an escape already in the text would be
        // undone one level too early.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

using BillQueryEndpoints = WebServiceFixture;

// Two bills with the same travel text but different types go through one call, so that the
// difference in what is read can be put down to the bill and not to the text.
TEST_F(BillQueryEndpoints, GetBillReadsTheWholeBillObjectAndItsTravelFigures)
{
    // The subsidyAmount of 100 beside the counts and the amount of 150.5 inside the subsidy object
    // are separate figures and end up in separate members, subsidyAmount and subsidyMoney.
    const std::string travel = R"({"allopatryCount":1,"allopatryAmount":35.5,"subsidyCount":2,"subsidyAmount":100,
        "feeCount":1,"feeAmount":12.5,"allopatry":[{"invId":5,"leaveDate":"d1","from":"北京","arriveDate":"d2",
        "to":"上海","invCount":1,"vehicle":"火车","amount":12.5}],"subsidy":{"days":3,"amount":150.5,"invCount":2,
        "invAmount":20},"fee":[{"invIds":"5,6","feeType":"交通","invCount":2,"amount":7}]})";
    // The first bill has type 1 and a subsidy member, empty though it is; the second has type 2
    // and a payee but no subsidy member.
    server.setAnswer("/agent/bill/getBill",
                     ScriptedAnswer::Json(Answer("[" +
                                                 Bill(1, 1, R"(,"payeeSwitch":true,"subsidy":"","openingBank":"银行",
                                                     "accountNo":"62","payee":"王","otherInfo":"o","totalAcount":"12.00",
                                                     "totalAcountCn":"壹拾贰元","billInfo":)" + Quoted(travel)) +
                                                 "," + Bill(2, 2, R"(,"payee":"王","billInfo":)" + Quoted(travel)) +
                                                 "]")));
    // Three blank bills are in the list beforehand; ending with two shows that GetBill replaces
    // the contents.
    std::vector<ReimbBillInfo> bills(3);
    QString msg = "untouched";
    EXPECT_EQ(theWebClient.GetBill(7, "2026", "3", 0, "review", "差旅", bills, msg), 0);

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    // WithTail adds the closing fields shared by most requests, so just the call's own fields are
    // named here.
    EXPECT_EQ(FieldOrder(*request), WithTail({"orgId", "year", "month", "reimbursementState", "review", "billName"}));
    EXPECT_EQ(request->text("review").value_or(""), "review");
    EXPECT_EQ(request->text("billName").value_or(""), "差旅");
    // GetBill leaves the message alone when it succeeds.
    EXPECT_EQ(msg, QStringLiteral("untouched"));
    ASSERT_EQ(bills.size(), 2u);

    const ReimbBillInfo& travelBill = bills[0];
    EXPECT_EQ(travelBill.reimbursementStateText, QStringLiteral("被驳回"));
    EXPECT_EQ(travelBill.subject, QStringLiteral("项目"));
    EXPECT_EQ(travelBill.examineCount, 2);
    EXPECT_EQ(travelBill.operatorName, QStringLiteral("李"));
    EXPECT_TRUE(travelBill.payeeSwitch);
    EXPECT_EQ(travelBill.totalAcountCn, QStringLiteral("壹拾贰元"));
    EXPECT_EQ(travelBill.payee, QStringLiteral("王"));
    const BillInfo& info = travelBill.billInfo;
    EXPECT_EQ(info.allopatryCount, 1);
    // Amounts arrive as JSON numbers and are kept as text with six decimals, so 35.5 reads
    // 35.500000 and a whole 100 reads 100.000000. Code comparing or showing them has to expect
    // that form.
    EXPECT_EQ(info.allopatryAmount, QStringLiteral("35.500000"));
    EXPECT_EQ(info.subsidyAmount, QStringLiteral("100.000000"));
    EXPECT_EQ(info.feeAmount, QStringLiteral("12.500000"));
    // Asserted because the next lines index the first trip.
    ASSERT_EQ(info.allopatry.size(), 1u);
    EXPECT_EQ(info.allopatry[0].to, QStringLiteral("上海"));
    EXPECT_EQ(info.allopatry[0].amount, QStringLiteral("12.500000"));
    EXPECT_TRUE(info.hasSubsidy);
    // Unlike the amounts above, the subsidy's money stays a float, hence the float comparison.
    EXPECT_FLOAT_EQ(info.subsidyMoney, 150.5f);
    EXPECT_EQ(info.subsidyInvCount, 2);
    ASSERT_EQ(info.fee.size(), 1u);
    EXPECT_EQ(info.fee[0].invIds, QStringLiteral("5,6"));
    EXPECT_EQ(info.fee[0].amount, QStringLiteral("7.000000"));

    // A general expense bill: billInfo is not parsed; payment texts only come with "subsidy".
    const ReimbBillInfo& general = bills[1];
    // The text was complete and readable, so empty lists here mean that type 2 kept it from being
    // parsed.
    EXPECT_TRUE(general.billInfo.allopatry.empty());
    EXPECT_TRUE(general.billInfo.fee.empty());
    EXPECT_FALSE(general.billInfo.hasSubsidy);
    EXPECT_EQ(general.billInfo.subsidyDays, 0.0f);
    // The payee was in the answer but is dropped, as no subsidy member came with it.
    EXPECT_EQ(general.payee, QString());
    EXPECT_FALSE(general.payeeSwitch);
}

// Covers detail texts that are empty, broken or partial. None of them makes GetBill fail: the bill
// is still delivered, with defaults for what could not be read.
TEST_F(BillQueryEndpoints, BillInfoTextsThatSayLittle)
{
    // The form of the zero tells whether an amount was read: "0" is the untouched default,
    // "0.000000" a missing number that was converted. Sending allopatryCount is enough to have the
    // amounts read, the subsidy's included, while the trips are listed without any count and leave
    // the count at 0. A subsidy object with days alone still sets hasSubsidy.
    const struct {
        const char* what;
        std::string billInfo;
        int allopatryCount;
        const char* allopatryAmount;
        const char* subsidyAmount;
        size_t trips;
        bool hasSubsidy;
        float subsidyDays;
    } cases[] = {
        {"empty text", "", 0, "0", "0", 0, false, 0},
        {"not JSON", "{oops", 0, "0", "0", 0, false, 0},
        {"count alone", R"({"allopatryCount":2})", 2, "0.000000", "0.000000", 0, false, 0},
        {"trips without count", R"({"allopatry":[{"invId":1},{"invId":2}]})", 0, "0", "0", 2, false, 0},
        {"subsidy days alone", R"({"subsidy":{"days":3}})", 0, "0", "0", 0, true, 3},
    };
    for (const auto& c : cases) {
        // Type 1 is required here, since the previous test shows that a type 2 bill's text is not
        // parsed.
        server.setAnswer("/agent/bill/getBill",
                         ScriptedAnswer::Json(Answer("[" + Bill(1, 1, R"(,"billInfo":)" + Quoted(c.billInfo)) + "]")));
        std::vector<ReimbBillInfo> bills;
        QString msg;
        ASSERT_EQ(theWebClient.GetBill(7, "2026", "3", 0, "", "", bills, msg), 0) << c.what;
        ASSERT_EQ(bills.size(), 1u) << c.what;
        const BillInfo& info = bills[0].billInfo;
        EXPECT_EQ(info.allopatryCount, c.allopatryCount) << c.what;
        EXPECT_EQ(info.allopatryAmount, QString::fromUtf8(c.allopatryAmount)) << c.what;
        EXPECT_EQ(info.subsidyAmount, QString::fromUtf8(c.subsidyAmount)) << c.what;
        EXPECT_EQ(info.allopatry.size(), c.trips) << c.what;
        EXPECT_EQ(info.hasSubsidy, c.hasSubsidy) << c.what;
        EXPECT_EQ(info.subsidyDays, c.subsidyDays) << c.what;
        // No case supplies a subsidy amount, so one fixed value serves for all.
        EXPECT_EQ(info.subsidyMoney, 0.0f) << c.what;
    }
}

TEST_F(BillQueryEndpoints, GetBillWithoutTheWordOfSuccessGivesNoBills)
{
    // The code is 0 and a bill is present, but the message is not the word of success. The call
    // reports kUnconfirmedSuccess and clears the list instead of handing out the bill.
    server.setAnswer("/agent/bill/getBill", ScriptedAnswer::Json(Answer("[" + Bill(1, 2) + "]", "稍后")));
    std::vector<ReimbBillInfo> bills(2);
    QString msg;
    EXPECT_EQ(theWebClient.GetBill(7, "2026", "3", 0, "", "", bills, msg), webservice::kUnconfirmedSuccess);
    EXPECT_TRUE(bills.empty());
}

// The same bill object as for GetBill, read by a call that takes less from it.
TEST_F(BillQueryEndpoints, GetMyBillAppendsAndSkipsTheReviewTexts)
{
    server.setAnswer("/invoicereim/getMyBill", ScriptedAnswer::Json(Answer("[" + Bill(1, 2) + "]")));
    std::vector<ReimbBillInfo> bills;
    EXPECT_EQ(theWebClient.GetMyBill(42, "2026", "3", bills), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"uid", "year", "month"}));
    // Called a second time with the same vector: one bill per call makes two, so callers reloading
    // the list must clear it themselves.
    EXPECT_EQ(theWebClient.GetMyBill(42, "2026", "3", bills), 0);
    ASSERT_EQ(bills.size(), 2u);
    // The state's code 3 is taken, while its description, the subject and the examine count stay
    // at their defaults although the answer holds them. The error text is read.
    EXPECT_EQ(bills[0].reimbursementStateCode, 3);
    EXPECT_EQ(bills[0].reimbursementStateText, QString());
    EXPECT_EQ(bills[0].subject, QString());
    EXPECT_EQ(bills[0].examineCount, 0);
    EXPECT_EQ(bills[0].errorInfo, QStringLiteral("e"));
}

TEST_F(BillQueryEndpoints, IndicatorsOfRejectedAndWaitingBillsKeepTheFirstEntryOfAnId)
{
    // Organisation 5 is listed twice, with 2 and then 7; the first number stands, as it would with
    // a map insert that doesn't overwrite.
    server.setAnswer("/agent/bill/hasNoPass",
                     ScriptedAnswer::Json(Answer(R"({"orgList":[{"orgId":5,"noPassNumber":2},{"orgId":5,"noPassNumber":7}]})",
                                                 "成功")));
    // The entry for 1 must disappear, which shows that the map is emptied before it is filled.
    std::map<int, int> noPass{{1, 1}};
    QString msg;
    EXPECT_EQ(theWebClient.HasNoPass(noPass, msg), 0);
    // With no fields of its own the request consists of the shared tail, without a leading
    // ampersand.
    EXPECT_EQ(server.lastRequest()->body, "mome=''&format=json");
    EXPECT_EQ(noPass, (std::map<int, int>{{5, 2}}));
    EXPECT_EQ(msg, QStringLiteral("成功"));

    // The ids are member names and thus text; " 8" with its leading space still becomes the number
    // 8. The count of 0 sets the flag to false even though the list has entries.
    server.setAnswer("/agent/bill/hasWait", ScriptedAnswer::Json(Answer(R"({"count":0,"list":{"12":3," 8":1}})")));
    bool hasWait = true;
    std::map<int, int> waiting{{1, 1}};
    EXPECT_EQ(theWebClient.HasWait(hasWait, waiting, msg), 0);
    EXPECT_EQ(server.lastRequest()->body, "mome=''&format=json");
    EXPECT_FALSE(hasWait);
    EXPECT_EQ(waiting, (std::map<int, int>{{8, 1}, {12, 3}}));

    // On a refusal the flag keeps the caller's value while the map is emptied, so the two no
    // longer describe the same moment. The flag is set to true first to make that visible.
    server.setAnswer("/agent/bill/hasWait", ScriptedAnswer::Json(R"({"code":4,"msg":"拒绝/否"})"));
    hasWait = true;
    EXPECT_EQ(theWebClient.HasWait(hasWait, waiting, msg), 4);
    EXPECT_TRUE(hasWait);
    EXPECT_TRUE(waiting.empty());
    EXPECT_EQ(msg, QStringLiteral("拒绝-否"));
}

TEST_F(BillQueryEndpoints, TimeNodesComeThroughTheSafeConversion)
{
    // One month is written with a slash, both in the linked text and as a member name. Both come
    // out as 2021-7, so a month taken from the text still finds its state in the map.
    const std::string nodes = R"({"timeLinked":"2021-6#2021/7","timeLinkedState":{"2021-6":{"val":3},"2021/7":{"val":2}}})";
    server.setAnswer("/agent/bill/getBillTimeNode", ScriptedAnswer::Json(Answer(nodes)));
    QString timeLinked = "old", msg = "old";
    std::map<QString, int> states{{"x", 1}};
    EXPECT_EQ(theWebClient.GetBillTimeNode(7, 3, "", "名", timeLinked, states, msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"orgId", "reimbursementState", "review", "billName"}));
    EXPECT_EQ(timeLinked, QStringLiteral("2021-6#2021-7"));
    EXPECT_EQ(states, (std::map<QString, int>{{"2021-6", 3}, {"2021-7", 2}}));

    // The same data without the word of success: months and states are emptied and the message is
    // handed over.
    server.setAnswer("/agent/bill/getBillTimeNode", ScriptedAnswer::Json(Answer(nodes, "否")));
    EXPECT_EQ(theWebClient.GetBillTimeNode(7, 3, "", "", timeLinked, states, msg), webservice::kUnconfirmedSuccess);
    EXPECT_EQ(timeLinked, QString());
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(msg, QStringLiteral("否"));

    // The review list's request keeps the months on failure and never writes the message.
    server.setAnswer("/reimbillManage/getBillTimeNode", ScriptedAnswer::Json(Answer(nodes)));
    msg = "kept";
    // The linked text is empty at this point, so the months seen afterwards come from this answer.
    EXPECT_EQ(theWebClient.GetManageBillTimeNode(7, timeLinked, states, msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"orgId"}));
    EXPECT_EQ(timeLinked, QStringLiteral("2021-6#2021-7"));
    server.setAnswer("/reimbillManage/getBillTimeNode", ScriptedAnswer::Json(R"({"code":2,"msg":"no"})"));
    // The two outputs part ways on a refusal: the months survive from the previous call, the
    // states are cleared.
    EXPECT_EQ(theWebClient.GetManageBillTimeNode(7, timeLinked, states, msg), 2);
    EXPECT_EQ(timeLinked, QStringLiteral("2021-6#2021-7"));
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(msg, QStringLiteral("kept"));
}

TEST_F(BillQueryEndpoints, GetBillCompanyReadsTotalsOnCodeZeroAndSendsNoMome)
{
    // noPass is missing from the totals, and the message is not the word of success. The call must
    // succeed on code 0 all the same.
    server.setAnswer("/agent/bill/getCompany",
                     ScriptedAnswer::Json(Answer(R"({"sumReimbursementState":{"noSubmit":1,"wait":2,"pass":4},
        "org":[{"orgId":7,"orgName":"甲公司"},{"orgId":8,"orgName":"乙"}]})",
                                                 "查询完毕")));
    // Starting at -1 shows that the missing total is written as 0 and not merely left alone.
    int noSubmit = -1, wait = -1, noPass = -1, pass = -1;
    std::vector<CompanyInfo> orgs(1);
    QString msg;
    EXPECT_EQ(theWebClient.GetBillCompany(2, "review", "", noSubmit, wait, noPass, pass, orgs, msg), 0);
    const auto request = server.lastRequest();
    // Written out without WithTail because this request ends in format alone.
    EXPECT_EQ(FieldOrder(*request), (std::vector<std::string>{"reimbursementState", "review", "billName", "format"}));
    EXPECT_EQ(request->body.find("mome"), std::string::npos);
    EXPECT_EQ(std::make_tuple(noSubmit, wait, noPass, pass), std::make_tuple(1, 2, 0, 4));
    ASSERT_EQ(orgs.size(), 2u);
    EXPECT_EQ(orgs[0].orgName, QStringLiteral("甲公司"));
    EXPECT_EQ(msg, QStringLiteral("查询完毕"));

    server.setAnswer("/agent/bill/getCompany", ScriptedAnswer::Json(R"({"code":1,"msg":"x","data":{}})"));
    // After a refusal the totals keep the figures of the earlier call, but the companies are gone.
    EXPECT_EQ(theWebClient.GetBillCompany(2, "", "", noSubmit, wait, noPass, pass, orgs, msg), 1);
    EXPECT_EQ(noSubmit, 1);
    EXPECT_TRUE(orgs.empty());
}

TEST_F(BillQueryEndpoints, GetBillByBillNameAppendsGroupsInNameOrder)
{
    // The groups are members of an object, sent as B, A, C and handed out by name. C holds a
    // number in place of a list and still yields a group, an empty one.
    server.setAnswer("/reimbillManage/getBillByBillName",
                     ScriptedAnswer::Json(Answer(R"({"B":[{"bid":3,"timeLinked":"2021-6","billName":"ignored",
        "reimbursementType":{"value":2,"description":"费用报销单"},"orgId":7,"reimbursementState":{"val":4}}],
        "A":[],"C":5})",
                                                 "ok")));
    // One group is present beforehand, which shifts the new ones to indexes 1 to 3.
    std::vector<OrgBillStateInfo> groups(1);
    QString msg;
    EXPECT_EQ(theWebClient.GetBillByBillName(7, "差旅", groups, msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"orgId", "billName"}));
    ASSERT_EQ(groups.size(), 4u);  // appended to what the caller had
    EXPECT_EQ(groups[1].name, QStringLiteral("A"));
    EXPECT_TRUE(groups[1].bills.empty());
    EXPECT_EQ(groups[2].name, QStringLiteral("B"));
    ASSERT_EQ(groups[2].bills.size(), 1u);
    // In these groups the bill's name is filled from timeLinked; the billName that was sent is
    // passed over.
    EXPECT_EQ(groups[2].bills[0].billName, QStringLiteral("2021-6"));
    EXPECT_EQ(groups[2].bills[0].reimbursementStateCode, 4);
    EXPECT_EQ(groups[2].bills[0].reimbursementTypeText, QStringLiteral("费用报销单"));
    EXPECT_TRUE(groups[3].bills.empty());  // a member that is no list
}
