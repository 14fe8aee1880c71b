// The demo service behind the invoice, bill, purchase, management and scan paths: access and bad
// input, the check of uploads, the bill workflow, deletion by SMS code, paging, attachments, the
// update offer and the companies' check rules.
#include "DemoServiceFixture.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/UpdateOffer.h"
#include "shell/AccountInputRules.h"
#include "standin/model/BillFigures.h"
#include "standin/model/BillingJson.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/DemoBilling.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/Invoices.h"
#include "standin/model/ModelSnapshot.h"
#include "support/PdfPrintout.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using standin::StandinServer;
using standintest::Code;
using standintest::DemoClient;
using standintest::Fields;
using namespace standintest;
using DemoServiceTest = DemoServiceFixture;
// Two clients that never signed in stand for the two ways to lack a token: one sends none, the
// other sends a made-up one. Both must get the same code, -90017, so the answer does not tell a
// missing token from an unknown one. Nine paths are sampled, and one upload.
TEST_F(DemoServiceTest, EveryPathButSignInNeedsAKnownToken)
{
    DemoClient anonymous(server);
    DemoClient stranger(server);
    stranger.setToken("not-a-token");
    // The paths share one pair of fields although not each of them needs both. As the exact token
    // code is expected, a path that judged its fields before the token would answer with some
    // other code and fail here.
    for (const char* path : {"/agent/invoice/getInvoices", "/agent/bill/getBill", "/agent/bill/createdBill",
                             "/agent/bill/invoice/getReim", "/invoicepur/getPur", "/agent/invoice/getCompany",
                             "/invoices/deleteInvoices", "/agent/invoiceScan/getInvoiceScan", "/agent/bill/hasWait"}) {
        EXPECT_EQ(Code(anonymous.call(path, {{"bid", "3001"}, {"orgId", "101"}})), -90017) << path;
        EXPECT_EQ(Code(stranger.call(path, {{"bid", "3001"}, {"orgId", "101"}})), -90017) << path;
    }
    // An upload carries a file beside its fields and goes through another client method, so the
    // token rule is checked for it separately.
    EXPECT_EQ(Code(anonymous.upload("/invoicepur/inputInvoicePur", "a.jpg", "x", {{"uid", "1001"}})), -90017);
}

// A table of path and fields runs through one loop. The client is signed in, so a missing token
// cannot be the reason for a refusal. After the refused calls one plain call must still succeed,
// which shows the service kept working.
TEST_F(DemoServiceTest, BadInputGetsACodeAndAMessageNeverACrash)
{
    DemoClient admin = signedIn(kAdmin);
    // A vector of pairs rather than a map, because paths such as getReim and createdBill come up
    // twice with different faults: an unknown id and a non-numeric one, an empty name and month
    // 13. A map would keep one case of each.
    const std::vector<std::pair<std::string, Fields>> cases{
        {"/agent/bill/invoice/getReim", {{"bid", "999999"}}},
        {"/agent/bill/invoice/getReim", {{"bid", "abc"}}},
        {"/agent/invoice/getInvoices", {{"orgId", "-5"}, {"page", "x"}}},
        {"/invoicepur/getInvoicePurById", {{"ids", "1,,x"}}},
        {"/agent/bill/createdBill", {{"uid", "1001"}, {"billName", ""}, {"orgId", "101"}, {"year", "2026"}, {"month", "1"}}},
        {"/agent/bill/createdBill", {{"uid", "1001"}, {"billName", "x"}, {"orgId", "101"}, {"year", "2026"}, {"month", "13"}}},
        {"/agent/bill/submitBill", {{"bid", "0"}}},
        {"/agent/bill/invoice/changeAngle", {{"invId", "20001"}, {"angle", "45"}}},
        {"/agent/bill/invoice/updAnnex", {{"invId", "20001"}, {"annexid", "1,2,3,4,5,6,7,8,9"}}},
        {"/agent/bill/invoice/updateSubsidy", {{"bid", "3001"}, {"invId", "424242"}}},
        {"/agent/bill/invoice/verInvoiceReimb", {{"invId", "0"}, {"billingDate", "2026-02-30"}, {"invoiceType", "4"}, {"bid", "3001"}}},
        {"/agent/bill/invoice/otherInvoiceReimb", {{"bid", "3001"}, {"invoiceType", "4"}, {"val", "[not json"}}},
        {"/invoices/deleteInvoices", {{"uid", "1001"}, {"invIds", "20001"}, {"mobileCode", "012345"}, {"session", "forged"}}},
        {"/invoices/delInvByTimenode", {{"uid", "1001"}, {"year", "20x6"}}},
        {"/agent/invoiceScan/deleteScan", {{"invIds", ""}, {"bid", "3001"}}},
        {"/invoicepur/putIn", {{"invIds", "20001"}, {"orgId", "424242"}}},
    };
    for (const auto& [path, fields] : cases) {
        const QJsonObject answer = admin.call(path, fields);
        EXPECT_NE(Code(answer), 0) << path;
        // As its message says, -999 means the answer held no code. It is not zero either, so
        // without this line a broken or missing answer would pass for a proper refusal in the
        // check above.
        EXPECT_NE(Code(answer), -999) << path << ": no coded answer";
        EXPECT_FALSE(answer.value("msg").toString().isEmpty()) << path;
    }
    EXPECT_EQ(Code(admin.call("/agent/bill/hasWait")), 0);
}

// The check of an upload moves on with the reads of the bill's list, not with time, so the test
// counts reads and needs no waiting. It then sends the same file again, ignores the warning this
// raises, and downloads both stored forms of the picture.
TEST_F(DemoServiceTest, UploadIsCheckingForAFewReadsThenGetsTheCheckOutcome)
{
    DemoClient staff = signedIn(kStaff);
    // The helper gives 0 when the staff user has no bill that is still being filled, hence the
    // assertion before the id is used.
    const int bid = openBillOfStaff();
    ASSERT_NE(bid, 0);
    const std::string picture = "demo-upload-picture-bytes";
    const Fields texts{{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", std::to_string(bid)},
                       {"origFileName", "票据.jpg"}, {"inputTime", "2026-03-05 14:07:09"}};
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "scan_Mi.jpg", picture, texts)), 0);
    // The newest record is taken to be the last one the model lists. This holds as long as nothing
    // else adds an invoice between the upload and this read, so keep the two lines together.
    const int invId = invoices().back().invId;

    std::vector<int> states;
    // One state is noted per read. Should the invoice be missing from the list, InvoiceById gives
    // an empty object and the state reads 0, which the comparison below then reports.
    for (int read = 0; read < 4; ++read) {
        const QJsonObject invoice = InvoiceById(DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}})), invId);
        states.push_back(invoice.value("examineState").toObject().value("val").toInt());
    }
    // The first two reads still find state 4, the check in progress; the third finds the outcome,
    // 2, and the fourth shows that it stays. Other tests here read a list three or four times on
    // the strength of this count.
    EXPECT_EQ(states, (std::vector<int>{4, 4, 2, 2}));

    // The same file again is a repeat entry: a suspected wrong invoice with the warning in its checks.
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "scan_Mi.jpg", picture, texts)), 0);
    // The repeated upload makes a record of its own with a new id; the first one is not replaced.
    const int second = invoices().back().invId;
    QJsonObject repeated;
    for (int read = 0; read < 3; ++read)
        repeated = InvoiceById(DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}})), second);
    EXPECT_EQ(repeated.value("examineState").toObject().value("val").toInt(), 5);
    // linkInfo is a text that itself holds JSON, so it has to be parsed a second time. Text that
    // does not parse gives an empty object, and the code below would then read 0 instead of 2.
    const QJsonObject checks = QJsonDocument::fromJson(repeated.value("linkInfo").toString().toUtf8()).object();
    EXPECT_EQ(checks.value("repeatEntry").toObject().value("code").toInt(), 2);

    // Ignoring the warning marks it with code 5 and clears the suspicion.
    const QJsonObject ignored = staff.call("/agent/bill/invoice/IgnoreWarning", {{"uid", std::to_string(staff.uid())}, {"invId", std::to_string(second)}});
    ASSERT_EQ(Code(ignored), 0);
    // This searches the raw text, so it depends on the compact form: no blanks, and code as the
    // first key inside repeatEntry. A change in how the service writes linkInfo breaks this line
    // even when the values are right.
    EXPECT_NE(ignored.value("data").toObject().value("linkInfo").toString().indexOf("\"repeatEntry\":{\"code\":5"), -1);

    // The stored picture is served back as uploaded; the original under its input-time name.
    const std::string imgPath = repeated.value("imgPath").toString().toStdString();
    EXPECT_EQ(staff.download(imgPath), picture);
    QString stamp = repeated.value("inputTime").toString();
    // The hyphen stands first in the brackets and so means itself, not a range. Dashes, blanks and
    // colons go: 2026-03-05 14:07:09 becomes 20260305140709.
    stamp.remove(QRegularExpression(QStringLiteral("[- :]")));
    QString original = repeated.value("imgPath").toString().replace(QStringLiteral("invoiceimg"), QStringLiteral("originalImgs"));
    // The original lies in the sister folder of the picture. Everything after the last slash is
    // replaced, the slash itself being kept by the + 1, so the name becomes the time stamp, an
    // underscore and the name the user's file had.
    original = original.left(original.lastIndexOf('/') + 1) + stamp + QStringLiteral("_票据.jpg");
    EXPECT_EQ(staff.download(original.toStdString()), picture);
}

