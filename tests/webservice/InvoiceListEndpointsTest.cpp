#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "webservice/InvoiceSortRules.h"
#include "webservice/SuccessTestedResult.h"

#include <QStringList>

using endpointcheck::FieldOrder;
using endpointcheck::WithTail;
using standin::ScriptedAnswer;

namespace {

// One invoice object of a bill list; `extra` is added verbatim after the common members.
std::string BillInvoice(int invId, int type, int state, const std::string& annexid, const std::string& extra = {})
{
    // `annexid` is a comma-separated list of ids in quotes, and linkInfo is empty text. `extra`
    // lands right after that member, so it must begin with its own comma or the object is not
    // valid JSON.
    return R"({"invId":)" + std::to_string(invId) + R"(,"invoiceType":{"value":)" + std::to_string(type) +
           R"(,"description":"t"},"collectionType":{"value":1,"description":"扫描"},"examineState":{"val":)" +
           std::to_string(state) + R"(,"description":"s"},"annexid":")" + annexid + R"(","linkInfo":"")" + extra + "}";
}

// The message matters as much as the code: GetReim takes the list when the code is 0 and the
// message is the word of success, which is the default here.
std::string ListAnswer(const std::vector<std::string>& invoices, const std::string& msg = "成功")
{
    std::string data;
    for (const std::string& invoice : invoices) data += (data.empty() ? "" : ",") + invoice;
    return R"({"code":0,"msg":")" + msg + R"(","data":[)" + data + "]}";
}

// Comparing ids checks both the order and the number of records in one step.
std::vector<int> Ids(const std::vector<InvoiceInfo>& list)
{
    std::vector<int> ids;
    for (const InvoiceInfo& invoice : list) ids.push_back(invoice.invId);
    return ids;
}

// Stands for a record the caller holds before the call, so that a test can see whether it was
// replaced, kept or rearranged. State 2 is the default because most tests do not depend on it.
InvoiceInfo Record(int invId, int type, const char* annexid, int state = 2)
{
    InvoiceInfo record;
    record.invId = invId;
    record.invoiceTypeCode = type;
    record.annexid = QString::fromUtf8(annexid);
    record.examineStateCode = state;
    return record;
}

// An ordering without rules leaves the records in the order sent, so that just the grouping of
// attachments moves them.
const InvoiceOrdering kNoRules;

}  // namespace

using InvoiceListEndpoints = WebServiceFixture;

TEST_F(InvoiceListEndpoints, GetReimPutsAttachmentsAfterTheirInvoiceAndListsOnlyTheLooseOnes)
{
    // 13 and 12 are attachments of 7, 20 is an attachment nobody names.
    server.setAnswer("/agent/bill/invoice/getReim",
                     ScriptedAnswer::Json(ListAnswer({BillInvoice(13, 101, 2, "7"), BillInvoice(12, 101, 2, ""),
                                                      BillInvoice(7, 4, 2, "12,13"), BillInvoice(20, 101, 2, "")})));
    // Both lists start with a foreign record. Neither 99 nor 98 may survive, because a usable
    // answer replaces the contents.
    std::vector<InvoiceInfo> shown{Record(99, 1, "")};
    std::vector<InvoiceInfo> all{Record(98, 1, "")};
    EXPECT_EQ(theWebClient.GetReim(31, 0, &shown, &all, &kNoRules), 0);

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(FieldOrder(*request), WithTail({"bid"}));
    EXPECT_EQ(request->text("bid").value_or(""), "31");

    // Invoice 7 pulls in 12 and 13 in the order its annexid names them, although the answer sends
    // 13 first. Attachment 20 belongs to nobody and stays where it was.
    EXPECT_EQ(Ids(all), (std::vector<int>{7, 12, 13, 20}));
    // An attachment that names an invoice is not listed on its own; one without annexid is.
    EXPECT_EQ(Ids(shown), (std::vector<int>{7, 12, 20}));
}

