// The shell's live services against the stand-in service.

#include "ShellTestHelpers.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "shell/CDlgLoginUser.h"

#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/LiveShellServices.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <thread>

namespace {

class LiveServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        theCurrentUser = shelltest::UserWithRole(QStringLiteral("出纳权限"));
    }
    void TearDown() override
    {
        qunsetenv("TALVORIUM_SERVICE_URL");
        theCurrentUser = UserInfo();
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState online{true};
    testsupport::ScopedMessageResponder messages;
};

TEST_F(LiveServicesTest, AnAnswerThatEndsTheSignInClosesTheMainWindow)
{
    LiveShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.setGeometry(0, 0, 800, 800);
    frame.show();
    frame.OnInitialUpdate();

    server.setAnswer("/agent/bill/getBills", standin::ScriptedAnswer::Json(R"({"code":-90016,"msg":"x"})"));
    std::thread worker([] { theWebClient.PostForm("/agent/bill/getBills", CWebServiceClient::FormBody({})); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }, 5000));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("账号已在其他地方登陆")});
}

TEST_F(LiveServicesTest, ClosingTheMainWindowDeletesTheTemporaryWorkFolder)
{
    LiveShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    const QString temp = theCommonTool.GetTempWorkPath();
    ASSERT_TRUE(QDir(temp).exists());
    frame.show();
    frame.close();
    EXPECT_FALSE(QDir(temp).exists());
}

TEST_F(LiveServicesTest, TheRememberedUserNameComesBackInTheNextSignIn)
{
    LiveShellServices services;
    services.writeLoginInfo({QStringLiteral("13800000001"), QString(), true, false});
    theConfig.m_LoginInfo = LoginInfo();
    CDlgLoginUser dialog(services);
    EXPECT_EQ(dialog.accountEdit()->text(), QStringLiteral("13800000001"));
    EXPECT_TRUE(dialog.rememberAccountBox()->isChecked());
    EXPECT_EQ(dialog.passwordEdit()->text(), QString());
    EXPECT_FALSE(dialog.rememberPasswordBox()->isChecked());
}

}  // namespace