// One bill is led through its states in order: created, submitted, passed, pass withdrawn,
// rejected, taken back, deleted. Refused steps are tried in between, at points where the state or
// the role is the one thing wrong, so the order of the calls matters.
TEST_F(DemoServiceTest, BillsMoveThroughTheirWorkflowAndRefuseWrongSteps)
{
    DemoClient staff = signedIn(kStaff);
    DemoClient finance = signedIn(kFinance);
    const QJsonObject created = staff.call("/agent/bill/createdBill",
        {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "三月费用"}, {"orgId", "101"},
         {"orgName", ""}, {"reimbursementType", "2"}, {"department", "财务部"}, {"subject", "s"}, {"business", "b"},
         {"year", "2026"}, {"month", "3"}});
    ASSERT_EQ(Code(created), 0);
    const std::string bid = std::to_string(created.value("data").toObject().value("bid").toInt());
    const Fields submit{{"bid", bid}, {"invSum", "2"}, {"billInfo", "{}"}, {"totalAcount", "0.00"}};
    const Fields decide{{"bid", bid}, {"operatorId", std::to_string(finance.uid())}, {"operator", "李娜"}, {"examineType", "0"}};

    // The very same fields from the same user succeed further down, once the bill has been
    // submitted, so this refusal can come from nothing but the bill's state.
    EXPECT_NE(Code(finance.call("/agent/bill/doPass", decide)), 0);  // not submitted yet
    EXPECT_EQ(Code(staff.call("/agent/bill/submitBill", submit)), 0);
    EXPECT_NE(Code(staff.call("/agent/bill/deleteBill", {{"bid", bid}})), 0);  // waiting for review
    // This is tried while the bill waits for review, when a pass is possible. The role is then
    // what stands in the way, and the exact code 403 is expected rather than just a refusal.
    EXPECT_EQ(Code(staff.call("/agent/bill/doPass", decide)), 403);           // an employee does not review
    EXPECT_EQ(Code(finance.call("/agent/bill/doPass", decide)), 0);
    // Withdrawing the pass puts the bill back in a state where it can be decided again, which the
    // rejection below needs.
    EXPECT_EQ(Code(finance.call("/agent/bill/deApprove", decide)), 0);
    Fields reject = decide;
    // Fields keeps its order, and the two new entries go in right after bid. The request then
    // reads bid, invoInfo, errorInfo, operatorId, operator, examineType.
    reject.insert(reject.begin() + 1, {{"invoInfo", "[]"}, {"errorInfo", "缺少发票"}});
    EXPECT_EQ(Code(finance.call("/agent/bill/doReject", reject)), 0);

    // The list is asked for by year and month, so these must be the 2026 and 3 the bill was
    // created with. If the bill is not in the answer, mine stays empty and the expectations below
    // fail.
    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "3"}}));
    QJsonObject mine;
    for (const QJsonValue& value : bills) {
        if (value.toObject().value("bid").toInt() == std::stoi(bid)) mine = value.toObject();
    }
    EXPECT_EQ(mine.value("reimbursementState").toObject().value("val").toInt(), 3);
    EXPECT_EQ(mine.value("errorInfo").toString(), QStringLiteral("缺少发票"));
    // Three matches the accepted steps of the finance user: the pass, its withdrawal and the
    // rejection. The two refused doPass calls have left no trace in the count.
    EXPECT_EQ(mine.value("examineCount").toInt(), 3);
    // No invoice was ever put into this bill, so a count taken from its records would give 0.
    // Reading 2 shows that the submitted figure is kept.
    EXPECT_EQ(mine.value("invSum").toInt(), 2);  // the count it was submitted with
    EXPECT_TRUE(mine.value("payeeSwitch").toBool()) << "company 101's bills carry the payee's bank data";

    // A change must name a known reimburser; a rejected bill goes back to its author.
    const Fields change{{"bid", bid}, {"uid", "-1"}, {"userName", "外人"}, {"billName", "三月费用"}, {"reimbursementType", "2"}};
    const QJsonObject refused = staff.call("/agent/bill/jumpBill", change);
    EXPECT_NE(Code(refused), 0);
    EXPECT_FALSE(refused.value("msg").toString().isEmpty());
    EXPECT_EQ(Code(staff.call("/agent/bill/rollbackReimb", {{"bid", bid}})), 0);
    EXPECT_NE(Code(staff.call("/agent/bill/rollbackReimb", {{"bid", bid}})), 0);  // already with its author
    // The same call was refused while the bill waited for review; it goes through now that the
    // bill is back with its author.
    EXPECT_EQ(Code(staff.call("/agent/bill/deleteBill", {{"bid", bid}})), 0);
}

// The steps depend on each other: ask for the company's deletion number, have a code sent to it,
// which opens a session, confirm the code in that session, then delete with both. Leaving out the
// confirmation must stop the deletion.
TEST_F(DemoServiceTest, DeletionNeedsTheCodeSentToTheDeletionNumber)
{
    DemoClient admin = signedIn(kAdmin);
    const std::string uid = std::to_string(admin.uid());
    // When an answer lacks a field on this long chain, the JSON getters give empty values instead
    // of failing, so a refused call shows up as an empty text. The assertions after this call and
    // the next one catch that.
    const std::string mobile = admin.call("/invoices/getMobile", {{"orgId", "101"}}).value("data").toObject().value("mobile").toString().toStdString();
    ASSERT_FALSE(mobile.empty());
    const std::string session = admin.call("/invoices/getMobileCode", {{"uid", uid}, {"mobile", mobile}}).value("data").toObject().value("session").toString().toStdString();
    ASSERT_FALSE(session.empty());
    // The lambda is called on the spot so that victim can be const. It reads the model directly
    // and takes the first invoice of company 101 with putIn set, which keeps a fixed id out of the
    // test.
    const int victim = [&] {
        for (const auto& invoice : invoices()) {
            if (invoice.orgId == 101 && invoice.putIn) return invoice.invId;
        }
        return 0;
    }();
    const Fields deletion{{"uid", uid}, {"invIds", std::to_string(victim)}, {"mobileCode", "012345"}, {"session", session}};

    // The request is complete and carries the right code; what it lacks is the call to
    // checkMobileCode. The same fields succeed three calls later.
    EXPECT_NE(Code(admin.call("/invoices/deleteInvoices", deletion)), 0);  // not confirmed yet
    // The wrong code differs from the right one in its first digit. It must not use up the session
    // either, as the right code is accepted in that same session directly afterwards.
    EXPECT_EQ(Code(admin.call("/invoices/checkMobileCode", {{"session", session}, {"mobileCode", "112345"}})), -10001);
    EXPECT_EQ(Code(admin.call("/invoices/checkMobileCode", {{"session", session}, {"mobileCode", "012345"}})), 0);
    EXPECT_EQ(Code(admin.call("/invoices/deleteInvoices", deletion)), 0);
    // The record is looked up in the model itself, where find gives null for an id it does not
    // hold. A list that merely hid the invoice would not satisfy this.
    EXPECT_FALSE(server.context().model.read([&](const auto& data) { return data.invoices.find(victim) != nullptr; }));

    // Another user cannot spend the admin's confirmed session.
    DemoClient finance = signedIn(kFinance);
    Fields stolen = deletion;
    // Index 0 is the uid because deletion names it first; reordering those fields would make this
    // overwrite another value.
    stolen[0].second = std::to_string(finance.uid());
    EXPECT_NE(Code(finance.call("/invoices/deleteInvoices", stolen)), 0);
}