TEST_F(InvoiceListEndpoints, GetReimFiltersByCheckStateAndAlwaysListsChecksUnderWay)
{
    server.setAnswer("/agent/bill/invoice/getReim",
                     ScriptedAnswer::Json(ListAnswer({BillInvoice(1, 4, 1, ""), BillInvoice(2, 4, 2, ""),
                                                      BillInvoice(3, 4, 4, ""), BillInvoice(4, 4, 5, "")})));
    // Ids and states differ: invoice 3 has state 4 and invoice 4 has state 5. State 4 passes every
    // filter, so filter 1 gives invoices 1 and 3, filter 3 gives invoice 3 alone, and filter 4
    // adds state 5. Filter 0 lets everything through.
    const struct {
        int filter;
        std::vector<int> shown;
    } cases[] = {{0, {1, 2, 3, 4}}, {1, {1, 3}}, {2, {2, 3}}, {3, {3}}, {4, {3, 4}}};
    for (const auto& c : cases) {
        std::vector<InvoiceInfo> shown, all;
        EXPECT_EQ(theWebClient.GetReim(5, c.filter, &shown, &all, &kNoRules), 0);
        EXPECT_EQ(Ids(shown), c.shown) << "filter " << c.filter;
        // The filter narrows the shown list alone; the full list keeps all four.
        EXPECT_EQ(all.size(), 4u);
    }
}

TEST_F(InvoiceListEndpoints, GetReimSortsByTheSharedRulesBeforeGroupingAttachments)
{
    server.setAnswer("/agent/bill/invoice/getReim",
                     ScriptedAnswer::Json(ListAnswer({BillInvoice(1, 4, 2, "", R"(,"invoiceNumber":"001")"),
                                                      BillInvoice(2, 4, 2, "9", R"(,"invoiceNumber":"003")"),
                                                      BillInvoice(9, 101, 2, "", R"(,"invoiceNumber":"000")"),
                                                      BillInvoice(3, 4, 2, "", R"(,"invoiceNumber":"002")")})));
    // Order 1 is ascending. Sorting gives 9, 1, 3, 2, and grouping then moves attachment 9 behind
    // invoice 2, which names it: 1, 3, 2, 9. Order 0 is descending and ends as 2, 9, 3, 1.
    // Grouping first would let the sort tear 9 away from its invoice.
    const struct {
        int order;
        std::vector<int> all;
    } cases[] = {{1, {1, 3, 2, 9}}, {0, {2, 9, 3, 1}}};
    for (const auto& c : cases) {
        // The rules are shared by the whole process, so each case starts from none; otherwise the
        // previous case's rule could still take part.
        theInvoiceSortRules.Clear();
        theInvoiceSortRules.Set(QStringLiteral("invoiceNumber"), c.order);
        const InvoiceOrdering rules = theInvoiceSortRules.ForJob();
        std::vector<InvoiceInfo> shown, all;
        EXPECT_EQ(theWebClient.GetReim(5, 0, &shown, &all, &rules), 0);
        EXPECT_EQ(Ids(all), c.all) << "order " << c.order;
    }
    // Leaves no rule behind for later tests in the same process.
    theInvoiceSortRules.Clear();
}

TEST_F(InvoiceListEndpoints, GetReimReadsDefaultsAndConvertsRailwayTickets)
{
    // The ticket leaves out bid, examineState, reimbursementState and annexType to show their
    // defaults. linkInfo and allopatry are JSON inside a string, hence the escaped quotes.
    const std::string ticket = R"({"invId":8,"invoiceType":{"value":20,"description":"火车票"},
        "collectionType":{"value":2,"description":"导入"},"billingDate":"2019年01月02日","totalAmount":"12.50元",
        "linkInfo":"{\"ocrRecog\":{\"code\":0,\"msg\":\"ok\"}}",
        "allopatry":"[{\"invId\":8,\"from\":\"北京\",\"amount\":35.5}]"})";
    // The second invoice carries the members the ticket lacks. It has type 4 with the same kind of
    // date, which proves that the conversion depends on the type.
    const std::string full = BillInvoice(9, 4, 3, "", R"(,"bid":77,"reimbursementState":{"val":2,"description":"待审核"},
        "annexType":{"value":3,"description":"行程单"},"billingDate":"2019年01月02日","amountTax":"1.00","rejectInfo":"r")");
    server.setAnswer("/agent/bill/invoice/getReim", ScriptedAnswer::Json(ListAnswer({ticket, full})));
    std::vector<InvoiceInfo> shown, all;
    ASSERT_EQ(theWebClient.GetReim(5, 0, &shown, &all, &kNoRules), 0);
    // This has to be an ASSERT, since the references below take elements 0 and 1.
    ASSERT_EQ(all.size(), 2u);

    const InvoiceInfo& railway = all[0];
    EXPECT_EQ(railway.invoiceTexts[InvoiceText::billingDate], QStringLiteral("2019-01-02"));
    EXPECT_EQ(railway.invoiceTexts[InvoiceText::totalAmount], QStringLiteral("12.50"));
    // Absent codes do not all fall back to the same number: bid, check state and attachment type
    // become -1, while the reimbursement state becomes 1 with the text for "not submitted".
    EXPECT_EQ(railway.bid, -1);
    EXPECT_EQ(railway.examineStateCode, -1);
    EXPECT_EQ(railway.examineStateText, QStringLiteral("数据异常"));
    EXPECT_EQ(railway.reimbursementStateCode, 1);
    EXPECT_EQ(railway.reimbursementStateText, QStringLiteral("未提交"));
    EXPECT_EQ(railway.annexTypeCode, -1);
    EXPECT_EQ(railway.collectionTypeText, QStringLiteral("导入"));
    ASSERT_EQ(railway.allopatry.size(), 1u);
    EXPECT_EQ(railway.allopatry[0].amount, QStringLiteral("35.500000"));
    EXPECT_EQ(railway.linkInfo.size(), 7u);  // the seven checks always read, even when the text lacks them

    const InvoiceInfo& other = all[1];
    EXPECT_EQ(other.bid, 77);
    EXPECT_EQ(other.invoiceTexts[InvoiceText::billingDate], QStringLiteral("2019年01月02日"));  // only tickets convert
    EXPECT_EQ(other.reimbursementStateText, QStringLiteral("待审核"));
    EXPECT_EQ(other.annexTypeCode, 3);
    EXPECT_EQ(other.annexTexts[AnnexText::annexTypeText], QStringLiteral("行程单"));
    EXPECT_EQ(other.rejectInfo, QStringLiteral("r"));
    EXPECT_TRUE(other.linkInfo.empty());  // an empty linkInfo text gives no checks
}

