/*
 * Runs CorrectedInvoiceSave on a real field editor against a scripted server, then checks the
 * requests sent, the JSON built, the record and the message boxes. The fixture replaces the global
 * user and answers the save endpoints with success; a test overrides single answers to make a call
 * fail. The tests load a record into the editor with SetInvoice, type into its inputs, and save
 * with that same record, which receives the typed values. Request and box counts add up within a
 * test, so the order of clearing and saving matters.
 */
#include "FieldEditorFixture.h"

#include "foundation/UserInfo.h"
#include "invoicecapture/CorrectedInvoiceSave.h"

#include <QLineEdit>
#include <json/reader.h>

using standin::ScriptedAnswer;

namespace {

// The endpoints the tests below expect a save to call. SetUp gives each a success answer, so an
// endpoint added to the save needs an entry here to get the same.
const char* const kSavePaths[] = {"/invoicepur/verInvoicePur",
                                  "/invoicepur/otherInvoicePur",
                                  "/agent/bill/invoice/verInvoiceReimb",
                                  "/agent/bill/invoice/verBlockchainInvoicePur",
                                  "/agent/bill/invoice/otherInvoiceReimb",
                                  "/agent/bill/invoice/updateReimb",
                                  "/agent/bill/invoice/updateSubsidy"};

// Finds the input by a linear search for its key and replaces its whole text. QLineEdit::setText
// emits textChanged but not textEdited, so this reaches only listeners of the former.
void Type(const CDlgBillInputModifyEdit::KeyedControls& controls, const char* key, const QString& text)
{
    for (const auto& [controlKey, control] : controls)
        if (controlKey == QLatin1String(key)) {
            qobject_cast<QLineEdit*>(control)->setText(text);
            return;
        }
    // Non-fatal: the test is marked failed but runs on with nothing typed, so later mismatches may
    // only be consequences of this one.
    ADD_FAILURE() << "no input " << key;
}

}  // namespace

class CorrectedInvoiceSaving : public FieldEditorFixture {
protected:
    // The base goes first, as it prepares what the rest uses. The global user is copied before its
    // uid is changed, and the requests are cleared last, so whatever building the editor sent is
    // not counted against a test.
    void SetUp() override
    {
        FieldEditorFixture::SetUp();
        m_savedUser = theCurrentUser;
        theCurrentUser.uid = 9;
        for (const char* path : kSavePaths)
            server.setAnswer(path, ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        editor = MakeEditor();
        server.clearRequests();
    }
    // Undoes SetUp in reverse: the editor goes while the changed user and the base's set-up are
    // still in place. GoogleTest also runs this after a failed ASSERT in the test body, so the
    // changed user does not leak into later tests.
    void TearDown() override
    {
        editor.reset();
        theCurrentUser = m_savedUser;
        FieldEditorFixture::TearDown();
    }

    static InvoiceInfo AirInvoice()
    {
        InvoiceInfo invoice;
        invoice.invId = 77;
        invoice.invoiceTypeCode = invoicekind::kTaxiReceipt;
        invoice.collectionTypeCode = 5;
        invoice.costType = QStringLiteral("办公费");
        invoice.trueAmount = QStringLiteral("100");
        invoice.cause = QStringLiteral("出差");
        // The quote in the name tests JSON escaping. The flights text packs pairs joined by
        // "&0_0&", each name ending at its first colon, so "time:08:30" must yield 08:30. There is
        // no amountTax entry; tests type that value into the editor.
        invoice.val = {ValueField("passengerName", "旅客姓名", QStringLiteral("张\"三")),
                       ValueField("date", "乘机日期", QStringLiteral("2021-05-09")),
                       ValueField("fuelSurcharge", "燃油附加费", QStringLiteral("10")),
                       ValueField("flights", "航班", QStringLiteral("from:北京&0_0&to:上海&0_0&time:08:30"))};
        return invoice;
    }

    // Takes the record by reference because Run writes the typed values back into it. Tests that
    // read Val() or Allopatry() afterwards build the save object themselves, since this one is
    // gone on return.
    bool Save(InvoiceInfo& invoice, CorrectedInvoiceSave::DialogState state)
    {
        return CorrectedInvoiceSave(*editor, state, invoice).Run();
    }

    // Keeps the sending order and any repeats, so comparing with an expected list also catches a
    // swapped or doubled call.
    std::vector<std::string> SentPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(standin::NormalisedPath(request.path));
        return paths;
    }

    std::unique_ptr<CDlgBillInputModifyEdit> editor;

private:
    UserInfo m_savedUser;
};

