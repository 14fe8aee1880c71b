/*
 * Runs the client's invoice calls against a scripted web service and checks the form fields that
 * go out, the code that comes back and what happens to the caller's output arguments. A test sets
 * the answer for a path on `server`, calls `theWebClient`, and compares the outputs with values
 * placed there beforehand, so that an untouched argument can be told from an emptied or rewritten
 * one. The answer has to be set before the call that reads it, and a later setAnswer for the same
 * path takes over. The last test feeds such results into AutoBindPolling under a test clock.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "platform/Clock.h"
#include "webservice/AutoBindPolling.h"


using endpointcheck::ExpectBodies;
using standin::ScriptedAnswer;

using BillInvoiceEndpoints = WebServiceFixture;

// A table row pairs a path with a call and the fields it must send, in the order in which they
// must appear. Values are compared as the text that is sent, so ids stand here as strings.
// Arguments of the same type get different numbers, such as 42 for the user and 7 for the invoice,
// because a swap would otherwise go unnoticed.
TEST_F(BillInvoiceEndpoints, EveryRequestSendsItsFieldsInOrder)
{
    // The lambdas below take these outputs by reference, so they must be declared ahead of the
    // table and outlive the ExpectBodies call. Their contents are not examined in this test.
    QString msg;
    QString text;
    std::vector<CheckInfo> checks;
    std::vector<QString> paths, names;
    // Expected back character for character: 20.00 and 3.00 would lose their zeros if the client
    // parsed this text and wrote it anew.
    const std::string subsidy = R"({"subsidy":{"days":1.5,"amount":20.00,"invCount":1,"invAmount":3.00}})";
    ExpectBodies(server, {
        {"/agent/bill/invoice/IgnoreWarning", [&] { return theWebClient.IgnoreWarningReimb(42, 7, checks, msg); },
         {{"uid", "42"}, {"invId", "7"}}},
        {"/agent/bill/invoice/autobind", [&] { return theWebClient.AutoBindReimb(31, text); }, {{"bid", "31"}}},
        {"/agent/bill/invoice/deleteAnnex", [&] { return theWebClient.DeleteAnnexReimb("12", msg); }, {{"invId", "12"}}},
        {"/agent/bill/invoice/selAnnex", [&] { return theWebClient.SelAnnexReimb("12,13", paths, names, msg, 1); },
         {{"annexid", "12,13"}}},
        {"/agent/bill/invoice/updAnnex", [&] { return theWebClient.UpdateAnnexReimb("7", "12,13", msg); },
         {{"invId", "7"}, {"annexid", "12,13"}}},
        {"/agent/bill/invoice/updateSubsidy",
         [&] {
             // Fourteen default-constructed strings follow the bill text, and the expected list
             // still has fourteen names with empty values: an unset argument is sent as an empty
             // field, not left out.
             return theWebClient.UpdateSubsidy(31, QString::fromStdString(subsidy), {}, {}, {}, {}, {}, {}, {}, {}, {},
                                               {}, {}, {}, {}, {});
         },
         {{"bid", "31"}, {"billInfo", subsidy}, {"totalAcount", ""}, {"totalAcountCn", ""}, {"invId", ""},
          {"allopatry", ""}, {"invInfo", ""}, {"subsidy", ""}, {"openingBank", ""}, {"accountNo", ""}, {"payee", ""},
          {"otherInfo", ""}, {"invoiceType", ""}, {"trueAmount", ""}, {"cause", ""}, {"costtype", ""}}},
        {"/agent/bill/invoice/updateReimb", [&] { return theWebClient.UpdateReimb(7, "12.50", "出差", "交通费", msg); },
         {{"reimbId", "7"}, {"trueAmount", "12.50"}, {"cause", "出差"}, {"costtype", "交通费"}}},
        {"/agent/bill/invoice/deleteReim", [&] { return theWebClient.DeleteReim("7,8"); }, {{"invIds", "7,8"}}},
        {"/agent/bill/invoice/changeAngle", [&] { return theWebClient.ChangeAngle("7", "270", "2"); },
         {{"invId", "7"}, {"angle", "270"}, {"inputType", "2"}}},
        {"/agent/bill/invoice/verInvoiceReimb",
         [&] {
             // The collection type (2) comes before the invoice type (4) in the arguments, but the
             // request carries invoiceType=4 first and collectionType=2 after it. The user id
             // likewise moves from first argument to seventh field.
             return theWebClient.VerInvoiceReimb(42, 0, "044031900111", "12345678", "2021-03-05", "100.00", "654321",
                                                 2, 4, "", "", 31, msg);
         },
         {{"invId", "0"}, {"invoiceCode", "044031900111"}, {"invoiceNumber", "12345678"}, {"billingDate", "2021-03-05"},
          {"totalAmount", "100.00"}, {"checkCode", "654321"}, {"uid", "42"}, {"invoiceType", "4"},
          {"collectionType", "2"}, {"trueAmount", ""}, {"cause", ""}, {"bid", "31"}}},
        {"/agent/bill/invoice/verBlockchainInvoicePur",
         [&] {
             // The flag `true` goes out as isver=1. The JSON handed in as `val` is sent as it
             // stands, and its own invoiceType of 21 is separate from the field of that name.
             return theWebClient.VerBlockchainInvoicePur(0, 31, 4, "c", "n", "91440300", "88.00", "k", 21, "88.00", "",
                                                         "", R"({"invoiceType":"21"})", true, msg);
         },
         {{"invId", "0"}, {"bid", "31"}, {"collectionType", "4"}, {"invoiceCode", "c"}, {"invoiceNumber", "n"},
          {"salesTaxNo", "91440300"}, {"amountTax", "88.00"}, {"checkCode", "k"}, {"invoiceType", "21"},
          {"trueAmount", "88.00"}, {"cause", ""}, {"costtype", ""}, {"val", R"({"invoiceType":"21"})"}, {"isver", "1"}}},
        {"/agent/bill/invoice/verBlockchainInvoicePur",
         [&] {
             // The counterpart with the flag off: isver becomes 0, and the empty texts keep their
             // places in the request.
             return theWebClient.VerBlockchainInvoicePur(5, 31, 4, "", "", "", "", "", 21, "", "", "", "", false, msg);
         },
         {{"invId", "5"}, {"bid", "31"}, {"collectionType", "4"}, {"invoiceCode", ""}, {"invoiceNumber", ""},
          {"salesTaxNo", ""}, {"amountTax", ""}, {"checkCode", ""}, {"invoiceType", "21"}, {"trueAmount", ""},
          {"cause", ""}, {"costtype", ""}, {"val", ""}, {"isver", "0"}}},
        {"/agent/bill/invoice/otherInvoiceReimb",
         [&] {
             // Here the invoice type (30) comes before the collection type (4), the reverse of
             // VerInvoiceReimb, so arguments can't be copied from one call to the other.
             return theWebClient.OtherInvoiceReimb(31, 42, 0, 30, 4, "2021-03-05", "9.00", R"({"a":"b"})", "9.00", "",
                                                   msg);
         },
         {{"bid", "31"}, {"invId", "0"}, {"uid", "42"}, {"invoiceType", "30"}, {"collectionType", "4"},
          {"billingDate", "2021-03-05"}, {"amountTax", "9.00"}, {"val", R"({"a":"b"})"}, {"trueAmount", "9.00"},
          {"cause", ""}}},
    });
}

// Two habits of writing `msg` are set against each other: the two verification calls leave it
// alone on code 0, while UpdateReimb overwrites it even then.
TEST_F(BillInvoiceEndpoints, VerificationsWriteTheMessageOnlyWhenRefused)
{
    QString msg = "untouched";
    server.setAnswer("/agent/bill/invoice/verInvoiceReimb", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.VerInvoiceReimb(42, 0, "", "", "", "", "", 2, 4, "", "", 31, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("untouched"));
    // The slash in the message tells the two text conversions apart: this call keeps it,
    // UpdateReimb below turns it into a hyphen.
    server.setAnswer("/agent/bill/invoice/otherInvoiceReimb", ScriptedAnswer::Json(R"({"code":7,"msg":"重复/录入"})"));
    EXPECT_EQ(theWebClient.OtherInvoiceReimb(31, 42, 0, 30, 4, "", "", "", "", "", msg), 7);
    EXPECT_EQ(msg, QStringLiteral("重复/录入"));  // plain conversion
    server.setAnswer("/agent/bill/invoice/updateReimb", ScriptedAnswer::Json(R"({"code":0,"msg":"已保存/1"})"));
    EXPECT_EQ(theWebClient.UpdateReimb(7, "", "", "", msg), 0);
    EXPECT_EQ(msg, QStringLiteral("已保存-1"));  // always, URL-safe
}

// The service reports a stored path, an upload name and an input time; the client works out from
// them which file to fetch and what to call it. The last argument chooses between the stored file
// (0) and the original upload (1).
TEST_F(BillInvoiceEndpoints, SelAnnexReimbRebuildsNamesAndOriginalPaths)
{
    // With input time and upload name present, an original path swaps the folder invoiceimg for
    // originalImgs and the file name for stamp, underscore and upload name: 2021-03-05 14:07:09.5
    // gives 20210305140709500, the fraction .5 being padded to 500. If a picture is listed after a
    // comma, the first path is used. Without an input time the path stays as stored, even for 1,
    // and the name joins the upload name's stem to the stored extension: bill.png and 123.jpg give
    // bill.jpg, while a name without a dot contributes no stem.
    const struct {
        const char* what;
        const char* element;
        int original;
        const char* path;
        const char* name;
    } cases[] = {
        {"no input time: upload name with the stored extension", R"({"imgPath":"a/b/123.jpg","origFileName":"bill.png"})",
         1, "a/b/123.jpg", "bill.jpg"},
        {"upload name without a dot", R"({"imgPath":"a/b/123.jpg","origFileName":"bill"})", 0, "a/b/123.jpg", ".jpg"},
        {"stored file asked for", R"({"imgPath":"x/invoiceimg/2021/5.jpg","inputTime":"2021-03-05 14:07:09",
            "origFileName":"scan.pdf"})",
         0, "x/invoiceimg/2021/5.jpg", "scan.pdf"},
        {"original: stamp without fractions", R"({"imgPath":"x/invoiceimg/2021/5.jpg","inputTime":"2021-03-05 14:07:09",
            "origFileName":"scan.pdf"})",
         1, "x/originalImgs/2021/20210305140709_scan.pdf", "scan.pdf"},
        {"original: fractions padded to three", R"({"imgPath":"x/invoiceimg/5.jpg","inputTime":"2021-03-05 14:07:09.5",
            "origFileName":"发票.pdf"})",
         1, "x/originalImgs/20210305140709500_发票.pdf", "发票.pdf"},
        {"original: OFD with its picture", R"({"imgPath":"p/invoiceimg/9.ofd,p/invoiceimg/9.jpg",
            "inputTime":"2021-03-05 14:07:09","origFileName":"a.ofd"})",
         1, "p/originalImgs/20210305140709_a.ofd", "a.ofd"},
        {"original without an upload name", R"({"imgPath":"p/invoiceimg/9.ofd,p/invoiceimg/9.jpg",
            "inputTime":"2021-03-05 14:07:09"})",
         1, "p/invoiceimg/9.ofd", ""},
        {"no image path", R"({"origFileName":"x.png","inputTime":"2021"})", 0, "", "x.png"},
    };
    for (const auto& c : cases) {
        // Wraps the case's element in a list of one, so one path and one name are due.
        server.setAnswer("/agent/bill/invoice/selAnnex",
                         ScriptedAnswer::Json(std::string(R"({"code":0,"msg":"成功","data":[)") + c.element + "]}"));
        // The old entries must be gone afterwards: a call that appended would leave two.
        std::vector<QString> paths{"old"}, names{"old"};
        QString msg;
        // The result and sizes are asserted, not just expected, because the checks below index
        // element 0.
        ASSERT_EQ(theWebClient.SelAnnexReimb("12", paths, names, msg, c.original), 0) << c.what;
        ASSERT_EQ(paths.size(), 1u) << c.what;
        ASSERT_EQ(names.size(), 1u) << c.what;
        EXPECT_EQ(paths[0], QString::fromUtf8(c.path)) << c.what;
        EXPECT_EQ(names[0], QString::fromUtf8(c.name)) << c.what;
    }
}

// Follows one pair of lists through three answers, so what a step leaves behind is the starting
// point of the next.
TEST_F(BillInvoiceEndpoints, SelAnnexReimbEmptiesItsListsOnEveryJsonAnswer)
{
    std::vector<QString> paths{"old"}, names{"old"};
    QString msg = "untouched";
    // A body that can't be read as JSON ends the call with -1 before any output is written.
    server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Raw("oops"));
    EXPECT_EQ(theWebClient.SelAnnexReimb("12", paths, names, msg, 0), -1);
    EXPECT_EQ(paths.size(), 1u);
    EXPECT_EQ(msg, QStringLiteral("untouched"));

    // Success without a data member is still success, with nothing to list.
    server.setAnswer("/agent/bill/invoice/selAnnex", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.SelAnnexReimb("12", paths, names, msg, 0), 0);
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(names.empty());

    // Filled again because the previous call emptied it; otherwise the check after the refusal
    // would prove nothing.
    paths = {"old"};
    server.setAnswer("/agent/bill/invoice/selAnnex",
                     ScriptedAnswer::Json(R"({"code":4,"msg":"无附件","data":[{"imgPath":"a.jpg"}]})"));
    // The refusal carries an attachment, yet none is handed out: code 4 decides, and the message
    // is written.
    EXPECT_EQ(theWebClient.SelAnnexReimb("12", paths, names, msg, 0), 4);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(msg, QStringLiteral("无附件"));
}

TEST_F(BillInvoiceEndpoints, IgnoreWarningAppendsTheChecksReadBackWhateverTheCode)
{
    // linkInfo is a JSON text inside a JSON string. The backslashes are literal characters of this
    // raw string and become the escapes of the outer document.
    const std::string linkInfo =
        R"({\"ocrRecog\":{\"code\":0,\"msg\":\"\"},\"falsePrint\":{\"code\":5,\"msg\":\"忽略\"},\"checkCrossYear\":{\"code\":1,\"msg\":\"\"}})";
    server.setAnswer("/agent/bill/invoice/IgnoreWarning",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"linkInfo":")" + linkInfo + R"("}})"));
    std::vector<CheckInfo> checks;
    QString msg;
    EXPECT_EQ(theWebClient.IgnoreWarningReimb(42, 7, checks, msg), 0);
    // The two optional entries follow the seven fixed ones, which puts checkCrossYear at index 7
    // and the false print check at 8, the last.
    ASSERT_EQ(checks.size(), 9u);  // seven always read, cross-year, false print
    EXPECT_EQ(checks.back().name, QStringLiteral("套打发票检测[已忽略]"));
    EXPECT_EQ(checks[7].key, QStringLiteral("checkCrossYear"));
    // The same vector is passed again without clearing, so nine more entries make 18. A caller
    // wanting a fresh list has to clear it first.
    EXPECT_EQ(theWebClient.IgnoreWarningReimb(42, 7, checks, msg), 0);
    EXPECT_EQ(checks.size(), 18u);

    server.setAnswer("/agent/bill/invoice/IgnoreWarning",
                     ScriptedAnswer::Json(R"({"code":6,"msg":"已处理","data":{"linkInfo":")" + linkInfo + R"("}})"));
    // A refusal with code 6 still delivers its checks, taking the count from 18 to 27, and its
    // message too.
    EXPECT_EQ(theWebClient.IgnoreWarningReimb(42, 7, checks, msg), 6);
    EXPECT_EQ(checks.size(), 27u);
    EXPECT_EQ(msg, QStringLiteral("已处理"));

    // Answers without readable checks add nothing, not even the seven fixed entries, and leave the
    // result at 0.
    for (const char* data : {R"({"linkInfo":""})", R"({"linkInfo":"not json"})", "null"}) {
        server.setAnswer("/agent/bill/invoice/IgnoreWarning",
                         ScriptedAnswer::Json(std::string(R"({"code":0,"msg":"成功","data":)") + data + "}"));
        EXPECT_EQ(theWebClient.IgnoreWarningReimb(42, 7, checks, msg), 0) << data;
        EXPECT_EQ(checks.size(), 27u) << data;
    }
}

// One output serves for two things: the data on code 0, the message on a negative code. A positive
// code leaves it as it was, and so does an unreadable answer, although its result of -1 is
// negative too. Both kinds of text have slashes turned into hyphens, and a numeric 2 comes out as
// the text 2.
TEST_F(BillInvoiceEndpoints, AutoBindHandsOutDataOrMessageByTheSignOfTheCode)
{
    const struct {
        const char* answer;
        int result;
        const char* text;
    } cases[] = {
        {R"({"code":0,"msg":"ignored","data":"3/5"})", 0, "3-5"},
        {R"({"code":0,"msg":"成功","data":2})", 0, "2"},
        {R"({"code":-7,"msg":"无权/限","data":"x"})", -7, "无权-限"},
        {R"({"code":3,"msg":"等待","data":"x"})", 3, "kept"},
        {"oops", -1, "kept"},
    };
    for (const auto& c : cases) {
        server.setAnswer("/agent/bill/invoice/autobind", ScriptedAnswer::Json(c.answer));
        // Reset for each case, so that a kept text can't be left over from the case before.
        QString text = "kept";
        EXPECT_EQ(theWebClient.AutoBindReimb(31, text), c.result) << c.answer;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.answer;
    }
}

TEST_F(BillInvoiceEndpoints, AutoBindPollingEndsWhenTheServiceKeepsAnsweringAgain)
{
    // Time moves only by advanceMSecs here, so the polling limit is reached without waiting.
    platform::TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // Code 0 with empty data makes the call return 0, which the polling takes as a reason to ask
    // again.
    server.setAnswer("/agent/bill/invoice/autobind", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":""})"));
    const AutoBindPolling polling;
    int requests = 0;
    int outcome = 0;
    QString text;
    // The list asks again every interval for as long as the judged result is 0.
    do {
        // Judge lets the 0 through while time is left and turns it into kTimedOut once the limit
        // is reached. The cap of 1000 rounds keeps a limit that never strikes from looping
        // forever.
        outcome = polling.Judge(theWebClient.AutoBindReimb(31, text));
        ++requests;
        clock.advanceMSecs(AutoBindPolling::kIntervalMs);
    } while (outcome == 0 && requests < 1000);
    EXPECT_EQ(outcome, AutoBindPolling::kTimedOut);
    // The first request goes out at time zero, hence the extra one: if the limit were ten
    // intervals, the eleventh request would fall exactly on it and be the one that times out.
    EXPECT_EQ(requests, static_cast<int>(AutoBindPolling::kDefaultLimitMs / AutoBindPolling::kIntervalMs) + 1);

    // Any other result ends the asking at once, as it is.
    const AutoBindPolling fresh;
    EXPECT_EQ(fresh.Judge(3), 3);
    EXPECT_EQ(fresh.Judge(-1), -1);
    // Needs the new object, since the limit of `polling` is already used up. After exactly the
    // limit the answer turns to no, so the bound itself counts as expired.
    EXPECT_TRUE(fresh.AskAgain(0));
    clock.advanceMSecs(AutoBindPolling::kDefaultLimitMs);
    EXPECT_FALSE(fresh.AskAgain(0));
}
