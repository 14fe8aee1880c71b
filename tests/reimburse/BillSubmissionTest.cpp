// The submit/edit command of the bill form view in "我的报销单" against a stand-in with written
// answers: the refusals in their order, what a general and a travel bill send, the take-back and
// the navigator's reload after both.

#include "ExpenseWorkAreaFixture.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/TravelBillInfoJson.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "uikit/CGdipButton.h"
#include "uikit/SlowReadSign.h"
#include "support/PointerShown.h"
#include "support/ServiceOutage.h"
#include "support/ClosedPort.h"
#include "support/Waits.h"
#include "webservice/TransferLimits.h"

#include <QTimer>

using namespace reimbtest;

namespace {

// One invoice as getReim answers it.
std::string InvoiceJson(int invId, int examineState, int reimbursementState = 1, const std::string& costType = "办公费",
                        const std::string& val = R"({"invoiceNumber":"N1"})", int type = invoicekind::kVatElectronicOrdinary)
{
    return "{\"invId\":" + std::to_string(invId) + ",\"invoiceType\":{\"value\":" + std::to_string(type) +
           ",\"description\":\"增值税普通发票\"},\"examineState\":{\"val\":" + std::to_string(examineState) +
           ",\"description\":\"\"},\"reimbursementState\":{\"val\":" + std::to_string(reimbursementState) +
           ",\"description\":\"\"},\"costType\":\"" + costType + "\",\"trueAmount\":\"10.50\",\"cause\":\"拜访客户\",\"val\":" +
           val + "}";
}

std::string Invoices(const std::vector<std::string>& invoices)
{
    std::string list;
    for (const std::string& invoice : invoices) list += (list.empty() ? "" : ",") + invoice;
    return R"({"code":0,"msg":"成功","data":[)" + list + "]}";
}

// A bill as getBill answers it, with its type.
std::string TypedBill(int bid, const std::string& name, int state, int type)
{
    return BillJson(bid, name, state, 13, type);
}

class BillSubmissionTest : public ExpenseWorkAreaTest
{
protected:
    void SetUp() override
    {
        ExpenseWorkAreaTest::SetUp();
        m_savedTypes = theConfig.m_vecInvType;
        // The VAT invoice requires its number and, as a list, its goods; the check code is optional.
        InvTypeInfo vat;
        vat.InvoiceTypeName = QStringLiteral("增值税普通发票");
        vat.InvoiceTypeIndex = invoicekind::kVatElectronicOrdinary;
        auto field = [](const char* key, int sort) {
            InvFieldInfo info;
            info.CloudName = QString::fromUtf8(key);
            info.FieldName = QString::fromUtf8(key);
            info.nImperSort = sort;
            return info;
        };
        vat.vecField = {field("invoiceNumber", 1), field("checkCode", 0), field("goods", 2)};
        InvFieldDetail name;
        name.CloudName = QStringLiteral("name");
        name.FieldName = QStringLiteral("名称");
        vat.vecField.back().vecDetail = {name};
        theConfig.m_vecInvType = {vat};
        SetFeeTypes({"办公费", "差旅费"});
        theCurrentUser.userRole = QStringLiteral("财务权限");
        server.setAnswer("/agent/bill/submitBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        server.setAnswer("/agent/bill/rollbackReimb", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        server.setAnswer("/agent/bill/invoice/updateReimb", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        setBills("2024-6", "[" + TypedBill(31, "general", 1, 2) + "," + TypedBill(34, "travel", 1, 1) + "," +
                               TypedBill(33, "waiting", 2, 2) + "]");
    }
    void TearDown() override
    {
        theConfig.m_vecInvType = m_savedTypes;
        ExpenseWorkAreaTest::TearDown();
    }

    // Shows the bill of June with that name, its invoices as getReim answers them.
    CViewExpenseShowTable* show(const QString& name, const std::string& invoices)
    {
        server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(invoices));
        if (!area) open();
        QTreeWidgetItem* june = month("2024-6");
        for (int i = 0; june && i < june->childCount(); ++i) {
            if (june->child(i)->text(0) == name) Click(nav()->m_treeBill, june->child(i));
        }
        waitForFormFigures();
        return area->FormView();
    }
    // Runs the command and lets the navigator's posted reload finish.
    void submit(CViewExpenseShowTable* form)
    {
        form->OnBnClickedSubmit();
        settle();
    }
    void settle()
    {
        QCoreApplication::sendPostedEvents();  // the reload the command posted starts
        waitForMonthLoads();
    }

private:
    std::vector<InvTypeInfo> m_savedTypes;
};

TEST_F(BillSubmissionTest, OffLineTheCommandSaysSoAndSendsNothing)
{
    CViewExpenseShowTable* form = show("general", Invoices({InvoiceJson(5, 2)}));
    const size_t before = server.requestCount();
    network.setOnline(false);
    form->OnBnClickedSubmit();
    EXPECT_EQ(boxes.texts(), QStringList{"网络异常,请检查当前网络！"});
    // The list's own reads may still arrive from before; the command itself sent nothing.
    const std::vector<standin::RecordedRequest> sent = server.requests();
    for (size_t i = before; i < sent.size(); ++i) {
        for (const char* command : {"/agent/bill/submitBill", "/agent/bill/invoice/updateReimb",
                                    "/agent/bill/invoice/updateSubsidy", "/agent/bill/rollbackReimb"})
            EXPECT_NE(sent[i].path, command);
    }
}

TEST_F(BillSubmissionTest, TheChecksRefuseInTheirOrderAndSendNothing)
{
    const std::string emptyNumber = R"({"invoiceNumber":""})";
    struct Case
    {
        const char* what;
        std::vector<std::string> invoices;
        const char* message;  // empty: submitted
        unsigned icon;
    };
    const Case cases[] = {
        {"no invoice", {}, "请选择报销单或为报销单添加发票！", platform::MsgIconError},
        {"being checked before a rejected one", {InvoiceJson(5, 2), InvoiceJson(6, 4), InvoiceJson(7, 2, 3)},
         "存在“审核失败”、“审核中”状态的发票！", platform::MsgIconError},
        {"a rejected one before one being checked", {InvoiceJson(5, 2, 3), InvoiceJson(6, 1)},
         "存在“被驳回”状态的发票！", platform::MsgIconError},
        {"never checked", {InvoiceJson(5, 0)}, "存在“审核失败”、“审核中”状态的发票！", platform::MsgIconError},
        {"an empty required field", {InvoiceJson(5, 2), InvoiceJson(6, 3, 1, "办公费", emptyNumber)},
         "报销单发票中存在发票必填项缺失！", platform::MsgIconWarning},
        {"an absent required list and an unknown type pass",
         {InvoiceJson(5, 2), InvoiceJson(6, 5, 1, "办公费", "{}", 77)}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViewExpenseShowTable* form = show("general", Invoices(c.invoices));
        const int shown = boxes.count();
        const size_t submitted = requests("/agent/bill/submitBill");
        form->OnBnClickedSubmit();
        if (*c.message) {
            ASSERT_EQ(boxes.count(), shown + 1);
            EXPECT_EQ(boxes.texts().back(), QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, c.icon);
            EXPECT_EQ(requests("/agent/bill/submitBill"), submitted);
        } else {
            EXPECT_EQ(boxes.count(), shown) << boxes.texts().join("|").toStdString();
            EXPECT_EQ(requests("/agent/bill/submitBill"), submitted + 1);
        }
        settle();
    }
    EXPECT_EQ(requests("/agent/bill/invoice/updateReimb"), 2u);  // only the bill that went
}

TEST_F(BillSubmissionTest, ThePayeeCheckFollowsTheSettingsForADraftAndTheBillsOwnSwitchOtherwise)
{
    const QString refusal = QStringLiteral("您个人账户信息尚未完善，\r\n请到 \"个人信息\" 中心完善报销账户信息!");
    CViewExpenseShowTable* form = show("general", Invoices({InvoiceJson(5, 2)}));
    // The signed-in user's own bill.
    theCurrentUser.uid = form->Bill().uid;
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    form->OnBnClickedSubmit();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().back(), refusal);
    EXPECT_EQ(requests("/agent/bill/submitBill"), 0u);

    // The user's own account data fill what the bill lacks.
    theCurrentUser.openingBank = QStringLiteral("工商银行");
    theCurrentUser.accountNo = QStringLiteral("6222");
    theCurrentUser.payee = QStringLiteral("赵磊");
    form->OnBnClickedSubmit();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(requests("/agent/bill/submitBill"), 1u);
    settle();

    // A bill in any other state (here one the form offers to submit by Ctrl+Enter) follows its own
    // switch, whatever the settings say.
    theCurrentUser.payee.clear();
    ReimbBillInfo odd = form->Bill();
    odd.reimbursementStateCode = 0;
    odd.payeeSwitch = true;
    odd.payee.clear();
    form->SetBill(odd, form->Bill().invoices, true);
    waitForFormFigures();
    theConfig.m_InvoiceSetups.payeeSwitch = 0;
    form->OnBnClickedSubmit();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts().back(), refusal);
    odd.payeeSwitch = false;
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    form->SetBill(odd, form->Bill().invoices, true);
    waitForFormFigures();
    form->OnBnClickedSubmit();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(requests("/agent/bill/submitBill"), 2u);
    settle();