// The codes are requested on three paths for four purposes, then the log is compared as a whole.
// The second half uses the activation code to turn an account that cannot sign in into one that
// can.
TEST_F(DemoServiceTest, EverySmsCodeGoesToTheLogAndTheInactiveUserCanBeActivated)
{
    const std::string inactive = standin::model::InactiveDemoAccount().mobile;
    DemoClient visitor(server);
    // The flag in this answer identifies the request. It has to be kept, since checkCode wants it
    // back as sid further down.
    const std::string activation = visitor.call("/users/getMobileCode", {{"mobile", inactive}, {"tmpl", "1"}, {"platform", "5"}})
                                       .value("data").toObject().value("flag").toString().toStdString();
    ASSERT_FALSE(activation.empty());
    EXPECT_EQ(Code(visitor.call("/users/getMobileCode", {{"mobile", kFinance}, {"tmpl", "2"}, {"platform", "5"}})), 0);
    EXPECT_EQ(Code(visitor.call("/adminRegiste/getMobileCode", {{"userPhone", "13700000099"}})), 0);
    DemoClient admin = signedIn(kAdmin);
    const std::string deletionMobile =
        admin.call("/invoices/getMobile", {{"orgId", "101"}}).value("data").toObject().value("mobile").toString().toStdString();
    EXPECT_EQ(Code(admin.call("/invoices/getMobileCode", {{"uid", std::to_string(admin.uid())}, {"mobile", deletionMobile}})), 0);
    // Refused requests send nothing.
    EXPECT_NE(Code(visitor.call("/users/getMobileCode", {{"mobile", "13700000098"}, {"tmpl", "1"}, {"platform", "5"}})), 0);

    // Number and purpose are gathered in the order of sending and compared as one list. That
    // covers the count too: had the refused request for an unknown number been logged, it would
    // appear as a fifth entry.
    std::vector<std::pair<std::string, std::string>> sent;
    for (const standin::SmsMessage& message : server.context().sms.sent()) {
        EXPECT_EQ(message.code, standin::model::Sessions::kDemoSmsCode);
        sent.emplace_back(message.mobile, message.purpose);
    }
    // The purposes show what tmpl selects: 1 gave the text for activating an account, 2 the one
    // for a forgotten password. The other two paths carry no tmpl and have a purpose of their own.
    const std::vector<std::pair<std::string, std::string>> expected = {{inactive, "员工账号激活"},
                                                                       {kFinance, "忘记密码"},
                                                                       {"13700000099", "企业账号注册"},
                                                                       {deletionMobile, "删除发票或更换删除手机号"}};
    EXPECT_EQ(sent, expected);

    // The inactive user cannot sign in until activated; then the service admits the number.
    EXPECT_FALSE(DemoClient(server).signIn(inactive, ""));
    // Checking the code already names the user's company, before any password has been set by the
    // register call that follows.
    const QJsonObject checked = visitor.call(
        "/users/checkCode", {{"mobile", inactive}, {"code", "012345"}, {"sid", activation}, {"platform", "5"}});
    ASSERT_EQ(Code(checked), 0);
    EXPECT_EQ(checked.value("data").toObject().value("orgName").toString(), QStringLiteral("苏州明远科技有限公司"));
    EXPECT_EQ(Code(visitor.call("/users/register", {{"mobile", inactive}, {"password", "activated-1"},
                                                   {"email", "sun.xiaomei@mingyuantech.com.cn"}, {"platform", "5"}})),
              0);
    // The number is the one whose sign-in was refused above; what changed in between is the
    // activation and its new password.
    EXPECT_TRUE(DemoClient(server).signIn(inactive, "activated-1"));
}

TEST_F(DemoServiceTest, ManagementListPagesAndFilters)
{
    DemoClient admin = signedIn(kAdmin);
    // Builds the full request of the list, with most filters present but blank. A blank filter
    // must count as no filter, otherwise the first query below would not find more than one page.
    auto query = [&](const std::string& page, const std::string& length, const std::string& invoiceType) {
        Fields fields{{"orgId", "102"}};
        for (const char* name : {"year", "month", "day", "name", "userName", "billingDate"}) fields.push_back({name, ""});
        fields.push_back({"invoiceType", invoiceType});
        for (const char* name : {"collectionType", "invoiceCode", "invoiceNumber", "amountTax", "endamountTax",
                                 "salesName", "purchaserName", "commodityName"}) fields.push_back({name, ""});
        fields.insert(fields.end(), {{"page", page}, {"length", length}, {"veragainState", ""}, {"inputTime", ""},
                                     {"orderBy", "inputTime"}, {"sortType", "desc"}});
        return admin.call("/agent/invoice/getInvoices", fields);
    };
    const QJsonObject first = query("1", "7", "");
    ASSERT_EQ(Code(first), 0);
    const QJsonObject data = first.value("data").toObject();
    const int total = data.value("total").toInt();
    EXPECT_GT(total, 7);
    // Adding 6 before dividing by 7 rounds up: 15 invoices give 21 / 7 = 3 pages, while 14 give 20
    // / 7 = 2, with no empty page at the end.
    EXPECT_EQ(data.value("totalPage").toInt(), (total + 6) / 7);
    EXPECT_EQ(data.value("invoices").toArray().size(), 7);
    const int lastPage = data.value("totalPage").toInt();
    // The last page holds what the full pages leave over: 15 - 2 * 7 = 1 for 15 invoices, and a
    // full 14 - 7 = 7 when the total divides evenly.
    EXPECT_EQ(query(std::to_string(lastPage), "7", "").value("data").toObject().value("invoices").toArray().size(),
              total - (lastPage - 1) * 7);

    // A length of 500 is meant to bring the filtered list in one page. In the answer invoiceType
    // is an object, with the number in its value field, although the request sends it as plain
    // text.
    for (const QJsonValue& value : query("1", "500", "20").value("data").toObject().value("invoices").toArray())
        EXPECT_EQ(value.toObject().value("invoiceType").toObject().value("value").toInt(), 20);
    // A filter that matches nothing is answered with a code of its own, not with success and an
    // empty list.
    EXPECT_EQ(Code(query("1", "7", "9999")), -90003);  // nothing of that kind
}

