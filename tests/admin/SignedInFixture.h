#pragma once
// A demo stand-in service and a real sign-in as one of its users, with the configuration's
// company and department lists loaded as the start-up does.

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "shell/StartupDataLoad.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ReferenceDataLoading.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace admintest {

inline constexpr const char* kAdmin = "13900000001";    // 周敏, 超级管理员权限, uid 1001
inline constexpr const char* kFinance = "13900000002";  // 李娜, 财务权限, uid 1002
inline constexpr const char* kCashier = "13900000005";  // 赵磊, 出纳权限, uid 1005

class SignedInFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(standin::LoadDemoData(server.context(), &error)) << error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    }
    void TearDown() override
    {
        qunsetenv("TALVORIUM_SERVICE_URL");
        theCurrentUser = UserInfo();
        theConfig.m_vecCompany.clear();
        theConfig.m_vecDepartment.clear();
    }

    void signIn(const std::string& mobile)
    {
        logIn(mobile);
        theConfig.m_vecCompany = theWebClient.SelOrgSetups(theCurrentUser.orgId, theCurrentUser.uid);
        theConfig.m_vecDepartment = webservice::FetchDepartmentLists(theConfig.m_vecCompany);
        StartupDataLoad::FillUserCompanyAndDepartment();
        server.clearRequests();
    }

    // The sign-in alone: the web client holds the session and theCurrentUser the user.
    void logIn(const std::string& mobile)
    {
        std::string password;
        for (const auto& account : standin::model::DemoAccounts()) {
            if (account.mobile == mobile)
                password = account.password;
        }
        UserInfo user;
        QString message;
        ASSERT_EQ(theWebClient.Login(QString::fromStdString(mobile), QString::fromStdString(password),
                                     QStringLiteral("5"), &user, &message),
                  0)
            << message.toStdString();
        theCurrentUser = user;
    }

    // The decoded values of a field over the recorded requests of a path, in order.
    std::vector<std::string> sent(const std::string& path, const std::string& field) const
    {
        std::vector<std::string> values;
        for (const auto& request : server.requestsFor(path))
            values.push_back(request.text(field).value_or("<none>"));
        return values;
    }

    static standin::StandinConfig DemoConfig()
    {
        standin::StandinConfig config;
        config.demo = true;
        return config;
    }

    standin::StandinServer server{DemoConfig()};
    testsupport::ScopedNetworkState online{true};
    testsupport::ScopedMessageResponder messages;
};

}  // namespace admintest
