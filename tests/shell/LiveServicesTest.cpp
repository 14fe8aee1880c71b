// The shell's live services against the stand-in service.

#include "ShellTestHelpers.h"
#include "StartupAnswers.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/PasswordVault.h"
#include "shell/CDlgLoginUser.h"
#include "shell/CParvaneSysAgentApp.h"
#include "shell/CViewToolBar.h"
#include "shell/SingleInstanceLock.h"
#include "uikit/CGdipButton.h"

#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/LiveShellServices.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/SessionEnding.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// Builds a successful sign-in answer around the given role. The role goes into the JSON as it
// stands, so it must hold no quotes or backslashes. Later tests rely on the fixed values: uid 7 in
// the sign-out, company 3 and department 12 in the start-up load, and tok-1 in the access token.
std::string SignedInAs(const char* role)
{
    return std::string(R"({"code":0,"msg":"成功","data":{"accessToken":"tok-1","organization":{"parentId":1},)")
        + R"("user":{"uid":7,"name":"李会计","mobile":"13800000001","orgId":3,"depId":12,"userRole":")" + role
        + R"(","createTime":"2026-01-05 09:00:00","loginKey":"K-7"}}})";
}

// The business service's paths in the order they were asked (the update service's left out).
std::vector<std::string> Paths(const standin::StandinServer& server)
{
    std::vector<std::string> paths;
    for (const auto& request : server.requests()) {
        // rfind with start 0 can match only at the beginning, so this is a prefix test and a path
        // that merely contains the text further on is kept.
        if (request.target.rfind("/qvd_update/", 0) != 0)
            paths.push_back(request.target);
    }
    return paths;
}

class LiveServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        qputenv("TALVORIUM_UPDATE_URL", QByteArray::fromStdString(server.baseUrl()));
        // With this role the toolbar does not poll for waiting bills, so no such request turns up
        // in tests that are about something else.
        theCurrentUser = shelltest::UserWithRole(QStringLiteral("出纳权限"));
        shelltest::ScriptQuietStartupAnswers(server);
        // A session end is announced once per run; an earlier test of this process may have had it.
        g_bSessionEndShown = false;
    }
    void TearDown() override
    {
        // The variables and the user outlive the fixture, and the address would otherwise still
        // name a server that is gone.
        qunsetenv("TALVORIUM_SERVICE_URL");
        qunsetenv("TALVORIUM_UPDATE_URL");
        theCurrentUser = UserInfo();
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState online{true};
    testsupport::ScopedMessageResponder messages;
};

// The request is made on a worker, as the program's own requests may be, and the window has to
// close on the GUI thread. The text expected comes from the code -90016, not from the "x" the
// service sent along.
TEST_F(LiveServicesTest, AnAnswerThatEndsTheSignInClosesTheMainWindow)
{
    LiveShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.setGeometry(0, 0, 800, 800);
    frame.show();
    frame.OnInitialUpdate();

    server.setAnswer("/agent/bill/getBills", standin::ScriptedAnswer::Json(R"({"code":-90016,"msg":"x"})"));
    std::thread worker([] { theWebClient.PostForm("/agent/bill/getBills", CWebServiceClient::FormBody({})); });
    // Joining first means the answer has been handled before the wait starts; the wait then runs
    // the event loop in which the window can close.
    worker.join();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !frame.isVisible(); }));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("账号已在其他地方登陆")});
}

TEST_F(LiveServicesTest, ClosingTheMainWindowDeletesTheTemporaryWorkFolder)
{
    LiveShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    const QString temp = theCommonTool.GetTempWorkPath();
    // Without this check the last expectation would also pass if the folder had never been there.
    ASSERT_TRUE(QDir(temp).exists());
    frame.show();
    frame.close();
    EXPECT_FALSE(QDir(temp).exists());
}