// Binding gives each attachment its invoice's id, moves one bound elsewhere, and unbinding or
// deleting the invoice leaves it unbound, so the bill's list shows it again.
TEST_F(DemoServiceTest, BindingNamesTheOwnerInTheAttachmentAndUnbindingClearsIt)
{
    using namespace standin::model;
    DemoClient staff = signedIn(kStaff);
    const int bid = openBillOfStaff();
    std::vector<int> owners;
    for (const Invoice& invoice : invoices())
        if (invoice.bid == bid && invoice.invoiceType != invoicekind::kAttachment) owners.push_back(invoice.invId);
    // Two different owners are needed to move an attachment from one to the other, and both are
    // read by index right below.
    ASSERT_GE(owners.size(), 2u);
    const std::string a = std::to_string(owners[0]), b = std::to_string(owners[1]);
    const Fields intoBill{{"uid", std::to_string(staff.uid())}, {"bid", std::to_string(bid)}};
    std::vector<std::string> uploaded;
    for (const char* name : {"x.jpg", "y.jpg", "z.jpg"}) {
        ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/uploadAnnex", name, "picture", intoBill)), 0);
        // Each id has to be read before the next upload, because it is found as the last record in
        // the model.
        uploaded.push_back(std::to_string(invoices().back().invId));
    }
    const std::string x = uploaded[0], y = uploaded[1], z = uploaded[2];
    // The annexid of each record as the bill's list answers it.
    auto annexid = [&](const std::string& id) {
        // annexid has two meanings. In an invoice it lists the ids of its attachments, parted by
        // commas; in an attachment it holds the id of its owner. With x and y bound to a, a reads
        // "x,y" while x and y each read a. Both sides must change together.
        const QJsonArray list = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
        const QJsonObject record = InvoiceById(list, std::stoi(id));
        // A deleted record and an unbound one would both read as empty, so a missing record gets a
        // text of its own that no annexid takes.
        return record.isEmpty() ? std::string("<gone>") : record.value("annexid").toString().toStdString();
    };
    // The ids given are the invoice's whole new list, not an addition to it: what is left out is
    // unbound, and an empty text unbinds everything.
    auto bind = [&](const std::string& owner, const std::string& ids) {
        return Code(staff.call("/agent/bill/invoice/updAnnex", {{"invId", owner}, {"annexid", ids}}));
    };
    using Expected = std::vector<std::pair<std::string, std::string>>;
    auto expect = [&](const char* step, const Expected& wanted) {
        for (const auto& [id, text] : wanted) EXPECT_EQ(annexid(id), text) << step << ": record " << id;
    };

    expect("uploaded to the bill", {{x, ""}, {y, ""}, {z, ""}});
    ASSERT_EQ(bind(a, x + "," + y), 0);
    expect("bound to a", {{a, x + "," + y}, {x, a}, {y, a}, {z, ""}});
    // y is still bound to a at this point. Naming it for b must also take it out of a's list,
    // which shrinks from "x,y" to "x", or y would have two owners.
    ASSERT_EQ(bind(b, y + "," + z), 0);
    expect("y moved to b", {{a, x}, {b, y + "," + z}, {x, a}, {y, b}, {z, b}});
    ASSERT_EQ(bind(a, ""), 0);
    expect("a unbinds x", {{a, ""}, {x, ""}, {y, b}});
    // Deleting an attachment has to shorten its owner's list as well: b goes from "y,z" to "y", so
    // that it names no record that is gone.
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/deleteAnnex", {{"invId", z}})), 0);
    expect("z deleted", {{b, y}, {z, "<gone>"}});
    // The other direction: deleting the owner does not delete its attachment. y stays in the bill
    // with an empty annexid and can be bound again.
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/deleteReim", {{"invIds", b}})), 0);
    expect("b deleted", {{b, "<gone>"}, {y, ""}});

    // An attachment uploaded for a purchase invoice is bound to it, and the attachment dialog's
    // list still offers it.
    int purchase = 0;
    for (const Invoice& invoice : invoices())
        if (invoice.purchase && !invoice.putIn && invoice.uid == staff.uid() && invoice.invoiceType != invoicekind::kAttachment)
            purchase = invoice.invId;
    ASSERT_NE(purchase, 0);
    // Here the request names an invoice instead of a bill, and the upload itself does the binding,
    // with no updAnnex call.
    const Fields forPurchase{{"uid", std::to_string(staff.uid())}, {"invId", std::to_string(purchase)}};
    ASSERT_EQ(Code(staff.upload("/invoicepur/uploadAnnex", "p.jpg", "picture", forPurchase)), 0);
    const int attachment = invoices().back().invId;
    // This list is asked for by user, not by bill, and it includes attachments that already have
    // an owner.
    const QJsonObject offered = InvoiceById(DataArray(staff.call("/invoicepur/getAnnex", {{"uid", std::to_string(staff.uid())}})), attachment);
    EXPECT_EQ(offered.value("annexid").toString(), QString::number(purchase));
}

// Invoices captured into a new bill by picture and typed by hand come back from the check with
// their faces filled and their total as the amount to reimburse (the program sends none), so the
// bill can be submitted with its sum; the draft counts them as they come; its printed tables are
// Chinese.
namespace {

// A general bill of this month for the staff member; its id, or empty when the service refused it.
std::string NewBillThisMonth(DemoClient& staff, const char* name)
{
    // The bill is dated by today's date, so the list of the current month finds it whenever the
    // tests run.
    const QDate today = QDate::currentDate();
    const QJsonObject created = staff.call("/agent/bill/createdBill",
        {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", name}, {"orgId", "101"},
         {"orgName", ""}, {"reimbursementType", "2"}, {"department", "财务部"}, {"subject", "s"}, {"business", "b"},
         {"year", std::to_string(today.year())}, {"month", std::to_string(today.month())}});
    if (Code(created) != 0)
        return {};
    return std::to_string(created.value("data").toObject().value("bid").toInt());
}

}  // namespace

// The bill gets one invoice by each route, the list is read until the check is over, and the
// records, the draft's own figures and the printed pages are compared in turn. The bill is not
// submitted, so its count and sum must come from the records.
TEST_F(DemoServiceTest, ANewBillOfCapturedAndTypedInvoicesIsCompleteCountedAndPrinted)
{
    DemoClient staff = signedIn(kStaff);
    const QDate today = QDate::currentDate();
    const std::string bid = NewBillThisMonth(staff, "本月费用");
    ASSERT_FALSE(bid.empty());
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/inputInvoiceReimb", "scan_Mi.jpg", "a new picture",
                                {{"uid", std::to_string(staff.uid())}, {"collectionType", "5"}, {"bid", bid},
                                 {"origFileName", "票据.jpg"}, {"inputTime", ""}})), 0);
    // An invId of 0 asks for a new record; the recheck test sends an existing id on the same path.
    // trueAmount is left blank on purpose, since filling it is what the service is expected to do.
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/verInvoiceReimb",
                              {{"invId", "0"}, {"invoiceCode", "033001900111"}, {"invoiceNumber", "12345678"},
                               {"billingDate", today.toString("yyyy-MM-dd").toStdString()}, {"totalAmount", "100.00"},
                               {"checkCode", "123456"}, {"uid", std::to_string(staff.uid())}, {"invoiceType", "4"},
                               {"collectionType", "3"}, {"trueAmount", ""}, {"cause", ""}, {"bid", bid}})), 0);

    QJsonArray listed;
    // Four reads are more than the check of a picture takes, as it ends on the third. The last
    // answer is the one examined.
    for (int read = 0; read < 4; ++read) listed = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", bid}}));
    ASSERT_EQ(listed.size(), 2);
    for (const QJsonValue& value : listed) {
        const QJsonObject invoice = value.toObject();
        EXPECT_EQ(invoice.value("examineState").toObject().value("val").toInt(), 2);
        const QJsonObject face = invoice.value("val").toObject();
        for (const char* field : {"invoiceCode", "invoiceNumber", "purchaserName", "salesName", "remarks", "amountTax", "totalTax"})
            EXPECT_FALSE(face.value(field).toString().isEmpty()) << field << " of " << invoice.value("invId").toInt();
        // Neither request named a purchaser, so this name is filled in by the check, for the
        // picture and the typed invoice alike.
        EXPECT_EQ(face.value("purchaserName").toString(), QStringLiteral("杭州青禾贸易有限公司"));
        EXPECT_EQ(invoice.value("trueAmount").toString(), invoice.value("amountTax").toString());
        // Two missing amounts would also be equal, so the comparison above proves nothing without
        // this line.
        EXPECT_NE(invoice.value("trueAmount").toString(), QString());
    }
    // The typed invoice was entered after the picture, which makes it the last record. Its number
    // must be the typed one, not one drawn up by the check.
    EXPECT_EQ(InvoiceById(listed, invoices().back().invId).value("val").toObject().value("invoiceNumber").toString(),
              QStringLiteral("12345678"));

    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())},
                                                                            {"year", std::to_string(today.year())},
                                                                            {"month", std::to_string(today.month())}}));
    QJsonObject draft;
    for (const QJsonValue& bill : bills)
        if (std::to_string(bill.toObject().value("bid").toInt()) == bid) draft = bill.toObject();
    EXPECT_EQ(draft.value("invSum").toInt(), 2);
    EXPECT_NE(draft.value("totalAcount").toString(), QStringLiteral("0.00"));
    // The month is written without a leading zero: March 2026 reads 2026-3. Formatting the date as
    // yyyy-MM would not match.
    EXPECT_EQ(draft.value("billTime").toString(), QStringLiteral("%1-%2").arg(today.year()).arg(today.month()));

    const QJsonObject pdf = staff.call("/agent/bill/creatpdf", {{"bid", bid}});
    ASSERT_EQ(Code(pdf), 0);
    // The rendered bill travels plain, unlike the stored pictures the client unscrambles.
    const auto stored = server.context().files.find(pdf.value("data").toObject().value("pdfpath").toString().toStdString());
    ASSERT_TRUE(stored.has_value());
    const std::string bytes = stored->bytes;
    const QString file = testsupport::IsolatedRoot() + "/bill.pdf";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), qint64(bytes.size()));
    // Closing writes out what is still buffered. The page reader opens the file by its path and
    // could otherwise find it incomplete.
    out.close();
    const QStringList pages = testsupport::PdfPagesText(file);
    // Both pages are read by index below, so a shorter document must end the test here.
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("费用报销单")) && pages[0].contains(QStringLiteral("报销金额"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("报销明细表")) && pages[1].contains(QStringLiteral("增值税普通发票")))
        << pages[1].toStdString();
    // Both tables sort the VAT invoices into the company's fee type for them, as the program's form.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("办公费")) && !pages[0].contains(QStringLiteral("其他费"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("办公费"))) << pages[1].toStdString();
}