    // Someone else's draft is never paid to the signed-in user: without its own account data it
    // is refused, whatever his.
    theCurrentUser.uid = form->Bill().uid + 1;
    theCurrentUser.payee = QStringLiteral("赵磊");
    ReimbBillInfo others = form->Bill();
    others.reimbursementStateCode = 1;
    others.openingBank.clear();
    others.accountNo.clear();
    others.payee.clear();
    form->SetBill(others, form->Bill().invoices, true);
    waitForFormFigures();
    form->OnBnClickedSubmit();
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.texts().back(),
              QStringLiteral("报销人的收款账户信息尚未填写，\r\n请在报销单备注中填写开户银行、账号和收款人!"));
    EXPECT_EQ(requests("/agent/bill/submitBill"), 2u);
}

TEST_F(BillSubmissionTest, AGeneralBillSavesItsUnapprovedInvoicesThenSendsItsFeeSummary)
{
    CViewExpenseShowTable* form =
        show("general", Invoices({InvoiceJson(5, 2), InvoiceJson(6, 3, 4, "差旅费"), InvoiceJson(7, 5, 1, "差旅费")}));
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
    server.clearRequests();
    submit(form);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join("|").toStdString();

    // updateReimb for 5 and 7 (6 is approved), in order, then submitBill.
    std::vector<std::string> order;
    for (const auto& request : server.requests()) {
        if (request.path.find("updateReimb") != std::string::npos) order.push_back(request.text("reimbId").value_or(""));
        if (request.path.find("submitBill") != std::string::npos) order.push_back("submit");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"5", "7", "submit"}));
    EXPECT_EQ(lastSent("/agent/bill/invoice/updateReimb", "trueAmount"), "10.50");
    EXPECT_EQ(lastSent("/agent/bill/invoice/updateReimb", "cause"), "拜访客户");
    EXPECT_EQ(lastSent("/agent/bill/invoice/updateReimb", "costtype"), "差旅费");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "bid"), "31");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "invSum"), "3");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "billInfo"), R"({"办公费":"10.50,1","差旅费":"21.00,2","合计":"31.50,3"})");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "totalAcount"), "31.50");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "totalAcountCn"),
              CPageBillinputReimMain::AmountToChMoney(31.5).toStdString());
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "subsidy"), "");
    // The navigator reads the month's states and then the month again, the bill selected.
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "13");
    EXPECT_GE(requests("/agent/bill/getBill"), 1u);
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("general"));
    EXPECT_TRUE(nav()->m_bLoadQueryList);

    // A refusal is told, naming the bill, the step and that it was not submitted, and nothing is
    // reloaded.
    server.setAnswer("/agent/bill/submitBill", standin::ScriptedAnswer::Json(R"({"code":1010,"msg":"报销单已提交"})"));
    const size_t months = requests("/agent/bill/getBillTimeNode");
    submit(form);
    EXPECT_EQ(boxes.texts(), QStringList{"报销单“general”未能送交审核，报销单未提交：\n报销单已提交"});
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), months);
}