TEST_F(CorrectedInvoiceSaving, ChoosesTheEndpointsByTypeModeBillAndFee)
{
    // The first four inputs and canModify pick the calls; paths lists them in the order they must
    // be sent.
    struct Case {
        int type;
        int mode;
        int reimbType;
        const char* fee;
        int canModify;
        std::vector<std::string> paths;
        std::map<std::string, std::string> fields;  // of the first request
    };
    const std::string v = "/agent/bill/invoice/";
    // Compare rows two and four: type 1 on a bill is verified and then updated when modifiable,
    // but only updated when not. Rows three and eight share the travel fee and reimbType 1, which
    // turns the update into updateSubsidy; type 25 then sends that alone, while type 1 is still
    // verified first. Type 21 makes one call in either mode, with bid 0 in mode 1 although the
    // state passes 12.
    const std::vector<Case> cases{
        {1, 1, 2, "办公费", 0, {"/invoicepur/verInvoicePur"},
         {{"invId", "77"}, {"invoiceCode", "011001"}, {"invoiceNumber", "12345678"}, {"billingDate", "2021-05-09"},
          {"totalAmount", "100.50"}, {"uid", "9"}, {"invoiceType", "1"}, {"collectionType", "5"}}},
        {1, 2, 2, "办公费", 1, {v + "verInvoiceReimb", v + "updateReimb"},
         {{"bid", "12"}, {"trueAmount", ""}, {"cause", "出差"}, {"invoiceCode", "011001"}}},
        {1, 2, 1, "异地交通费", 1, {v + "verInvoiceReimb", v + "updateSubsidy"}, {{"totalAmount", "100.50"}}},
        {1, 2, 2, "办公费", 0, {v + "updateReimb"}, {{"reimbId", "77"}, {"trueAmount", "100"}, {"costtype", "办公费"}}},
        {21, 1, 2, "办公费", 0, {v + "verBlockchainInvoicePur"}, {{"bid", "0"}, {"invoiceType", "21"}, {"isver", "1"}}},
        {21, 2, 1, "异地交通费", 0, {v + "verBlockchainInvoicePur"}, {{"bid", "12"}, {"costtype", "异地交通费"}}},
        {25, 1, 2, "办公费", 1, {"/invoicepur/otherInvoicePur"}, {{"invoiceType", "25"}, {"uid", "9"}, {"billingDate", ""}}},
        {25, 2, 1, "异地交通费", 1, {v + "updateSubsidy"},
         {{"bid", "12"}, {"invId", "77"}, {"invoiceType", "25"}, {"billInfo", ""}, {"costtype", "异地交通费"}}},
        {25, 2, 1, "办公费", 1, {v + "otherInvoiceReimb", v + "updateReimb"}, {{"bid", "12"}, {"trueAmount", "100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode << " reimb " << c.reimbType << " "
                                        << c.fee << " modify " << c.canModify);
        // The type picks which set of values the record starts with; the code set next then
        // replaces the helper's own, so type 21 runs on the VAT values.
        InvoiceInfo invoice = c.type == 25 ? AirInvoice() : VatInvoice();
        invoice.invoiceTypeCode = c.type;
        invoice.collectionTypeCode = 5;
        invoice.trueAmount = QStringLiteral("100");
        invoice.cause = QStringLiteral("出差");
        invoice.costType = QString::fromUtf8(c.fee);
        // One empty leg, so that the travel-fee rows have a leg to send.
        invoice.allopatry.resize(1);
        editor->SetInvoice(invoice, c.reimbType, c.canModify != 0, c.mode);
        server.clearRequests();
        ASSERT_TRUE(Save(invoice, {c.mode, 12, c.reimbType, c.canModify}));
        // Fatal on purpose: each expected list has at least one path, so past this point front()
        // has a request to return.
        ASSERT_EQ(SentPaths(), c.paths);
        const auto first = server.requests().front();
        for (const auto& [name, value] : c.fields) EXPECT_EQ(first.text(name), value) << name;
    }
    // Checked once after the loop, so not one of the nine successful saves may have shown a box.
    EXPECT_EQ(boxes.count(), 0);
    // Type 8 is verified with the values the record holds.
    EXPECT_EQ(CorrectedInvoiceSave::ChooseCalls(8, 1, false, false, true),
              std::vector<CorrectedInvoiceSave::Call>{CorrectedInvoiceSave::Call::VerInvoicePur});
}

TEST_F(CorrectedInvoiceSaving, SendsValAndTravelLegsAsOrderedJson)
{
    InvoiceInfo invoice = AirInvoice();
    invoice.costType = QStringLiteral("异地交通费");
    TravelAllopatry first;
    first.leaveDate = QStringLiteral("2021-05-09");
    first.from = QStringLiteral("北京");
    first.arriveDate = QStringLiteral("2021-05-10");
    first.to = QStringLiteral("上\\海");
    first.vehicle = QStringLiteral("飞机");
    // Two equal legs, of which only the second is typed into below, so a mix-up of rows would show
    // in the vehicles.
    invoice.allopatry = {first, first};
    editor->SetInvoice(invoice, 1, true, 2);
    // 150 is above the reimbursed 100, so the cap leaves 100, the amount expected on the first
    // leg.
    Type(editor->m_vecEdit, "amountTax", QStringLiteral("150"));
    Type(editor->m_vecTravelEdit[1], "vehicle", QStringLiteral("火车\n"));
    // The state reads mode 2, bill 12, reimbType 1, modifiable.
    CorrectedInvoiceSave save(*editor, {2, 12, 1, 1}, invoice);
    ASSERT_TRUE(save.Run());

    // In a raw literal \" is a backslash and a quote, the escaped form. The order is part of the
    // check: the typed amountTax and an empty "hidden" follow the record's plain values, and
    // flights comes last as an array of objects.
    const QString val = QStringLiteral(
        R"({"passengerName":"张\"三","date":"2021-05-09","fuelSurcharge":"10","amountTax":"150","hidden":"",)"
        R"("flights":[{"from":"北京","to":"上海","time":"08:30"}]})");
    EXPECT_EQ(save.Val(), val);
    const QString leg = QStringLiteral(R"("leaveDate":"2021-05-09","from":"北京","arriveDate":"2021-05-10","to":"上\\海",)");
    // The first leg carries the invoice, with count 1 and the full 100; the second has zeros, so
    // adding up the legs counts the invoice once. invId, invCount and amount are unquoted numbers.
    EXPECT_EQ(save.Allopatry(), QStringLiteral("[{") + leg + R"("vehicle":"飞机","invId":77,"invCount":1,"amount":100},{)" +
                                    leg + R"("vehicle":"火车\n","invId":77,"invCount":0,"amount":0}])");
    const auto sent = server.requestsFor("/agent/bill/invoice/updateSubsidy");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text("invInfo"), val.toStdString());  // Chinese as UTF-8, never \u escapes
    EXPECT_EQ(sent[0].text("allopatry"), save.Allopatry().toStdString());
    // Parsing the sent text back proves the escapes valid: the two characters \n become a real
    // line break again.
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(*sent[0].text("allopatry"), parsed));
    EXPECT_EQ(parsed[1]["vehicle"].asString(), "火车\n");
}