// A kind stored as typed (a ticket's 票价, a quota invoice's 面额) has one face total: it is the
// invoice's 金额 as well as its total with tax, as for the kinds read from a picture, so every list
// that shows either column shows the money.
TEST_F(DemoServiceTest, ATypedTicketsFareIsItsAmountAndItsTotal)
{
    DemoClient staff = signedIn(kStaff);
    const QDate today = QDate::currentDate();
    const std::string bid = NewBillThisMonth(staff, "本月差旅");
    ASSERT_FALSE(bid.empty());
    // Both values carry amountTax and no totalAmount. The amount checked at the end therefore has
    // to be derived by the service from the one figure it was given.
    for (const auto& [kind, val] : {std::pair{"20", R"({"invoiceType":"20","from":"深圳北","to":"广州南","amountTax":"74.60"})"},
                                    std::pair{"23", R"({"invoiceType":"23","invoiceCode":"144031900111","invoiceNumber":"00012345","amountTax":"74.60"})"}}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(Code(staff.call("/agent/bill/invoice/otherInvoiceReimb",
                                  {{"bid", bid}, {"invId", "0"}, {"uid", std::to_string(staff.uid())}, {"invoiceType", kind},
                                   {"collectionType", "3"}, {"billingDate", today.toString("yyyy-MM-dd").toStdString()},
                                   {"amountTax", "74.60"}, {"val", val}, {"trueAmount", "74.60"}, {"cause", ""}})),
                  0);
    }
    const QJsonArray listed = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", bid}}));
    ASSERT_EQ(listed.size(), 2);
    for (const QJsonValue& value : listed) {
        const QJsonObject invoice = value.toObject();
        EXPECT_EQ(invoice.value("amountTax").toString(), QStringLiteral("74.60"));
        // The start of the text is compared, not the whole, so the amount may be followed by more
        // characters. The message names the kind, since both records pass through the same loop.
        EXPECT_TRUE(invoice.value("totalAmount").toString().startsWith(QStringLiteral("74.60")))
            << invoice.value("invoiceType").toVariant().toString().toStdString() << " reads "
            << invoice.value("totalAmount").toString().toStdString();
    }
}

// A typed invoice had no picture read, and a typed ticket is not verified: its 发票详情 shows those
// steps as not run (grey), not as failed (red, with 识别失败 as the reason).
TEST_F(DemoServiceTest, ATypedInvoiceAnswersTheStepsItNeverHadAsNotRun)
{
    DemoClient staff = signedIn(kStaff);
    const QDate today = QDate::currentDate();
    const std::string bid = NewBillThisMonth(staff, "手工录入");
    ASSERT_FALSE(bid.empty());
    ASSERT_EQ(Code(staff.call("/agent/bill/invoice/otherInvoiceReimb",
                              {{"bid", bid}, {"invId", "0"}, {"uid", std::to_string(staff.uid())}, {"invoiceType", "20"},
                               {"collectionType", "4"}, {"billingDate", today.toString("yyyy-MM-dd").toStdString()},
                               {"amountTax", "74.60"}, {"val", R"({"invoiceType":"20","from":"南京南","to":"上海虹桥","amountTax":"74.60"})"},
                               {"trueAmount", "74.60"}, {"cause", ""}})),
              0);
    const QJsonArray listed = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", bid}}));
    ASSERT_EQ(listed.size(), 1);
    const QJsonObject invoice = listed.first().toObject();
    const QJsonObject checks = QJsonDocument::fromJson(invoice.value("linkInfo").toString().toUtf8()).object();
    // An empty object would make the loop below pass without looking at anything.
    ASSERT_FALSE(checks.isEmpty());
    // Code 3 stands for a step that was not run and code 2 for one that failed. Both steps are
    // named here because a typed ticket has neither; the loop then makes sure that no other step
    // reads as failed.
    EXPECT_EQ(checks.value("ocrRecog").toObject().value("code").toInt(), 3);
    EXPECT_EQ(checks.value("autoVer").toObject().value("code").toInt(), 3);
    for (auto it = checks.begin(); it != checks.end(); ++it)
        EXPECT_NE(it.value().toObject().value("code").toInt(), 2) << it.key().toStdString() << " failed";
    EXPECT_NE(invoice.value("examineState").toObject().value("val").toInt(), 1) << "查验失败";
}

// An invoice counts under the fee type it was given, else under the first fee type of its
// company's settings set whose rule it meets, else under 其他费.
TEST_F(DemoServiceTest, AnInvoiceCountsUnderItsOwnFeeTypeOrTheFirstRuleItMeets)
{
    struct Case {
        const char* costType;
        int kind;
        const char* seller;
        const char* expected;
    };
    // As the program's forms sort them: a rule on a face field matches the field of that caption.
    const Case cases[] = {
        {"差旅补贴", 4, "", "差旅补贴"},                     // given by the user
        {"", 4, "文华办公用品有限公司", "办公费"},           // 发票类型 1#4#10
        {"", 92, "", "交通费"},                              // 发票类型 92
        {"", 2, "广州南粤酒店管理有限公司", "住宿费"},       // 销售方名称 holding 酒店
        {"", 25, "", "其他费"},                              // no rule met
    };
    // The invoices are built on the spot and not added to the model. The model supplies the
    // settings of company 101, whose fee types and rules come with the demo data.
    server.context().model.read([&](const standin::model::ModelData& data) {
        for (const Case& c : cases) {
            standin::model::Invoice invoice;
            invoice.orgId = 101;
            invoice.invoiceType = c.kind;
            invoice.costType = c.costType;
            // The seller goes into the JSON of the invoice's face, not into the record's own
            // salesName, because the rules on a face field look there.
            invoice.val = QJsonDocument(QJsonObject{{"salesName", QString::fromUtf8(c.seller)}}).toJson().toStdString();
            // The first two cases show the order of precedence. Both are of kind 4, which a rule
            // sorts under 办公费, yet the first one keeps the 差旅补贴 it was given. The last case meets
            // no rule and falls to 其他费.
            EXPECT_EQ(standin::model::FeeTypeOf(data, invoice), c.expected) << "kind " << c.kind << " " << c.seller;
        }
    });
}