// A save the service refuses stops the submission: the bill is not sent, and the box names the
// invoice and gives the service's reason (or the text for a request that never got through).
TEST_F(BillSubmissionTest, AFailedSaveOfAnInvoicesFiguresStopsTheSubmissionAndSaysWhichAndWhy)
{
    // The invoices as the service lists them, with their numbers on their faces and in the records.
    const auto numbered = [](std::string invoice, const std::string& number) {
        return invoice.insert(1, "\"invoiceNumber\":\"" + number + "\",");
    };
    CViewExpenseShowTable* form = show(
        "general", Invoices({numbered(InvoiceJson(5, 2), "N1"),
                             numbered(InvoiceJson(7, 5, 1, "差旅费", R"({"invoiceNumber":"N7"})"), "N7")}));
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
    server.clearRequests();
    server.queueAnswer("/agent/bill/invoice/updateReimb", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    server.queueAnswer("/agent/bill/invoice/updateReimb",
                       standin::ScriptedAnswer::Json(R"({"code":1021,"msg":"报销金额不能大于发票金额"})"));
    submit(form);
    EXPECT_EQ(requests("/agent/bill/invoice/updateReimb"), 2u);
    EXPECT_EQ(requests("/agent/bill/submitBill"), 0u);
    ASSERT_EQ(boxes.count(), 1);
    const QString text = boxes.texts().front();
    EXPECT_TRUE(text.contains(QStringLiteral("N7"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("N1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("报销金额不能大于发票金额"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("未提交"))) << text.toStdString();
    EXPECT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));

    // The first save refused without a message: the same stop, the reason in the program's words.
    server.clearRequests();
    server.queueAnswer("/agent/bill/invoice/updateReimb", standin::ScriptedAnswer::Json(R"({"code":-1,"msg":""})"));
    submit(form);
    EXPECT_EQ(requests("/agent/bill/invoice/updateReimb"), 1u);
    EXPECT_EQ(requests("/agent/bill/submitBill"), 0u);
    ASSERT_EQ(boxes.count(), 2);
    const QStringList lines = boxes.texts().back().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << boxes.texts().back().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("N1"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], AnswerFailureText(-1, QString()));
    EXPECT_FALSE(lines[1].isEmpty());
}

TEST_F(BillSubmissionTest, ATravelBillTakesAtMost64TripInvoicesAndSendsTheFormsFigures)
{
    std::vector<std::string> trips;
    for (int i = 0; i < 65; ++i) trips.push_back(InvoiceJson(100 + i, 2, 1, "异地交通费"));
    CViewExpenseShowTable* form = show("travel", Invoices(trips));
    form->OnBnClickedSubmit();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("当前异地交通费用类型发票共65张，已超过最大64张限制。请控制到限制内！"));
    EXPECT_EQ(requests("/agent/bill/submitBill"), 0u);

    trips.pop_back();
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(Invoices(trips)));
    const ReimbBillInfo expected = form->MainPage()->GetBill();
    submit(form);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(requests("/agent/bill/invoice/updateReimb"), 0u);
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "bid"), "34");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "invSum"), std::to_string(expected.invoices.size()));
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "billInfo"), BuildTravelBillInfoJson(expected.billInfo).toStdString());
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "totalAcount"), expected.totalAcount.toStdString());
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "subsidy"), expected.subsidy.toStdString());

    // A refused travel bill is still read again.
    server.setAnswer("/agent/bill/submitBill", standin::ScriptedAnswer::Json(R"({"code":1010,"msg":"报销单已提交"})"));
    const size_t months = requests("/agent/bill/getBillTimeNode");
    submit(form);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("报销单“travel”未能送交审核，报销单未提交：\n报销单已提交"));
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), months + 1);
}