TEST_F(LiveServicesTest, TheRememberedUserNameComesBackInTheNextSignIn)
{
    LiveShellServices services;
    // The account is to be remembered and the password is not, so the dialog must come up with the
    // first box ticked and the second one clear.
    services.writeLoginInfo({QStringLiteral("13800000001"), QString(), true, false});
    // Emptying the copy in memory leaves the stored sign-in as the only place the dialog can get
    // the name from.
    theConfig.m_LoginInfo = LoginInfo();
    CDlgLoginUser dialog(services);
    EXPECT_EQ(dialog.accountEdit()->text(), QStringLiteral("13800000001"));
    EXPECT_TRUE(dialog.rememberAccountBox()->isChecked());
    EXPECT_EQ(dialog.passwordEdit()->text(), QString());
    EXPECT_FALSE(dialog.rememberPasswordBox()->isChecked());
}

}  // namespace

namespace {

TEST_F(LiveServicesTest, TheSignInDialogShowsWhatTheServiceAnswers)
{
    struct Case
    {
        std::string answer;
        QString status;
        int result;
    };
    // The first case is refused by the service, the second by the dialog although the service
    // answered with code 0, and the third is let in. The accepted case must stay last, because the
    // checks after the loop read the user and token it leaves behind.
    const std::vector<Case> cases = {
        {R"({"code":1001,"msg":"密码错误"})", QStringLiteral("密码错误"), QDialog::Rejected},
        {SignedInAs("员工权限"), QStringLiteral("该账户没有登录权限!"), QDialog::Rejected},
        {SignedInAs("超级管理员权限"), QString(), QDialog::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        server.setAnswer("/users/login", standin::ScriptedAnswer::Json(c.answer));
        LiveShellServices services;
        CDlgLoginUser dialog(services);
        dialog.show();
        // Blanks are typed into both fields on purpose: the service must receive 13800000001 and
        // pass, while the status shown depends only on the answer.
        dialog.accountEdit()->setText(QStringLiteral("138 0000 0001"));
        dialog.passwordEdit()->setText(QStringLiteral("pa ss"));
        dialog.OnSignIn();
        EXPECT_EQ(dialog.statusText(), c.status);
        EXPECT_EQ(dialog.result(), c.result);
        // The sign-in has to be the last request even when it succeeds, so the dialog itself asks
        // for nothing further.
        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->text("mobile").value_or(""), "13800000001");
        EXPECT_EQ(request->text("password").value_or(""), "pass");
        EXPECT_EQ(request->text("platform").value_or(""), "5");
    }
    EXPECT_EQ(theCurrentUser.uid, 7);
    // The service sent tok-1; the client keeps it with the prefix agent# in front, and in that
    // form it goes out with later requests.
    EXPECT_EQ(theConfig.m_strAccessToken, QStringLiteral("agent#tok-1"));
}

TEST_F(LiveServicesTest, TheSignInDialogSpeaksOfAnUnreachableServiceAndOfAMissingKeyring)
{
    // Nothing listens on the service's port any more.
    server.stop();
    LiveShellServices services;
    CDlgLoginUser dialog(services);
    dialog.show();
    dialog.accountEdit()->setText(QStringLiteral("13800000001"));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    dialog.OnSignIn();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("网络异常,请检查当前网络！"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // A vault that gives the same status to each operation, so one value decides how the whole
    // keyring appears to the services.
    struct Vault : platform::PasswordVault
    {
        platform::VaultStatus status;
        explicit Vault(platform::VaultStatus answer) : status(answer) {}
        platform::VaultReadResult read(const QString&) override { return {status, {}}; }
        platform::VaultStatus write(const QString&, const QString&) override { return status; }
        platform::VaultStatus remove(const QString&) override { return status; }
    };
    // NotFound means a keyring that answers but holds no such entry, so passwords can still be
    // remembered; only Unavailable rules that out.
    for (const auto status : {platform::VaultStatus::Unavailable, platform::VaultStatus::NotFound}) {
        const auto previous = platform::SetPasswordVault(std::make_shared<Vault>(status));
        EXPECT_EQ(services.canRememberPasswords(), status != platform::VaultStatus::Unavailable);
        // Put back within each round, so the next round saves the real vault and not the one this
        // round installed.
        platform::SetPasswordVault(previous);
    }
}

// Runs the application object from sign-in to exit with the live services, and checks the two ends
// of the conversation with the service rather than each request between them.
TEST_F(LiveServicesTest, AWholeRunSignsInLoadsShowsTheMainWindowAndSignsOut)
{
    server.setAnswer("/users/login", standin::ScriptedAnswer::Json(SignedInAs("财务权限")));
    server.setAnswer("/users/logout", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    LiveShellServices services;
    CParvaneSysAgentApp app(services);
    // Must be set up before InitInstance(), which does not return while its sign-in dialog is
    // open.
    shelltest::WhenModalShows<CDlgLoginUser>([](CDlgLoginUser* dialog) {
        dialog->accountEdit()->setText(QStringLiteral("13800000001"));
        dialog->passwordEdit()->setText(QStringLiteral("secret"));
        dialog->signInButton()->click();
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.mainFrame()->toolbar()->currentPage(), 5);
    // The name comes from the sign-in answer, so it shows that the toolbar uses the user who just
    // signed in.
    EXPECT_EQ(app.mainFrame()->toolbar()->userNameText(), QStringLiteral("李会计"));
    app.mainFrame()->close();
    app.ExitInstance();
    EXPECT_FALSE(g_hAppMutex.isHeld());

    const std::vector<std::string> paths = Paths(server);
    ASSERT_GE(paths.size(), 2u);
    // The recorded targets begin with two slashes although the answers are scripted under one;
    // comparisons with Paths() need the doubled form.
    EXPECT_EQ(paths.front(), "//users/login");
    EXPECT_EQ(paths.back(), "//users/logout");
    // The sign-out is the last request of the run and must still carry the uid from the sign-in
    // answer.
    EXPECT_EQ(server.lastRequest()->text("uid").value_or(""), "7");
}

}  // namespace

namespace {

TEST_F(LiveServicesTest, TheStartUpLoadAsksTheServiceInOrderAndNamesTheUsersCompany)
{
    // Both lists are global and may hold entries from an earlier test, which would spoil the size
    // checks at the end.
    theConfig.m_vecCompany.clear();
    theConfig.m_vecDepartment.clear();
    server.setAnswer("/users/login", standin::ScriptedAnswer::Json(SignedInAs("财务权限")));
    server.setAnswer("/users/logout", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    server.setAnswer("/setups/selOrgSetups",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[{"orgId":3,"setId":30,"orgName":"演示代理记账有限公司"},)"
                                                   R"({"orgId":4,"setId":40,"orgName":"杭州青禾贸易有限公司"}]})"));
    // Only the user's own company's departments are asked: they name the user's department.
    server.addHandler("/users/getDepartments", [](const standin::RecordedRequest& request, standin::ServiceContext&) {
        // Company 4 gets a proper answer too. If the load asked for it by mistake, the request
        // would appear in askedCompanies and a department would appear in the second list, instead
        // of the mistake passing as a failed call.
        if (request.text("orgId").value_or("") == "3")
            return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[{"orgId":3,"depId":11,"department":"财务部"},)"
                                         R"({"orgId":3,"depId":12,"department":"记账一部"}]})");
        return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[{"orgId":4,"depId":41,"department":"销售部"}]})");
    });
    LiveShellServices services;
    CParvaneSysAgentApp app(services);
    shelltest::WhenModalShows<CDlgLoginUser>([](CDlgLoginUser* dialog) {
        dialog->accountEdit()->setText(QStringLiteral("13800000001"));
        dialog->passwordEdit()->setText(QStringLiteral("secret"));
        dialog->signInButton()->click();
    });
    ASSERT_TRUE(app.InitInstance()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    app.mainFrame()->close();
    app.ExitInstance();

    const std::vector<std::string> paths = Paths(server);
    const std::vector<std::string> expected = {
        "//users/login",         "//common/gettitle",    "//common/getInvoiceField",  "//common/getAnnexField",
        "//common/getTaxRate",   "//setups/getTemplate", "//setups/selInvoiceSetups", "//setups/selOrgSetups"};
    // The eight fixed requests are followed by at least one for departments and one for the
    // sign-out, so ten is the least. The check also keeps the range and the index below inside the
    // vector.
    ASSERT_GE(paths.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + expected.size()), expected);
    EXPECT_EQ(paths[expected.size()], "//users/getDepartments");
    EXPECT_EQ(paths.back(), "//users/logout");
    // A multiset keeps repeats, so asking twice for company 3 fails as surely as asking for
    // company 4.
    std::multiset<std::string> askedCompanies;
    for (const auto& request : server.requestsFor("/users/getDepartments")) {
        askedCompanies.insert(request.text("orgId").value_or(""));
        EXPECT_EQ(request.accessToken().value_or(""), "agent#tok-1");
    }
    EXPECT_EQ(askedCompanies, (std::multiset<std::string>{"3"}));
    // The two lists run in parallel: departments at index 0 belong to company 3 and those at index
    // 1 to company 4. The second entry has to exist although it is empty, or the indexes would no
    // longer match.
    ASSERT_EQ(theConfig.m_vecCompany.size(), 2u);
    ASSERT_EQ(theConfig.m_vecDepartment.size(), 2u);
    EXPECT_EQ(theConfig.m_vecDepartment[0].size(), 2u);
    EXPECT_TRUE(theConfig.m_vecDepartment[1].empty());
    // Company 3 and department 12 of the signed-in user are looked up in the loaded lists, giving
    // these two names; department 11 is there to catch a lookup that just takes the first entry.
    EXPECT_EQ(theCurrentUser.orgName, QStringLiteral("演示代理记账有限公司"));
    EXPECT_EQ(theCurrentUser.department, QStringLiteral("记账一部"));
    EXPECT_EQ(messages.count(), 0);
}

}  // namespace