// An attachment keeps the name the user's file had, not that of the copy the program uploads.
TEST_F(DemoServiceTest, AnUploadedAttachmentKeepsItsOwnNameAndShowsItsFields)
{
    DemoClient staff = signedIn(kStaff);
    const int bid = openBillOfStaff();
    ASSERT_NE(bid, 0);
    ASSERT_EQ(Code(staff.upload("/agent/bill/invoice/uploadAnnex", "附件_20261213150318232_Mi.jpg", "picture",
                                {{"uid", std::to_string(staff.uid())}, {"bid", std::to_string(bid)},
                                 {"origFileName", "../差旅合同.jpg"}})), 0);
    const standin::model::Invoice attachment = invoices().back();
    // The name was sent as ../差旅合同.jpg. The folder part must be dropped, and the name of the
    // uploaded copy must not be used in its place.
    EXPECT_EQ(attachment.origFileName, "差旅合同.jpg");
    // The name is kept twice, in the record and as annexName in its JSON; the two must agree.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(attachment.val)).object().value("annexName").toString(),
              QStringLiteral("差旅合同.jpg"));
}

// 发票管理's 开票日期 and 录入时间 filters are ranges, either end open.
TEST_F(DemoServiceTest, TheManagementListFiltersDatesAsRanges)
{
    DemoClient admin = signedIn(kAdmin);
    const QDate today = QDate::currentDate();
    const std::string monthStart = QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd").toStdString();
    const std::string monthEnd = QDate(today.year(), today.month(), today.daysInMonth()).toString("yyyy-MM-dd").toStdString();
    // Sends one filter as a range and gives back the dates of the invoices found. A range is
    // written from#to; leaving one side blank keeps the # in place, as in 2026-02-01# or
    // #2026-02-01. The filters not named are simply absent.
    const auto listed = [&](const char* field, const std::string& range) {
        const QJsonObject answer = admin.call("/agent/invoice/getInvoices",
                                              {{"orgId", "102"}, {field, range}, {"page", "1"}, {"length", "1000"}});
        std::vector<std::string> dates;
        for (const QJsonValue& value : answer.value("data").toObject().value("invoices").toArray()) {
            // The service writes a railway ticket's date as "2026年12月14日".
            QString date = value.toObject().value(field).toString();
            // 2026年12月14日 turns into 2026-12-14 and can then be compared as text. The cut to ten
            // characters below drops the time of day from an input time.
            date.replace(QStringLiteral("年"), QStringLiteral("-")).replace(QStringLiteral("月"), QStringLiteral("-")).remove(QStringLiteral("日"));
            dates.push_back(date.left(10).toStdString());
        }
        return dates;
    };
    // Counts the matches straight from the model, apart from the service's own filter, so that the
    // two can be held against each other. An empty end means that side is open.
    const auto expected = [&](bool byBillingDate, const std::string& from, const std::string& to) {
        size_t count = 0;
        for (const standin::model::Invoice& invoice : invoices()) {
            // Attachments are not listed by the management page, nor are purchase invoices that
            // have not been put in yet, so they must not be counted either.
            if (invoice.orgId != 102 || invoice.invoiceType == invoicekind::kAttachment || (invoice.purchase && !invoice.putIn))
                continue;
            const std::string date = byBillingDate ? invoice.billingDate : invoice.inputDate();
            // Comparing as text gives the order of time because the dates are written yyyy-MM-dd
            // with leading zeros. Both ends belong to the range. The truth value adds 1 or 0.
            count += (from.empty() || date >= from) && (to.empty() || date <= to);
        }
        return count;
    };
    const std::vector<std::string> month = listed("billingDate", monthStart + "#" + monthEnd);
    // With no invoice this month both counts could be 0 and the loop below would check nothing.
    EXPECT_FALSE(month.empty());
    EXPECT_EQ(month.size(), expected(true, monthStart, monthEnd));
    for (const std::string& date : month) EXPECT_TRUE(date >= monthStart && date <= monthEnd) << date;
    EXPECT_EQ(listed("billingDate", monthStart + "#").size(), expected(true, monthStart, ""));
    // The first of the month is the upper end here, and invoices of that very day still count.
    EXPECT_EQ(listed("billingDate", "#" + monthStart).size(), expected(true, "", monthStart));
    EXPECT_EQ(listed("inputTime", monthStart + "#" + monthEnd).size(), expected(false, monthStart, monthEnd));
}

TEST(UpdateOfferTest, OffersTheVersionAndASetupOfTheAnnouncedSize)
{
    struct Case { const char* spec; bool accepted; const char* answer; };
    const Case cases[] = {{"2.0.5.0", true, "V2.0.5.0_0#1"},
                          {"2.0.5.0,forced", true, "V2.0.5.0_1#1"},
                          {"2.0.5.0,now", false, ""},
                          {"../../evil", false, ""},
                          {"", false, ""}};
    for (const Case& c : cases) {
        // Each case starts from a fresh state, so an offer accepted earlier cannot show in the
        // answer of a refused one.
        standin::UpdateServiceState update;
        const std::string before = update.versionAnswer();
        std::string error;
        EXPECT_EQ(standin::OfferUpdate(update, c.spec, &error), c.accepted) << c.spec;
        if (c.accepted) {
            EXPECT_EQ(update.versionAnswer(), c.answer);
            // The setup must be exactly 1024 * 1024 = 1048576 bytes, which fits the 1 that the
            // answer gives after the #.
            EXPECT_EQ(update.setup().size(), 1024u * 1024u);
        } else {
            EXPECT_FALSE(error.empty());
            // A refused offer must leave the state as it was, not half changed; hence the answer
            // taken before the call.
            EXPECT_EQ(update.versionAnswer(), before);  // the default: no newer version
        }
    }
}

// Each case builds a small model with one company and one settings set, so the outcome depends on
// nothing in the demo data. Two cases turn on the list of unwanted sellers, two on the date until
// which last year's invoices are accepted.
TEST(CheckRulesTest, TheCompanySettingsSetDecidesTheOutcome)
{
    using namespace standin::model;
    struct Case {
        const char* name;
        int openOrgBlacklist;
        std::string salesName;
        std::string billingDate;
        QDate today;
        int state;
    };
    const Case cases[] = {
        {"listed seller", 1, "乙公司", "2026-01-10", QDate(2026, 3, 1), kSuspectedWrong},
        {"list switched off", 0, "乙公司", "2026-01-10", QDate(2026, 3, 1), kCheckPassed},
        {"last year before the cut-off", 1, "丙公司", "2025-12-20", QDate(2026, 1, 15), kCheckPassed},
        {"last year after the cut-off", 1, "丙公司", "2025-12-20", QDate(2026, 2, 15), kManualReview},
    };
    for (const Case& c : cases) {
        ModelData data;
        Company company;
        company.orgId = 101;
        // This id ties the company to the set added below. RulesFor is given the company alone and
        // has to reach the switches through it.
        company.setId = 301;
        data.companies.add(company);
        SettingsSet set;
        set.setId = 301;
        set.orgId = 101;
        // The repeat check is on, but the invoice is not added to the model and the model holds no
        // other, so it finds nothing to object to.
        set.switches = {{"openOrgBlacklist", c.openOrgBlacklist}, {"repeatEntry", 1}};
        // The listed seller of the first case is the second name, after a comma and a blank, so
        // the blank must not count as part of the name.
        set.orgBlacklist = "甲公司, 乙公司";
        // Month and day up to which an invoice of the year before still passes. For one dated
        // 2025-12-20, 15 January 2026 lies before it and passes, while 15 February lies after it
        // and leads to a manual review.
        set.checkCrossYear = "01-31";
        data.settingsSets.add(set);
        Invoice invoice;
        invoice.orgId = 101;
        invoice.invoiceNumber = "12345678";
        invoice.salesName = c.salesName;
        invoice.billingDate = c.billingDate;
        // The day is handed in rather than read from the clock, so the results do not change with
        // the date of the run.
        RunChecks(invoice, data.invoices, RulesFor(data, 101, c.today), c.today.year());
        EXPECT_EQ(invoice.examineState, c.state) << c.name;
    }
}