TEST_F(CorrectedInvoiceSaving, AmountsStayNumbersAndTheTypedTaxCapsTheReimbursedAmount)
{
    struct Case {
        const char* text;
        const char* json;
    };
    // The leading number is kept as written, so 100.50 does not shrink to 100.5; blanks before it
    // and text after it are dropped. Empty text gives 0, as does 1e999, which is beyond the range
    // of a double.
    for (const Case& c : {Case{"100.50", "100.50"}, Case{"12元", "12"}, Case{"", "0"}, Case{" 7.25x", "7.25"},
                          Case{"1e999", "0"}, Case{"-3", "-3"}})
        EXPECT_EQ(JsonAmountText(QString::fromUtf8(c.text)), c.json) << c.text;

    // A typed trueAmount of a travel bill is the first leg's amount.
    InvoiceInfo chain;
    chain.invId = 5;
    chain.invoiceTypeCode = invoicekind::kBlockchain;
    chain.trueAmount = QStringLiteral("100");
    chain.costType = QStringLiteral("异地交通费");
    chain.allopatry.resize(1);
    editor->SetInvoice(chain, 1, true, 2);
    // The typed 100.50 must win over the stored 100, both in the leg and in the record after the
    // save.
    Type(editor->m_vecEdit, "trueAmount", QStringLiteral("100.50"));
    CorrectedInvoiceSave save(*editor, {2, 12, 1, 1}, chain);
    ASSERT_TRUE(save.Run());
    EXPECT_TRUE(save.Allopatry().endsWith(R"("invCount":1,"amount":100.50}])")) << save.Allopatry().toStdString();
    EXPECT_TRUE(save.Val().contains(R"("invoiceLists":[])"));  // no goods line
    EXPECT_EQ(chain.trueAmount, QStringLiteral("100.50"));

    // Typed tax 80 lowers a reimbursed 100 before it is sent.
    InvoiceInfo air = AirInvoice();
    // The cap is the smaller of the two amounts: min(100, 80) = 80, which must reach the record
    // and both requests.
    editor->SetInvoice(air, 2, true, 2);
    Type(editor->m_vecEdit, "amountTax", QStringLiteral("80"));
    server.clearRequests();
    ASSERT_TRUE(Save(air, {2, 12, 2, 1}));
    EXPECT_EQ(air.trueAmount, QStringLiteral("80"));
    EXPECT_EQ(server.requestsFor("/agent/bill/invoice/otherInvoiceReimb").at(0).text("trueAmount"), "80");
    EXPECT_EQ(server.requestsFor("/agent/bill/invoice/updateReimb").at(0).text("trueAmount"), "80");
}