TEST_F(BillSubmissionTest, AWithdrawnBillComesBackWithTheSubmitCaption)
{
    CViewExpenseShowTable* form = show("waiting", Invoices({InvoiceJson(5, 2)}));
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("编辑"));

    server.setAnswer("/agent/bill/rollbackReimb", standin::ScriptedAnswer::Json(R"({"code":1010,"msg":"只有待审核的报销单可以撤回"})"));
    const size_t months = requests("/agent/bill/getBillTimeNode");
    submit(form);
    EXPECT_EQ(boxes.texts(), QStringList{"报销单“waiting”未能撤回编辑：只有待审核的报销单可以撤回"});
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), months);

    server.setAnswer("/agent/bill/rollbackReimb", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    setBills("2024-6", "[" + TypedBill(31, "general", 1, 2) + "," + TypedBill(34, "travel", 1, 1) + "," +
                           TypedBill(33, "waiting", 1, 2) + "]");
    const size_t companies = requests("/agent/bill/getCompany");
    submit(form);
    EXPECT_EQ(lastSent("/agent/bill/rollbackReimb", "bid"), "33");
    EXPECT_EQ(requests("/agent/bill/getCompany"), companies + 1);
    EXPECT_EQ(nav()->m_treeCompany->currentItem()->text(0), QStringLiteral("C公司"));
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), months + 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->SubmitButton()->text() == QStringLiteral("提交"); }));
    EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QStringLiteral("waiting"));
    EXPECT_EQ(requests("/agent/bill/submitBill"), 0u);
}