// Even a failed call works on the caller's lists. `all` keeps its records but is put in order
// again, and `shown` is rebuilt from it, so the foreign record 99 disappears.
TEST_F(InvoiceListEndpoints, GetReimRebuildsTheCallersListsWhenTheAnswerIsUnusable)
{
    // Not JSON: the caller's records are sorted and filtered anew.
    server.setAnswer("/agent/bill/invoice/getReim", ScriptedAnswer::Raw("<html>"));
    std::vector<InvoiceInfo> all{Record(3, 101, "", 2), Record(5, 4, "3", 1), Record(6, 4, "", 2)};
    std::vector<InvoiceInfo> shown{Record(99, 4, "")};
    EXPECT_EQ(theWebClient.GetReim(5, 2, &shown, &all, &kNoRules), -1);
    // Invoice 5 names 3, so attachment 3 moves behind it. With filter 2 the shown list drops 5,
    // whose state is 1, and keeps 3, which has state 2 and no annexid of its own.
    EXPECT_EQ(Ids(all), (std::vector<int>{5, 3, 6}));
    EXPECT_EQ(Ids(shown), (std::vector<int>{3, 6}));

    // With no records to rebuild from, the shown list ends up empty instead of keeping its old
    // entry.
    std::vector<InvoiceInfo> none, noneShown{Record(99, 4, "")};
    EXPECT_EQ(theWebClient.GetReim(5, 0, &noneShown, &none, &kNoRules), -1);
    EXPECT_TRUE(noneShown.empty());

    // "code" 0 without the word of success keeps the caller's records and is not a success.
    server.setAnswer("/agent/bill/invoice/getReim", ScriptedAnswer::Json(ListAnswer({BillInvoice(1, 4, 2, "")}, "忙")));
    // Invoice 1 from this answer must not appear in the list. The special return value lets the
    // caller tell this case from a confirmed success, which returns 0.
    EXPECT_EQ(theWebClient.GetReim(5, 0, &shown, &all, &kNoRules), webservice::kUnconfirmedSuccess);
    EXPECT_EQ(Ids(all), (std::vector<int>{5, 3, 6}));
}

// An attachment is placed once, behind the first record that names it, and several attachments
// follow the order in annexid. Those nobody names keep their position, and blanks before an id are
// ignored.
TEST_F(InvoiceListEndpoints, SortByAnnexAttachesEachAttachmentToTheFirstInvoiceNamingIt)
{
    const struct {
        const char* what;
        std::vector<InvoiceInfo> list;
        std::vector<int> expected;
    } cases[] = {
        {"named in order 12 then 13", {Record(13, 101, ""), Record(12, 101, ""), Record(7, 4, "12,13")}, {7, 12, 13}},
        {"two invoices name 12", {Record(12, 101, ""), Record(1, 4, "12"), Record(2, 4, "12")}, {1, 12, 2}},
        {"unnamed attachment keeps its place", {Record(40, 101, ""), Record(1, 4, "")}, {40, 1}},
        {"blanks before an id", {Record(12, 101, ""), Record(1, 4, " 12")}, {1, 12}},
        {"a remaining attachment's own annexid is honoured",
         {Record(30, 101, "12"), Record(12, 101, ""), Record(1, 4, "12")},
         {30, 12, 1}},
    };
    // In the last case attachment 30 itself names 12 and stands before invoice 1, which names it
    // too. So 12 goes behind 30, and the result is 30, 12, 1 instead of 30, 1, 12.
    for (const auto& c : cases) EXPECT_EQ(Ids(theWebClient.SortByAnnex(c.list)), c.expected) << c.what;
}