// The road of the demo cashier in a client company he works on: the company offers its own
// people as reimbursers, not him nor the agency's other staff; his sign-in carries the bank data
// the submission needs, and a bill he enters for one of the company's people with a captured
// invoice is submitted with that data and stays among his bills.
TEST_F(DemoServiceTest, TheCashierFillsAndSubmitsABillOfAClientCompanyHeWorksOn)
{
    constexpr int kChutian = 105;  // 武汉楚天建材有限公司
    // The sign-in is sent as a plain call because its answer is needed: the user's bank data is in
    // it and goes into the submission below.
    const QJsonObject login = DemoClient(server).call("/users/login", {{"mobile", kCashier}, {"password", PasswordOf(kCashier)}, {"platform", "5"}});
    const QJsonObject me = login.value("data").toObject().value("user").toObject();
    for (const char* field : {"payee", "accountNo", "openingBank"})
        EXPECT_FALSE(me.value(field).toString().isEmpty()) << field;

    DemoClient cashier = signedIn(kCashier);
    const QJsonObject offered = cashier.call("/agent/users/getDepartAndUsers", {{"agentOrgId", std::to_string(kChutian)}});
    ASSERT_EQ(Code(offered), 0);
    std::map<std::string, int> reimbursers;
    for (const QJsonValue& user : offered.value("data").toObject().value("users").toArray())
        reimbursers[user.toObject().value("username").toString().toStdString()] = user.toObject().value("id").toInt();
    EXPECT_FALSE(reimbursers.count("赵磊")) << "the cashier works on the company but is none of its people";
    EXPECT_FALSE(reimbursers.count("周敏")) << "nor is the agency's super administrator";
    // The map is read with square brackets below, which would add a missing name with the id 0.
    // This assertion prevents that.
    ASSERT_TRUE(reimbursers.count("谢芳"));

    // The uid names the person to be reimbursed, while the signed-in client is the cashier who
    // enters the bill. The two differ here, and the bill must still turn up among the cashier's
    // own.
    const QJsonObject created = cashier.call("/agent/bill/createdBill",
        {{"uid", std::to_string(reimbursers["谢芳"])}, {"userName", "谢芳"}, {"billName", "材料采购"}, {"orgId", std::to_string(kChutian)},
         {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
         {"year", "2026"}, {"month", "6"}});
    ASSERT_EQ(Code(created), 0);
    const std::string bid = std::to_string(created.value("data").toObject().value("bid").toInt());
    ASSERT_EQ(Code(cashier.upload("/agent/bill/invoice/inputInvoiceReimb", "c_Mi.jpg", "cashier's picture",
                                  {{"uid", std::to_string(cashier.uid())}, {"collectionType", "5"}, {"bid", bid},
                                   {"origFileName", "c.jpg"}, {"inputTime", "2026-06-02 09:30:00"}})),
              0);
    // The check moves on with each read of the list.
    QJsonArray list;
    // Stops at the first read that no longer finds state 4, with ten reads as the limit. Should
    // the check not end by then, the expectation on the state below fails instead of the loop
    // running on.
    for (int read = 0; read < 10; ++read) {
        list = DataArray(cashier.call("/agent/bill/invoice/getReim", {{"bid", bid}}));
        if (list.size() == 1 && list[0].toObject().value("examineState").toObject().value("val").toInt() != 4) break;
    }
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("examineState").toObject().value("val").toInt(), 2);
    // The detour through a variant gives text whether the amount comes as a JSON string or as a
    // number; toString alone would give an empty text for a number.
    const std::string total = list[0].toObject().value("trueAmount").toVariant().toString().toStdString();
    const QJsonObject submitted = cashier.call("/agent/bill/submitBill",
        {{"bid", bid}, {"invSum", "1"}, {"billInfo", ""}, {"totalAcount", total}, {"totalAcountCn", ""}, {"subsidy", ""},
         {"openingBank", me.value("openingBank").toString().toStdString()}, {"accountNo", me.value("accountNo").toString().toStdString()},
         {"payee", me.value("payee").toString().toStdString()}, {"otherInfo", ""}});
    ASSERT_EQ(Code(submitted), 0);
    // The list is asked for with the cashier's id although the bill carries the reimburser's,
    // which shows that entering a bill is enough to have it listed.
    const QJsonArray bills = DataArray(cashier.call("/invoicereim/getMyBill", {{"uid", std::to_string(cashier.uid())}, {"year", "2026"}, {"month", "6"}}));
    const auto mine = std::find_if(bills.begin(), bills.end(), [&](const QJsonValue& b) { return std::to_string(b.toObject().value("bid").toInt()) == bid; });
    ASSERT_NE(mine, bills.end());
    EXPECT_EQ(mine->toObject().value("orgId").toInt(), kChutian);
    EXPECT_EQ(mine->toObject().value("payee").toString(), me.value("payee").toString());
}

// A rejected bill taken back and submitted again waits for a new review: nobody has decided on
// it yet, its invoices' reasons are their earlier ones, and the bill's rejection stays for the
// reviewer to read as the earlier one.
TEST_F(DemoServiceTest, AResubmittedRejectedBillHasNoReviewerAndItsReasonsBecomeEarlierOnes)
{
    DemoClient cashier = signedIn(kCashier);
    struct Rejected { int bid = 0; int invId = 0; std::string reason; std::string errorInfo; int year = 0; int month = 0; };
    // Looks for a bill the cashier entered that was rejected by a named reviewer and holds an
    // invoice with a reason. Name and reason must be present at the start, or finding them cleared
    // later would prove nothing. The values are taken out of the model, as the calls below change
    // it.
    const Rejected rejected = server.context().model.read([&](const standin::model::ModelData& data) {
        for (const auto* bill : data.bills.all()) {
            if (bill->subId != cashier.uid() || bill->state != standin::model::kRejected || bill->operatorName.empty()) continue;
            for (const auto* invoice : data.invoices.all())
                if (invoice->bid == bill->bid && !invoice->rejectInfo.empty())
                    return Rejected{bill->bid, invoice->invId, invoice->rejectInfo, bill->errorInfo, bill->year, bill->month};
        }
        return Rejected{};
    });
    ASSERT_NE(rejected.bid, 0) << "the cashier entered a rejected bill with a rejected invoice";
    const std::string bid = std::to_string(rejected.bid);
    // The bill has to be taken back before it can be submitted, so the two calls cannot change
    // places.
    ASSERT_EQ(Code(cashier.call("/agent/bill/rollbackReimb", {{"bid", bid}})), 0);
    ASSERT_EQ(Code(cashier.call("/agent/bill/submitBill", {{"bid", bid}, {"invSum", "1"}, {"billInfo", ""}, {"totalAcount", "1.00"},
                                                           {"totalAcountCn", ""}, {"subsidy", ""}, {"openingBank", ""},
                                                           {"accountNo", ""}, {"payee", ""}, {"otherInfo", ""}})),
              0);

    // Year and month come from the record found, since the test does not know in advance which
    // bill the search will pick.
    const QJsonArray bills = DataArray(cashier.call("/invoicereim/getMyBill", {{"uid", std::to_string(cashier.uid())},
                                                                              {"year", std::to_string(rejected.year)},
                                                                              {"month", std::to_string(rejected.month)}}));
    const auto bill = std::find_if(bills.begin(), bills.end(), [&](const QJsonValue& b) { return b.toObject().value("bid").toInt() == rejected.bid; });
    ASSERT_NE(bill, bills.end());
    EXPECT_EQ(bill->toObject().value("reimbursementState").toObject().value("val").toInt(), standin::model::kWaiting);
    EXPECT_EQ(bill->toObject().value("operator").toString(), QString());
    // Unlike the reviewer's name, the bill's own rejection text is kept word for word through both
    // steps.
    EXPECT_EQ(bill->toObject().value("errorInfo").toString().toStdString(), rejected.errorInfo);

    const QJsonObject invoice = InvoiceById(DataArray(cashier.call("/agent/bill/invoice/getReim", {{"bid", bid}})), rejected.invId);
    EXPECT_EQ(invoice.value("operator").toString(), QString());
    EXPECT_EQ(invoice.value("rejectInfo").toString(), QString());
    // The reason moves: rejectInfo is empty and rejectInfoOld holds the text found at the start.
    // Clearing it without keeping it would fail here.
    EXPECT_EQ(invoice.value("rejectInfoOld").toString().toStdString(), rejected.reason);
}

