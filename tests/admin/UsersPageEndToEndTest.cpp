// The real program under Xvfb against the demo stand-in: the super administrator adds a company
// on 用户管理, then a user bound to it under 公司权限. Screenshot "users-page.png".

#include "shell/EndToEndFixture.h"
#include "standin/model/ServiceModel.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// The flat faces of the picture buttons, as scripts/draw-dialog-images draws them.
constexpr QRgb kAddFace = 0x2f9be1;      // 新增用户 / 新增企业
constexpr QRgb kConfirmFace = 0x2f7de1;  // 确定
constexpr QRgb kRightsHeader = 0x1e90ff; // the top line of the rights list's header

class UsersPageEndToEndTest : public EndToEndTest
{
protected:
    UsersPageEndToEndTest()
        : EndToEndTest(true)
    {
    }
};

TEST_F(UsersPageEndToEndTest, TheSuperAdministratorAddsACompanyAndAUserWhoWorksOnIt)
{
    ChildProcess program;
    startProgram(program);
    signIn(program, QStringLiteral("13900000001"), QStringLiteral("demo-admin"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForMainWindow(program)) << "no main window";
    // 用户管理 is the super administrator's first page: users on the left, companies on the right.
    const QRect left(0, 135, 960, 200);
    const QRect right(960, 135, 960, 200);

    clickFace(kAddFace, right, "新增企业");
    if (HasFatalFailure())
        return;
    const QRect companyDialog = waitForDialog(program, "新增企业信息");
    ASSERT_FALSE(companyDialog.isEmpty());
    typeText(QStringLiteral("E2E Logistics"));
    key(QStringLiteral("Tab"));
    typeText(QStringLiteral("91330200MA2E2E0001"));
    screenshot(QStringLiteral("company-dialog.png"));
    clickFace(kConfirmFace, companyDialog, "确定");
    ASSERT_TRUE(waitUntilClosed(program)) << "the company dialog stayed open";
    ASSERT_EQ(service.requestsFor("/agent/org/addOrg").size(), 1u);

    clickFace(kAddFace, left, "新增用户");
    if (HasFatalFailure())
        return;
    const QRect userDialog = waitForDialog(program, "新增");
    ASSERT_FALSE(userDialog.isEmpty());
    // Typing starts at the department; role, name, mobile, e-mail and the company filter follow.
    typeText(QStringLiteral("Logistics"));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("Tab"));
    typeText(QStringLiteral("Sun Yue"));
    key(QStringLiteral("Tab"));
    typeText(QStringLiteral("13600000066"));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("Tab"));
    typeText(QStringLiteral("E2E"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return service.requestsFor("/agent/org/getOrgs").size() >= 4; }))
        << "the company search was not sent";
    // The one company found: its row lies under the rights list's header, whose top line has the
    // header's own blue; a click in the check column ticks it.
    QRect headerLine;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(headerLine = FindColourBounds(grabScreen(), kRightsHeader, userDialog)).isEmpty(); }));
    clickAt(headerLine.left() + 10, headerLine.top() + 26 + 12);
    screenshot(QStringLiteral("users-dialog.png"));
    clickFace(kConfirmFace, userDialog, "确定");
    ASSERT_TRUE(waitUntilClosed(program)) << "the user dialog stayed open";

    // The service has the user bound to the new company, and the page listed him again.
    const auto assigned = service.requestsFor("/agent/org/assignOrg");
    ASSERT_EQ(assigned.size(), 1u);
    const int orgId = service.context().model.read([](const standin::model::ModelData& data) {
        const standin::model::Company* company = data.companies.findByDutyNo("91330200MA2E2E0001");
        return company ? company->orgId : 0;
    });
    EXPECT_EQ(assigned[0].text("addOrgIds").value_or(""), std::to_string(orgId) + ",");
    const auto added = service.requestsFor("/users/addUser");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].text("obj").value_or("").find("\"name\":\"SunYue\""), std::string::npos);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return service.requestsFor("/users/getUsers").size() >= 2; }));
    const bool operatorOfCompany = service.context().model.read([orgId](const standin::model::ModelData& data) {
        const standin::model::Company* company = data.companies.find(orgId);
        const standin::model::User* user = data.users.findByMobile("13600000066");
        return company && user && company->operators.count(user->uid) == 1;
    });
    EXPECT_TRUE(operatorOfCompany);
    screenshot(QStringLiteral("users-page.png"));

    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    EXPECT_TRUE(program.process.waitForFinished(testsupport::kPatientMs));
}

}  // namespace