TEST_F(CorrectedInvoiceSaving, AMissingRequiredFieldSendsNothing)
{
    InvoiceInfo air = AirInvoice();
    editor->SetInvoice(air, 2, true, 1);
    // Blanks alone count as an unfilled required field.
    Type(editor->m_vecEdit, "passengerName", QStringLiteral("  "));
    EXPECT_FALSE(Save(air, {1, 0, 2, 1}));

    InvoiceInfo vat = VatInvoice();
    vat.val[2].strValue.clear();  // the date picker shows empty
    editor->SetInvoice(vat, 2, true, 1);
    EXPECT_FALSE(Save(vat, {1, 0, 2, 1}));
    // Nothing was cleared since SetUp, so this covers both refused saves and the SetInvoice calls
    // before them.
    EXPECT_EQ(server.requestCount(), 0u);
    // Fatal because the next lines index the first and second box; each refused save must show
    // exactly one.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("带 * 为必填项, 请确保必填项填写完整! "));
    EXPECT_EQ(boxes.requests()[1].flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
}

TEST_F(CorrectedInvoiceSaving, ABlockchainInvoiceAlreadyVerifiedIsNotVerifiedAgain)
{
    struct Case {
        int state;
        int autoVerCode;
        const char* isver;
    };
    // isver is "0" when the state is 2, or when the autoVer check has code 1 even though the state
    // is 1. With state 1 and code 2 neither holds, so "1" asks for verification. The request
    // itself goes out in all three cases.
    for (const Case& c : {Case{2, 0, "0"}, Case{1, 1, "0"}, Case{1, 2, "1"}}) {
        InvoiceInfo chain;
        chain.invId = 5;
        chain.invoiceTypeCode = invoicekind::kBlockchain;
        chain.examineStateCode = c.state;
        chain.linkInfo = {CheckInfo{c.autoVerCode, QStringLiteral("自动查验"), QStringLiteral("autoVer"), QString()}};
        chain.val = {ValueField("invoiceCode", "发票代码", "C1"), ValueField("salesTaxNo", "销方税号", "91X"),
                     ValueField("amountTax", "价税合计", "50")};
        editor->SetInvoice(chain, 2, false, 1);
        server.clearRequests();
        ASSERT_TRUE(Save(chain, {1, 0, 2, 0}));
        const auto sent = server.requestsFor("/agent/bill/invoice/verBlockchainInvoicePur");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text("isver"), c.isver);
        EXPECT_EQ(sent[0].text("invoiceCode"), "C1");
        EXPECT_EQ(sent[0].text("salesTaxNo"), "91X");
        EXPECT_EQ(sent[0].text("amountTax"), "50");
    }
}

TEST_F(CorrectedInvoiceSaving, AFailedCallKeepsTheDialogWithItsMessage)
{
    InvoiceInfo vat = VatInvoice();
    editor->SetInvoice(vat, 2, true, 2);
    Type(editor->m_vecEdit, "invoiceCode", QStringLiteral("999"));
    // Replaces SetUp's success for this one path; updateReimb still succeeds, so the false result
    // shows that a later success does not hide an earlier failure.
    server.setAnswer("/agent/bill/invoice/verInvoiceReimb", ScriptedAnswer::Json(R"({"code":3,"msg":"发票代码错误"})"));
    EXPECT_FALSE(Save(vat, {2, 12, 2, 1}));
    // Both parts were sent; the first failure is what the user reads; the record keeps the typing.
    EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/agent/bill/invoice/verInvoiceReimb",
                                                     "/agent/bill/invoice/updateReimb"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("发票代码错误"));
    EXPECT_EQ(vat.invoiceTexts[InvoiceText::invoiceCode], QStringLiteral("999"));
    // The user must be able to correct the entry and save again after a failure.
    EXPECT_TRUE(editor->isEnabled());

    // A failed subsidy update, which carries no message, still says something.
    server.setAnswer("/agent/bill/invoice/updateSubsidy", ScriptedAnswer::Json(R"({"code":-1})"));
    InvoiceInfo air = AirInvoice();
    air.costType = QStringLiteral("异地交通费");
    editor->SetInvoice(air, 1, true, 2);
    EXPECT_FALSE(Save(air, {2, 12, 1, 1}));
    // The count includes the box of the first save, so this failure added exactly one.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_FALSE(boxes.texts()[1].isEmpty());
}