// 重新审核 sends an invoice's recorded key fields again: the check answers the invoice it knows,
// so its amounts, goods and reimbursed amount stay as recorded (the tax of goods lines is rounded
// line by line, which the total with tax would not give back). New key fields are a new answer.
TEST_F(DemoServiceTest, ARecheckKeepsTheAmountsTheInvoiceWasRecordedWith)
{
    DemoClient finance = signedIn(kFinance);
    const auto money = [](double value) { return QString::number(value, 'f', 2).toStdString(); };
    // Picks an invoice for which recomputing would show. With a net amount of 100.00, 13 % tax
    // gives 113.00, so one recorded with 113.01 qualifies. For one that matches the formula, kept
    // and recomputed amounts would look the same.
    const standin::model::Invoice recorded = server.context().model.read([&](const standin::model::ModelData& data) {
        for (const auto* invoice : data.invoices.all()) {
            const double net = std::atof(invoice->totalAmount.c_str());
            if (invoice->bid && invoice->orgId == 101 && (invoice->invoiceType == 4 || invoice->invoiceType == 10) &&
                invoice->amountTax != money(net * 1.13))
                return *invoice;
        }
        return standin::model::Invoice();
    });
    ASSERT_NE(recorded.invId, 0) << "a VAT invoice of a bill whose tax is not 13 % of its total";
    const std::string bid = std::to_string(recorded.bid);
    // The reimbursed amount the user wrote, which the re-check sends blank.
    server.context().model.write([&](standin::model::ModelData& data) { data.invoices.find(recorded.invId)->trueAmount = "88.80"; });
    // Sends the recorded key fields again, with the total as the one that can be varied, then
    // reads the list until the check is over and gives back the invoice as listed.
    const auto recheck = [&](const std::string& totalAmount) {
        EXPECT_EQ(Code(finance.call("/agent/bill/invoice/verInvoiceReimb",
                                    {{"invId", std::to_string(recorded.invId)}, {"invoiceCode", recorded.invoiceCode},
                                     {"invoiceNumber", recorded.invoiceNumber}, {"billingDate", recorded.billingDate},
                                     {"totalAmount", totalAmount}, {"checkCode", recorded.checkCode},
                                     {"uid", std::to_string(finance.uid())}, {"invoiceType", std::to_string(recorded.invoiceType)},
                                     {"collectionType", std::to_string(recorded.collectionType)}, {"trueAmount", ""},
                                     {"cause", recorded.cause}, {"bid", bid}})),
                  0);
        QJsonObject listed;
        for (int read = 0; read < 4; ++read)
            listed = InvoiceById(DataArray(finance.call("/agent/bill/invoice/getReim", {{"bid", bid}})), recorded.invId);
        EXPECT_NE(listed.value("examineState").toObject().value("val").toInt(), 4) << "the check has ended";
        return listed;
    };
    // Read after the amount was written and before the first recheck, so it holds the state that
    // the recheck must preserve.
    const QJsonObject before = InvoiceById(DataArray(finance.call("/agent/bill/invoice/getReim", {{"bid", bid}})), recorded.invId);
    ASSERT_EQ(before.value("trueAmount").toString(), QStringLiteral("88.80"));

    const QJsonObject same = recheck(recorded.totalAmount);
    // The JSON values are compared as they are, so a text that turned into a number would count as
    // a difference too.
    for (const char* field : {"totalAmount", "amountTax", "trueAmount"})
        EXPECT_EQ(same.value(field), before.value(field)) << field;
    const QJsonObject face = same.value("val").toObject();
    const QJsonObject faceBefore = before.value("val").toObject();
    for (const char* field : {"totalAmount", "amountTax", "totalTax", "invoiceLists", "salesName"})
        EXPECT_EQ(face.value(field), faceBefore.value(field)) << field;

    // Adding 1 is enough to make the key fields new. From 100.00 it gives 101.00, and the total
    // with tax expected below is then 101.00 * 1.13 = 114.13, no longer the recorded one.
    const std::string changed = money(std::atof(recorded.totalAmount.c_str()) + 1);
    const QJsonObject other = recheck(changed);
    EXPECT_EQ(other.value("totalAmount").toString().toStdString(), changed);
    EXPECT_EQ(other.value("amountTax").toString().toStdString(), money(std::atof(changed.c_str()) * 1.13));
}

// A bill rejected as a whole rejects each of its invoices with it; only an invoice the reviewer
// passed on its own reads passed, and one rejected on its own keeps its reason.
TEST_F(DemoServiceTest, ABillRejectedAsAWholePassesOnlyTheInvoicesPassedOneByOne)
{
    DemoClient staff = signedIn(kStaff);
    DemoClient finance = signedIn(kFinance);
    const int bid = openBillOfStaff();
    ASSERT_NE(bid, 0);
    const std::string bidText = std::to_string(bid);
    std::vector<int> ids;
    for (const auto& invoice : invoices())
        if (invoice.bid == bid && invoice.invoiceType != invoicekind::kAttachment) ids.push_back(invoice.invId);
    // The second rejection names two invoices by index; any further ones serve as those it does
    // not mention.
    ASSERT_GE(ids.size(), 2u);
    // Gives each record's state and its wording by id, read anew with each call, because the test
    // looks at them after both rejections.
    const auto states = [&] {
        std::map<int, std::pair<int, QString>> read;
        for (const QJsonValue& value : DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", bidText}}))) {
            const QJsonObject state = value.toObject().value("reimbursementState").toObject();
            read[value.toObject().value("invId").toInt()] = {state.value("val").toInt(), state.value("description").toString()};
        }
        return read;
    };
    const Fields submit{{"bid", bidText}, {"invSum", "2"}, {"billInfo", "{}"}, {"totalAcount", "0.00"}};
    // Submits before it rejects, since a decision needs a bill that waits for review. The caller
    // must therefore leave the bill with its author. A failed assertion in here leaves the lambda,
    // not the test.
    const auto reject = [&](const std::string& invoInfo) {
        ASSERT_EQ(Code(staff.call("/agent/bill/submitBill", submit)), 0);
        ASSERT_EQ(Code(finance.call("/agent/bill/doReject", {{"bid", bidText}, {"invoInfo", invoInfo},
                                                             {"errorInfo", R"({"fee":{},"bill":"票据不全"})"},
                                                             {"operatorId", std::to_string(finance.uid())},
                                                             {"operator", "李娜"}, {"examineType", "0"}})),
                  0);
    };

    // With no word on single invoices, the rejection of the bill must reach every record in its
    // list.
    reject("");
    for (const auto& [invId, state] : states()) {
        EXPECT_EQ(state.first, standin::model::kRejected) << invId;
        EXPECT_EQ(state.second, QStringLiteral("被驳回")) << invId;
    }

    ASSERT_EQ(Code(staff.call("/agent/bill/rollbackReimb", {{"bid", bidText}})), 0);
    // invoInfo is JSON text with invoice ids as keys and reasons as values. An empty reason passes
    // the invoice, a filled one rejects it: here the first is passed and the second rejected for
    // 金额不符.
    reject("{\"" + std::to_string(ids[0]) + "\":\"\",\"" + std::to_string(ids[1]) + "\":\"金额不符\"}");
    const auto decided = states();
    // at throws when an invoice is missing from the list, where square brackets would quietly add
    // an entry with state 0.
    EXPECT_EQ(decided.at(ids[0]).first, standin::model::kPassed);
    EXPECT_EQ(decided.at(ids[0]).second, QStringLiteral("审核通过"));
    EXPECT_EQ(decided.at(ids[1]).first, standin::model::kRejected);
    // Invoices that invoInfo does not mention are not passed by default; they go the way of the
    // bill.
    for (size_t i = 2; i < ids.size(); ++i) EXPECT_EQ(decided.at(ids[i]).first, standin::model::kRejected) << ids[i];
}