TEST_F(InvoiceListEndpoints, GetInvoicesSendsEveryFilterInOrderAndReadsOnePage)
{
    const std::string invoice = BillInvoice(4, 20, 2, "", R"(,"createTime":"2019-01-02 10:20:30.0",
        "billingDate":"2019年01月02日","veragainState":{"value":2,"desc":"疑票"},"inputType":{"value":3},
        "operator":"李","orgName":"甲公司","billName":"差旅")");
    server.setAnswer("/agent/invoice/getInvoices",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"查询完毕","data":{"total":41,"totalPage":3,"page":2,
                         "invoices":[)" + invoice + "]}}"));
    // Two old records against one in the answer: a final size of 1 shows that the page replaces
    // the list and is not added to it.
    std::vector<InvoiceInfo> out{Record(1, 1, ""), Record(2, 1, "")};
    int total = -1, totalPage = -1, page = -1;
    // The values stand in the order of the call's parameters after the organisation id. Most of
    // them differ, so swapped arguments show up; the text "inputTime" near the end is the value of
    // orderBy, not of the field with that name.
    const QStringList texts = {"2019", "1", "2", "张三", "zs", "2019-01-02", "1,4", "2", "0311", "8812", "10", "90",
                               "卖方", "买方", "纸", "2", "20", "2", "2019-01-03", "inputTime", "desc"};
    EXPECT_EQ(theWebClient.GetInvoices(7, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6],
                                       texts[7], texts[8], texts[9], texts[10], texts[11], texts[12], texts[13],
                                       texts[14], texts[15], texts[16], texts[17], texts[18], texts[19], texts[20], &out,
                                       &total, &totalPage, &page),
              0);  // "code" 0 counts here whatever the message

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    // This list has one entry more than `texts`, because orgId comes first and is passed as a
    // number. Hence the value at index i belongs to the name at i + 1: texts[0], "2019", is the
    // year.
    const std::vector<std::string> names = {"orgId", "year", "month", "day", "name", "userName", "billingDate",
                                            "invoiceType", "collectionType", "invoiceCode", "invoiceNumber",
                                            "amountTax", "endamountTax", "salesName", "purchaserName", "commodityName",
                                            "page", "length", "veragainState", "inputTime", "orderBy", "sortType"};
    EXPECT_EQ(FieldOrder(*request), WithTail(names));
    EXPECT_EQ(request->text("orgId").value_or(""), "7");
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(request->text(names[static_cast<size_t>(i) + 1]).value_or("?"), texts[i].toStdString()) << names[i + 1];

    EXPECT_EQ(total, 41);
    EXPECT_EQ(totalPage, 3);
    EXPECT_EQ(page, 2);
    ASSERT_EQ(out.size(), 1u);
    // The creation time loses its fraction here, but the billing date stays as sent even though
    // type 20 is a railway ticket; GetReim would have converted it.
    EXPECT_EQ(out[0].invoiceTexts[InvoiceText::createTime], QStringLiteral("2019-01-02 10:20:30"));
    EXPECT_EQ(out[0].invoiceTexts[InvoiceText::billingDate], QStringLiteral("2019年01月02日"));  // kept as sent
    EXPECT_EQ(out[0].veragainStateText, QStringLiteral("疑票"));
    EXPECT_EQ(out[0].inputType, 3);
    EXPECT_EQ(out[0].operatorName, QStringLiteral("李"));
    EXPECT_EQ(out[0].annexTexts[AnnexText::orgName], QStringLiteral("甲公司"));
    EXPECT_EQ(out[0].examineStateText, QString());  // this list shows only the code
}