namespace {

TEST_F(LiveServicesTest, TheReviewBadgeFollowsTheServicesWaitingBills)
{
    theCurrentUser = shelltest::UserWithRole(QStringLiteral("财务权限"));
    server.setAnswer("/agent/bill/hasWait", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"count":2}})"));
    LiveShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.setGeometry(0, 0, 800, 800);
    frame.show();
    CViewToolBar* bar = frame.toolbar();
    // The spy has to exist before OnInitialUpdate(), which starts the first poll; its signal could
    // otherwise be missed.
    QSignalSpy applied(bar, &CViewToolBar::waitingStateApplied);
    frame.OnInitialUpdate();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_TRUE(bar->isWaiting());
    EXPECT_EQ(bar->buttonImages(CViewToolBar::ButtonReview), (std::pair<unsigned, unsigned>(452, 453)));

    server.setAnswer("/agent/bill/hasWait", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"count":0}})"));
    // Calls the timer's slot directly, so the test need not sit out the polling interval. A count
    // of 0 must take the badge off again.
    bar->onWaitingPollTick();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_FALSE(bar->isWaiting());

    // The settings page asks for the settings set every time it is shown.
    server.clearRequests();
    // The second call names page 6 as both new and old page. It still has to ask again, which
    // makes two requests, and the cleared record keeps the start-up load's own request out of that
    // count.
    frame.SwitchPage(6, 5);
    frame.SwitchPage(6, 6);
    EXPECT_EQ(server.requestsFor("/setups/selInvoiceSetups").size(), 2u);
    EXPECT_EQ(server.requestsFor("/setups/selInvoiceSetups")[0].text("orgId").value_or(""), "3");
}

}  // namespace

namespace {

// Leaving the sign-in dialog without signing in still sends a sign-out, with uid 0 from the empty
// user. The session-ending answer to it must not bring up a message, since the program is already
// on its way out.
TEST_F(LiveServicesTest, TheSignOutAtExitReportsNothingEvenWhenTheServiceEndsTheSession)
{
    server.setAnswer("/users/logout", standin::ScriptedAnswer::Json(R"({"code":-90017,"msg":"账号已登录过期，请重新登录"})"));
    // Replaces the user SetUp() signed in, so that the uid in the request can only come from an
    // empty record.
    theCurrentUser = UserInfo();
    LiveShellServices services;
    CParvaneSysAgentApp app(services);
    shelltest::WhenModalShows<CDlgLoginUser>([](CDlgLoginUser* dialog) { dialog->reject(); });
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    ASSERT_EQ(server.requestsFor("/users/logout").size(), 1u);
    EXPECT_EQ(server.requestsFor("/users/logout")[0].text("uid").value_or(""), "0");
    EXPECT_EQ(messages.count(), 0);
}

}  // namespace
