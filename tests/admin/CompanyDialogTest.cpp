// The company dialog against the demo stand-in.

#include "SignedInFixture.h"

#include "admin/CDlgCompanySetCompanyAdd.h"

#include <QLineEdit>

namespace {

// Fills the dialog's line edits by object name and calls OnConfirm() directly, without running the
// dialog's event loop, so result() and errorText() can be read straight after. Confirming first
// checks the fields locally and only then asks the service; either refusal leaves the dialog
// unaccepted with a message. Each test signs in before it builds a dialog.
class CompanyDialogTest : public admintest::SignedInFixture
{
protected:
    static void setField(CDlgCompanySetCompanyAdd& dialog, const char* name, const QString& text)
    {
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    }
};

TEST_F(CompanyDialogTest, ConfirmationChecksTheFieldsBeforeAskingTheService)
{
    signIn(admintest::kAdmin);
    struct Case
    {
        QString name;
        QString dutyNo;
        QString telephone;
        QString account;
        QString error;
    };
    // Each row has one fault, so the message can come only from the check meant. The dutyNo with a
    // dash still has 18 characters, which separates the check of its characters from that of its
    // length.
    const Case cases[] = {
        {"", "91330100MA2TEST001", "", "", "请输入公司名称!"},
        {"甲公司", "", "", "", "请输入纳税人识别号!"},
        {"甲公司", "91330100MA2TEST0", "", "", "纳税人识别号格式不正确!"},       // 16
        {"甲公司", "91330100MA2TEST0012", "", "", "纳税人识别号格式不正确!"},    // 19
        {"甲公司", "91330100-A2TEST001", "", "", "纳税人识别号格式不正确!"},
        {"甲公司", "91330100MA2TEST001", "13900000001", "", "联系电话格式不正确！"},
        {"甲公司", "91330100MA2TEST001", "05-88000001", "", "联系电话格式不正确！"},
        {"甲公司", "91330100MA2TEST001", "0571-88000001", "6222 0001", "账号格式不正确！"},
        {"甲公司", "91330100MA2TEST001", "0571-88000001", "6222-0001", "账号格式不正确！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString() + " " + c.dutyNo.toStdString());
        CDlgCompanySetCompanyAdd dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增企业信息"));
        setField(dialog, "orgName", c.name);
        setField(dialog, "dutyNo", c.dutyNo);
        setField(dialog, "mobile", c.telephone);
        setField(dialog, "accountNo", c.account);
        dialog.OnConfirm();
        EXPECT_EQ(dialog.errorText(), c.error);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // Covers all the rows above: a field refused locally must not reach the service.
    EXPECT_TRUE(server.requestsFor("/agent/org/addOrg").empty());

    // Lower case, an 8-digit telephone and empty optional fields pass.
    CDlgCompanySetCompanyAdd dialog;
    setField(dialog, "orgName", QStringLiteral("甲公司"));
    setField(dialog, "dutyNo", QStringLiteral("91330100ma2test001"));
    setField(dialog, "mobile", QStringLiteral("88000001"));
    dialog.OnConfirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorText().toStdString();
    // Fatal, because the next check indexes the first request.
    ASSERT_EQ(server.requestsFor("/agent/org/addOrg").size(), 1u);
    // Compared as text, so key order counts. Empty fields are sent as "" rather than left out, and
    // the lower-case number goes out as typed.
    EXPECT_EQ(server.requestsFor("/agent/org/addOrg")[0].text("obj").value_or(""),
              R"({"orgs":[{"orgName":"甲公司","dutyNo":"91330100ma2test001","address":"","mobile":"88000001",)"
              R"("openingBank":"","accountNo":"","mome":""}]})");
}

TEST_F(CompanyDialogTest, ARefusedCompanyShowsTheServiceReasonAndCanBeCorrected)
{
    signIn(admintest::kAdmin);
    CDlgCompanySetCompanyAdd dialog;
    setField(dialog, "orgName", QStringLiteral("重复公司"));
    // Well formed with 18 characters, so it passes the local check and the refusal comes from the
    // service.
    setField(dialog, "dutyNo", QStringLiteral("91330100MA2DEMO101"));
    dialog.OnConfirm();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("税号已存在"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    setField(dialog, "dutyNo", QStringLiteral("91330100MA2DEMO199"));
    dialog.OnConfirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The message of the refused attempt is cleared once the same dialog succeeds.
    EXPECT_EQ(dialog.errorText(), QString());
}

TEST_F(CompanyDialogTest, AModificationSendsEveryFieldWithTheRemarksAndShowsARefusal)
{
    signIn(admintest::kAdmin);
    std::vector<CompanyInfo> companies;
    QString message;
    ASSERT_EQ(theWebClient.GetOrgs(theCurrentUser.uid, QStringLiteral("青禾"), companies, &message), 0);
    ASSERT_EQ(companies.size(), 1u);
    server.clearRequests();

    CDlgCompanySetCompanyAdd dialog;
    // Puts the dialog into its modifying state: the title changes, and confirming calls updateOrg
    // with the company's orgId instead of addOrg.
    dialog.SetCompany(companies[0]);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改企业信息"));
    setField(dialog, "mome", QStringLiteral("季度结账"));
    setField(dialog, "dutyNo", QStringLiteral("91320500MA1DEMO102"));  // another company's
    dialog.OnConfirm();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("税号已存在"));
    // Its own number again, which the service does not count as taken.
    setField(dialog, "dutyNo", companies[0].dutyNo);
    dialog.OnConfirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorText().toStdString();

    const auto updates = server.requestsFor("/agent/org/updateOrg");
    // The refused attempt and the accepted one; index 1 below is the accepted one.
    ASSERT_EQ(updates.size(), 2u);
    std::vector<std::string> names;
    for (const auto& field : updates[1].fields)
        names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"uid", "orgId", "orgName", "dutyNo", "address", "mobile", "openingBank",
                                               "accountNo", "mome", "format"}));
    EXPECT_EQ(updates[1].text("mome").value_or(""), "季度结账");
    EXPECT_EQ(updates[1].text("orgId").value_or(""), "101");
    EXPECT_EQ(dialog.company().mome, QStringLiteral("季度结账"));
    ASSERT_EQ(theWebClient.GetOrgs(theCurrentUser.uid, QStringLiteral("青禾"), companies, &message), 0);
    // The vector is reused, so this holds only if the call has replaced the earlier record.
    EXPECT_EQ(companies[0].mome, QStringLiteral("季度结账"));
}

}  // namespace