TEST_F(InvoiceListEndpoints, GetInvoicesNothingFoundAndUnusableAnswers)
{
    // The counters start at 9, a value that no answer below contains, so an untouched counter can
    // be told from one that was set.
    std::vector<InvoiceInfo> out{Record(1, 1, "")};
    int total = 9, totalPage = 9, page = 9;
    // One call serves all three answers and refers to the same list and counters, so each step
    // starts from what the previous one left.
    const auto call = [&] {
        return theWebClient.GetInvoices(7, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "1", "20", {}, {},
                                        "inputTime", "asc", &out, &total, &totalPage, &page);
    };
    server.setAnswer("/agent/invoice/getInvoices", ScriptedAnswer::Raw("not json"));
    EXPECT_EQ(call(), -1);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(total, 9);

    // A refusal passes its code through and, like an answer that is not JSON, leaves the list and
    // counters alone.
    server.setAnswer("/agent/invoice/getInvoices", ScriptedAnswer::Json(R"({"code":-5,"msg":"x"})"));
    EXPECT_EQ(call(), -5);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(page, 9);

    // This code is treated as "nothing found", not as a failure to be ignored: the list is
    // emptied, both totals become 0 and the page returns to 1. The code itself is still handed
    // back, so callers must not expect 0.
    server.setAnswer("/agent/invoice/getInvoices", ScriptedAnswer::Json(R"({"code":-90003,"msg":"无数据"})"));
    EXPECT_EQ(call(), -90003);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(total, 0);
    EXPECT_EQ(totalPage, 0);
    EXPECT_EQ(page, 1);
}

TEST_F(InvoiceListEndpoints, GetPurReadsPagesAndKeepsTheListOnARefusal)
{
    // The id arrives as "purId" and lands in invId. The check text names just the two optional
    // checks, which come on top of the seven that are read in any case.
    const std::string pur = R"({"purId":61,"invoiceType":{"value":4,"description":"专票"},
        "examineState":{"val":3,"description":"人工审核"},"collectionType":{"value":2,"description":"导入"},
        "linkInfo":"{\"checkCrossYear\":{\"code\":1,\"msg\":\"\"},\"falsePrint\":{\"code\":5,\"msg\":\"\"}}"})";
    server.setAnswer("/invoicepur/getPur", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"total":3,"totalPage":1,
        "purs":[)" + pur + "]}}"));
    std::vector<InvoiceInfo> out{Record(1, 1, "")};
    int total = 0, totalPage = 0;
    // Set beforehand to show that a confirmed success does not write the message.
    QString msg = "untouched";
    EXPECT_EQ(theWebClient.GetPur(42, 8, "", "2", 1, 20, &out, &total, &totalPage, &msg), 0);
    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(FieldOrder(*request), WithTail({"uid", "setId", "examineState", "collectionType", "page", "length"}));
    EXPECT_EQ(request->text("examineState").value_or("?"), "");
    EXPECT_EQ(msg, QStringLiteral("untouched"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].invId, 61);
    EXPECT_EQ(out[0].examineStateText, QStringLiteral("人工审核"));
    EXPECT_EQ(out[0].invoiceTypeText, QString());  // code only in this list
    ASSERT_EQ(out[0].linkInfo.size(), 9u);         // seven always-read checks, cross-year, false print
    // Index 8 is the false-print check, last in the table, and its code 5 brings the ignored mark.
    EXPECT_EQ(out[0].linkInfo[8].name, QStringLiteral("套打发票检测[已忽略]"));
    EXPECT_EQ(total, 3);

    server.setAnswer("/invoicepur/getPur",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"请稍后/重试","data":{"total":7,"totalPage":2,"purs":[]}})"));
    // The code is 0 but the message is not the word of success. The call then writes the message
    // and keeps the old list, yet both totals are already taken from this answer, so they no
    // longer describe the list.
    EXPECT_EQ(theWebClient.GetPur(42, 8, "", "", 1, 20, &out, &total, &totalPage, &msg), webservice::kUnconfirmedSuccess);
    EXPECT_EQ(msg, QStringLiteral("请稍后/重试"));  // plain conversion
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(totalPage, 2);
}

