/*
 * Runs the purchase invoice calls of theWebClient against a scripted server. One test checks the
 * posted fields and their order, including what must stay out of the body; the others feed answers
 * in and check return codes, lists and messages. The server keeps the requests it received, so a
 * body can be examined after the call has returned.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"


using endpointcheck::ExpectBodies;
using standin::ScriptedAnswer;

using PurchaseInvoiceEndpoints = WebServiceFixture;

TEST_F(PurchaseInvoiceEndpoints, EveryRequestSendsItsFieldsInOrder)
{
    QString msg;
    QString text;
    std::vector<CheckInfo> checks;
    std::vector<QString> paths, names;
    InvoiceRowInfo row;
    row.invoiceCode = "044031900111";
    row.invoiceNumber = "12345678";
    row.billingDate = "2021-03-05";
    row.totalAmount = "100.00";
    // The spare text and the error reason are filled in so that their absence from the request
    // means something; empty members would prove nothing.
    row.spareText = "spare";
    row.checkCode = "654321";
    row.errorInfo = "错误";
    // The order of the arguments is not the order of the fields. VerInvoicePur takes 42, 0, 4, 2
    // as uid, invId, invoiceType and collectionType, but posts invId first, then the row's own
    // fields, and the other three last. The JSON text given to OtherInvoicePur travels whole as
    // the single field val.
    ExpectBodies(server, {
        {"/invoicepur/IgnoreWarning", [&] { return theWebClient.IgnoreWarningPur(42, 7, checks, msg); },
         {{"uid", "42"}, {"invId", "7"}}},
        {"/invoicepur/autobind", [&] { return theWebClient.AutoBindPur(42, text); }, {{"uid", "42"}}},
        {"/invoicepur/deleteAnnex", [&] { return theWebClient.DeleteAnnexPur("12", msg); }, {{"invId", "12"}}},
        {"/invoicepur/updateAnnex", [&] { return theWebClient.UpdateAnnexPur("7", "12,13", msg); },
         {{"invId", "7"}, {"annexid", "12,13"}}},
        {"/invoicepur/selAnnex", [&] { return theWebClient.SelAnnexPur("12", paths, names, msg); }, {{"annexid", "12"}}},
        {"/invoicepur/deletePur", [&] { return theWebClient.DeletePur("7,8", msg); }, {{"invIds", "7,8"}}},
        {"/invoicepur/putIn", [&] { return theWebClient.PutIn("7,8", 3, msg); }, {{"invIds", "7,8"}, {"orgId", "3"}}},
        {"/invoicepur/verInvoicePur", [&] { return theWebClient.VerInvoicePur(42, 0, 4, 2, row, msg); },
         {{"invId", "0"}, {"invoiceCode", "044031900111"}, {"invoiceNumber", "12345678"}, {"billingDate", "2021-03-05"},
          {"totalAmount", "100.00"}, {"checkCode", "654321"}, {"uid", "42"}, {"invoiceType", "4"},
          {"collectionType", "2"}}},
        {"/invoicepur/otherInvoicePur",
         [&] { return theWebClient.OtherInvoicePur(42, 0, 30, 4, "2021-03-05", "9.00", R"({"a":"b"})", msg); },
         {{"invId", "0"}, {"uid", "42"}, {"invoiceType", "30"}, {"collectionType", "4"}, {"billingDate", "2021-03-05"},
          {"amountTax", "9.00"}, {"val", R"({"a":"b"})"}}},
    });
    // The row's spare text and error reason never travel.
    const std::string body = server.requestsFor("/invoicepur/verInvoicePur").back().body;
    // Field values travel coded, so the search is for the coded form; a search for plain "spare"
    // would pass even if the text had been sent.
    EXPECT_EQ(body.find(CWebServiceClient::CodedValue(QStringLiteral("spare")).toStdString()), std::string::npos);
    // A null pointer means the field is absent, not empty: this autobind names only the user.
    EXPECT_EQ(server.requestsFor("/invoicepur/autobind").back().field("bid"), nullptr);
}

TEST_F(PurchaseInvoiceEndpoints, SelAnnexPurKeepsTheServicesPathsAndNames)
{
    // The second annex has no imgPath. It must still add an empty path, because paths and names
    // are matched by index and a skipped entry would shift all later ones.
    server.setAnswer("/invoicepur/selAnnex", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[
        {"imgPath":"x/invoiceimg/5.jpg","inputTime":"2021-03-05 14:07:09","origFileName":"scan.pdf"},
        {"origFileName":"b.png"}]})"));
    std::vector<QString> paths{"old"}, names;
    QString msg;
    EXPECT_EQ(theWebClient.SelAnnexPur("5,6", paths, names, msg), 0);
    EXPECT_EQ(paths, (std::vector<QString>{"x/invoiceimg/5.jpg", ""}));
    EXPECT_EQ(names, (std::vector<QString>{"scan.pdf", "b.png"}));
}

TEST_F(PurchaseInvoiceEndpoints, DeletePurWritesTheMessageOnlyWithoutTheWordOfSuccess)
{
    // The message is written when 成功 is missing, even with code 0, and its slash is kept. The last
    // answer is not JSON: it gives -1 and writes no message.
    const struct {
        const char* answer;
        int result;
        const char* msg;
    } cases[] = {
        {R"({"code":0,"msg":"成功"})", 0, "untouched"},
        {R"({"code":0,"msg":"部分/删除"})", 0, "部分/删除"},
        {R"({"code":9,"msg":"不可删除"})", 9, "不可删除"},
        {"oops", -1, "untouched"},
    };
    for (const auto& c : cases) {
        server.setAnswer("/invoicepur/deletePur", ScriptedAnswer::Json(c.answer));
        // Seeded anew in each round, so a message from one case can't pass for the result of the
        // next.
        QString msg = "untouched";
        EXPECT_EQ(theWebClient.DeletePur("7", msg), c.result) << c.answer;
        EXPECT_EQ(msg, QString::fromUtf8(c.msg)) << c.answer;
    }
}

TEST_F(PurchaseInvoiceEndpoints, IgnoreWarningAndAutoBindBehaveAsTheirBillTwins)
{
    // linkInfo is a JSON text inside the JSON answer, hence the doubled escapes, and has to be
    // parsed a second time. The result is code 2, yet the checks must be filled in: eight of them,
    // although linkInfo names only ocrRecog.
    server.setAnswer("/invoicepur/IgnoreWarning",
                     ScriptedAnswer::Json(R"({"code":2,"msg":"m","data":{"linkInfo":"{\"ocrRecog\":{\"code\":0,\"msg\":\"\"}}"}})"));
    std::vector<CheckInfo> checks(1);
    QString msg;
    EXPECT_EQ(theWebClient.IgnoreWarningPur(42, 7, checks, msg), 2);
    EXPECT_EQ(checks.size(), 8u);

    // The service's negative code is passed through unchanged, and the slash in the text becomes a
    // dash.
    server.setAnswer("/invoicepur/autobind", ScriptedAnswer::Json(R"({"code":-2,"msg":"未找到/上传"})"));
    QString text;
    EXPECT_EQ(theWebClient.AutoBindPur(42, text), -2);
    EXPECT_EQ(text, QStringLiteral("未找到-上传"));
}