TEST_F(BillSubmissionTest, TheWindowKeepsPaintingWhileTheServiceTakesItsTime)
{
    CViewExpenseShowTable* form = show("general", Invoices({InvoiceJson(5, 2)}));
    standin::ScriptedAnswer slow = standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})");
    slow.delay = std::chrono::milliseconds(3000);
    server.setAnswer("/agent/bill/submitBill", slow);
    int ticks = 0;
    bool disabledMeanwhile = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        disabledMeanwhile = disabledMeanwhile && !form->SubmitButton()->isEnabled();
        // A second Ctrl+Enter meanwhile starts nothing.
        form->OnBnClickedSubmit();
    });
    timer.start(100);
    form->OnBnClickedSubmit();
    timer.stop();
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(form->SubmitButton()->isEnabled());
    EXPECT_EQ(requests("/agent/bill/submitBill"), 1u);
}

TEST(TravelBillInfoJsonTest, MembersInOrderWithSixDecimalRealsBareAmountsAndEscapedTexts)
{
    BillInfo empty;
    EXPECT_EQ(BuildTravelBillInfoJson(empty),
              QStringLiteral(R"({"allopatry":[],"subsidy":{"days":0.000000,"amount":0.000000,"invCount":0,"invAmount":0.000000},)"
                             R"("fee":[],"allopatryCount":0,"allopatryAmount":0.00,"subsidyCount":0,"subsidyAmount":0.00,)"
                             R"("feeCount":0,"feeAmount":0.00})"));

    BillInfo info;
    TravelAllopatry trip;
    trip.invId = 7;
    trip.leaveDate = QStringLiteral("2024-6-1");
    trip.from = QStringLiteral("杭州\"东\"站");
    trip.arriveDate = QStringLiteral("2024-6-2");
    trip.to = QStringLiteral("北京");
    trip.vehicle = QStringLiteral("火车");
    trip.invCount = 1;
    trip.amount = QStringLiteral("553.50");
    info.allopatry = {trip};
    info.subsidyDays = 2;
    info.subsidyMoney = 100.5f;
    info.subsidyInvCount = 1;
    info.subsidyInvAmount = 50;
    TravelFee fee;
    fee.invIds = QStringLiteral("8,9");
    fee.feeType = QStringLiteral("住宿费");
    fee.invCount = 2;
    fee.amount = QStringLiteral("300");
    info.fee = {fee};
    info.allopatryCount = 1;
    info.allopatryAmount = QStringLiteral("553.50");
    info.subsidyCount = 1;
    info.subsidyAmount = QStringLiteral("12元");
    info.feeCount = 2;
    info.feeAmount = QString();
    EXPECT_EQ(BuildTravelBillInfoJson(info),
              QStringLiteral(R"({"allopatry":[{"invId":7,"leaveDate":"2024-6-1","from":"杭州\"东\"站","arriveDate":"2024-6-2",)"
                             R"("to":"北京","vehicle":"火车","invCount":1,"amount":553.50}],)"
                             R"("subsidy":{"days":2.000000,"amount":100.500000,"invCount":1,"invAmount":50.000000},)"
                             R"("fee":[{"invIds":"8,9","feeType":"住宿费","invCount":2,"amount":300}],)"
                             R"("allopatryCount":1,"allopatryAmount":553.50,"subsidyCount":1,"subsidyAmount":12.00,)"
                             R"("feeCount":2,"feeAmount":0.00})"));
}

}  // namespace