// For these two calls code 0 is enough. The first answer has the message "a/b", which is no word
// of success, and its record is read all the same.
TEST_F(InvoiceListEndpoints, PurchaseRecordsByIdAndForAttachmentsReadOnCodeAlone)
{
    const std::string pur = R"({"purId":5,"examineState":{"val":2,"description":"查验成功"},
        "linkInfo":"{\"checkCrossYear\":{\"code\":1,\"msg\":\"\"},\"falsePrint\":{\"code\":0,\"msg\":\"\"}}"})";
    server.setAnswer("/invoicepur/getInvoicePurById",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"a/b","data":[)" + pur + "]}"));
    std::vector<InvoiceInfo> out;
    QString msg;
    EXPECT_EQ(theWebClient.GetInvoicePurById("5,6", &out, &msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"ids"}));
    EXPECT_EQ(server.lastRequest()->text("ids").value_or(""), "5,6");
    // The slash becomes a hyphen here, while GetPur hands out its message with the slash left in.
    EXPECT_EQ(msg, QStringLiteral("a-b"));  // always handed out, URL-safe
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].examineStateText, QString());
    // Seven fixed checks plus false print make eight; the cross-year check is in the text but is
    // skipped by this call.
    ASSERT_EQ(out[0].linkInfo.size(), 8u);  // no cross-year check here
    EXPECT_EQ(out[0].linkInfo.back().key, QStringLiteral("falsePrint"));

    // "data" is an object instead of a list. The call still succeeds, and the record added below
    // must be gone afterwards, so code 0 clears the list even when there is nothing to read.
    server.setAnswer("/invoicepur/getAnnex", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"x":1}})"));
    out.push_back(Record(1, 1, ""));
    EXPECT_EQ(theWebClient.GetAnnex(42, &out, &msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"uid"}));
    EXPECT_TRUE(out.empty());

    // With a code other than 0 the record added below stays, and the message explains the refusal.
    server.setAnswer("/invoicepur/getAnnex", ScriptedAnswer::Json(R"({"code":3,"msg":"无权"})"));
    out.push_back(Record(1, 1, ""));
    EXPECT_EQ(theWebClient.GetAnnex(42, &out, &msg), 3);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(msg, QStringLiteral("无权"));
}

TEST_F(InvoiceListEndpoints, GetUserReimFillsTheBillAndAppendsItsInvoices)
{
    // The bill holds two pairs that are easy to mix up: "usbId" 17 beside "subId" 99, and "value"
    // 2 beside "val" 4. The first of each pair is the one that counts here.
    server.setAnswer("/invoicereim/getReim", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{
        "reimBill":{"bid":3,"vid":1,"billName":"三月","reimbursementType":{"value":2,"description":"费用报销单"},
                    "usbId":17,"subId":99,"subName":"部","uid":42,"userName":"王","orgId":7,"department":"财务",
                    "createTime":"2026-03-01","invSum":1,"reimbursementState":{"value":2,"val":4}},
        "reimbList":[{"reimbId":70,"invoiceType":{"value":20},"billingDate":"2019年01月02日","totalAmount":"8元",
                      "examineState":{"val":2},"imgPath":"a.jpg",
                      "linkInfo":"{\"falsePrint\":{\"code\":5,\"msg\":\"\"}}"}]}})"));
    ReimbBillInfo bill;
    // The answer has no payee, so this text must survive: filling the bill does not reset members
    // the answer leaves out.
    bill.payee = QStringLiteral("kept");
    EXPECT_EQ(theWebClient.GetUserReim(42, 8, &bill), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), WithTail({"uid", "setId"}));
    EXPECT_EQ(bill.bid, 3);
    EXPECT_EQ(bill.subId, 17);  // from "usbId"
    EXPECT_EQ(bill.reimbursementStateCode, 2);  // "value" in this answer
    EXPECT_EQ(bill.reimbursementTypeText, QStringLiteral("费用报销单"));
    EXPECT_EQ(bill.payee, QStringLiteral("kept"));
    ASSERT_EQ(bill.invoices.size(), 1u);
    // The id comes from "reimbId" in this answer. The ticket's date and amount are converted, as
    // in GetReim.
    EXPECT_EQ(bill.invoices[0].invId, 70);
    EXPECT_EQ(bill.invoices[0].invoiceTexts[InvoiceText::billingDate], QStringLiteral("2019-01-02"));
    EXPECT_EQ(bill.invoices[0].invoiceTexts[InvoiceText::totalAmount], QStringLiteral("8"));
    // The text sends false print with code 5, but this call reads neither optional check, so just
    // the seven fixed ones remain.
    EXPECT_EQ(bill.invoices[0].linkInfo.size(), 7u);  // neither cross-year nor false print

    // The scripted answer is still in force, so the same invoice arrives again and is added to the
    // first. A caller that wants a fresh list has to empty the bill's invoices before calling.
    EXPECT_EQ(theWebClient.GetUserReim(42, 8, &bill), 0);
    EXPECT_EQ(bill.invoices.size(), 2u);
}