// A 提交 the service does not answer: while it waits, the form shows its busy sign (the window keeps
// running its timers meanwhile) and takes no second 提交; then the box says no answer came in time,
// for either kind of bill, and the sign goes.
TEST_F(BillSubmissionTest, AHungSubmissionShowsTheBusySignWhileItWaitsThenSaysNoAnswerCameInTime)
{
    using namespace std::chrono_literals;
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    const webservice::TransferLimits shortPosts = testsupport::WithShortPosts(limits);
    const struct {
        const char* bill;
        const char* feeType;
    } cases[] = {{"general", "办公费"}, {"travel", "异地交通费"}};
    for (const auto& c : cases) {
        CViewExpenseShowTable* form = show(QString::fromUtf8(c.bill), Invoices({InvoiceJson(5, 2, 1, c.feeType)}));
        ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交")) << c.bill;
        bool busyShown = false;
        bool busyCursor = false;
        size_t submissionsWhileBusy = 0;
        const QMetaObject::Connection watch =
            QObject::connect(&form->BusySign(), &SlowReadSign::changed, form, [&](bool shown) {
                if (!shown) return;
                busyShown = true;
                busyCursor = testsupport::PointerShownOver(*form) == Qt::BusyCursor;
                form->OnBnClickedSubmit();  // Ctrl+Enter again while it waits
                submissionsWhileBusy = requests("/agent/bill/submitBill");
            });
        webservice::SetTransferLimits(shortPosts);
        server.setAnswer("/agent/bill/submitBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(10s));
        const size_t before = requests("/agent/bill/submitBill");
        const int boxesBefore = boxes.count();
        submit(form);
        webservice::SetTransferLimits(limits);
        server.setAnswer("/agent/bill/submitBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        QObject::disconnect(watch);
        EXPECT_TRUE(busyShown) << c.bill;
        EXPECT_TRUE(busyCursor) << c.bill;
        EXPECT_EQ(submissionsWhileBusy, before + 1) << c.bill;
        EXPECT_EQ(requests("/agent/bill/submitBill"), before + 1) << c.bill;
        EXPECT_FALSE(form->BusySign().IsShown()) << c.bill;
        EXPECT_NE(testsupport::PointerShownOver(*form), Qt::BusyCursor) << c.bill;
        ASSERT_EQ(boxes.count(), boxesBefore + 1) << boxes.texts().join("|").toStdString();
        EXPECT_EQ(boxes.texts().back(), UnknownChangeText(QStringLiteral("报销单“%1”").arg(c.bill), QStringLiteral("送交审核")))
            << c.bill;
        // The bill read again by itself before the next case chooses another.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !nav()->FollowsBillChange(form->Bill().bid); })) << c.bill;
        settle();
    }
}

// 提交 of a general and of a travel bill and 编辑 of a waiting one against a service that takes the
// change but hangs before it answers: the words say that whether the step was taken could not be
// confirmed, naming the bill and the step, never that the bill was not submitted; 提交/编辑 takes
// nothing meanwhile. The page then reads the bill again by itself, at once and, while the service
// still gives no answer to that read either, once it answers, and shows the bill as the service
// holds it: without a click.
TEST_F(BillSubmissionTest, AChangeWhoseAnswerNeverCameIsToldAsUnknownAndThePageThenShowsTheServicesState)
{
    using namespace std::chrono_literals;
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    const webservice::TransferLimits shortPosts = testsupport::WithShortPosts(limits);
    const struct {
        const char* bill;
        const char* feeType;
        const char* path;
        const char* step;
        int stateBefore;
        int stateAfter;
        const char* captionAfter;
    } cases[] = {
        {"general", "办公费", "/agent/bill/submitBill", "送交审核", 1, 2, "编辑"},
        {"travel", "异地交通费", "/agent/bill/submitBill", "送交审核", 1, 2, "编辑"},
        {"waiting", "办公费", "/agent/bill/rollbackReimb", "撤回编辑", 2, 1, "提交"},
    };
    const auto june = [](int general, int travel, int waiting) {
        return "[" + TypedBill(31, "general", general, 2) + "," + TypedBill(34, "travel", travel, 1) + "," +
               TypedBill(33, "waiting", waiting, 2) + "]";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bill);
        setBills("2024-6", june(1, 1, 2));
        const std::string invoices = Invoices({InvoiceJson(5, 2, 1, c.feeType)});
        CViewExpenseShowTable* form = show(QString::fromUtf8(c.bill), invoices);
        ASSERT_EQ(form->Bill().reimbursementStateCode, c.stateBefore);
        nav()->ChangeFollowUp().SetPauses(100, 400);

        // The service takes the change at once, as the bills it reads from now on say; its answer
        // comes too late. The read the command makes first is answered; the page's first read
        // after the change gets no answer either, the next ones do.
        webservice::SetTransferLimits(shortPosts);
        server.setAnswer(c.path, standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(10s));
        server.queueAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(invoices));
        server.queueAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(invoices).after(10s));
        const std::string bill = c.bill;
        setBills("2024-6", june(bill == "general" ? c.stateAfter : 1, bill == "travel" ? c.stateAfter : 1,
                               bill == "waiting" ? c.stateAfter : 2));
        const size_t reads = requests("/agent/bill/invoice/getReim");
        const int before = boxes.count();
        form->OnBnClickedSubmit();
        webservice::SetTransferLimits(limits);

        ASSERT_EQ(boxes.count(), before + 1) << boxes.texts().join("|").toStdString();
        const QString words = boxes.texts().back();
        EXPECT_EQ(words, UnknownChangeText(QStringLiteral("报销单“%1”").arg(c.bill), QString::fromUtf8(c.step)));
        EXPECT_TRUE(words.contains(QStringLiteral("报销单“%1”是否已%2未能确认").arg(c.bill, QString::fromUtf8(c.step))));
        EXPECT_FALSE(words.contains(QStringLiteral("未提交")));
        EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, static_cast<unsigned>(platform::MsgIconError));
        // Until the service answers, the state shown may be old: the change is not offered again.
        if (nav()->FollowsBillChange(form->Bill().bid)) {
            EXPECT_FALSE(form->SubmitButton()->isEnabled());
            form->OnBnClickedSubmit();
            EXPECT_EQ(requests(c.path), 1u);
        }

        // No click: the page reads the bill again once the service answers, and shows its state.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return form->Bill().reimbursementStateCode == c.stateAfter &&
                   form->SubmitButton()->text() == QString::fromUtf8(c.captionAfter);
        })) << form->SubmitButton()->text().toStdString();
        EXPECT_GE(requests("/agent/bill/invoice/getReim"), reads + 3) << "the command's read, the unanswered one, the next";
        settle();
        EXPECT_TRUE(form->SubmitButton()->isEnabled());
        EXPECT_EQ(nav()->m_treeBill->currentItem()->text(0), QString::fromUtf8(c.bill));
        EXPECT_EQ(Images(nav()->m_treeBill->currentItem()).first, c.stateAfter);
        EXPECT_EQ(requests(c.path), 1u);
        server.clearAnswers(c.path);
        server.setAnswer(c.path, standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        server.clearAnswers("/agent/bill/invoice/getReim");
        server.clearRequests();
    }
}

// A travel bill's 提交 against a stopped service: the box names the bill, the step that failed and
// that the bill was not submitted, in the words of a refused connection; the bill stays in its
// month and keeps its 提交.
TEST_F(BillSubmissionTest, ATravelBillsFailedSubmissionNamesTheStepAndKeepsTheBillInItsMonth)
{
    CViewExpenseShowTable* form = show("travel", Invoices({InvoiceJson(5, 2, 1, "异地交通费")}));
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
    // Stopped: the bill's invoices are read first, and that step fails.
    const int port = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(port, 0);
    qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    submit(form);
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("报销单“travel”的发票未能重新读取，报销单未提交：\n连接失败:请检查您的网络连接！"));
    EXPECT_TRUE(ChildTexts(month("2024-6")).contains(QStringLiteral("travel")));
    EXPECT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
}
