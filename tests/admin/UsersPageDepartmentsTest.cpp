// Signing in and opening the users page for an agency of many client companies, against the demo
// stand-in: the departments asked are those the page shows, and a read of many companies (their
// users, their departments) stands behind a box whose 取消 gives the page back while the service
// still holds its answers.

#include "PageHelpers.h"
#include "SignedInFixture.h"
#include "support/BusyBoxCancel.h"

#include "admin/CViewUserManage.h"
#include "shell/StartupDataLoad.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"
#include "uikit/CListCtrlCl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using admintest::RowOf;

constexpr int kUserNameColumn = 3;
constexpr int kDepartmentColumn = 2;
constexpr int kClientCompanies = 3000;

class UsersPageDepartmentsTest : public admintest::SignedInFixture
{
protected:
    // kClientCompanies client companies of the administrator's agency; the first `withFinance`
    // of them each get a finance user of a department of their own ("部门<n>", user "财务<n>").
    void growAgency(int withFinance)
    {
        server.context().model.write([withFinance](standin::model::ModelData& data) {
            const int agency = data.users.findByMobile(admintest::kAdmin)->orgId;
            for (int i = 0; i < kClientCompanies; ++i) {
                standin::model::Company company;
                company.parentId = agency;
                company.orgName = "批量公司" + std::to_string(i);
                company.dutyNo = "91420100" + std::to_string(10000000 + i);
                const int orgId = data.companies.add(company);
                if (i >= withFinance)
                    continue;
                standin::model::User user;
                user.name = "财务" + std::to_string(i);
                user.mobile = "1350" + std::to_string(1000000 + i);
                user.userRole = standin::model::kRoleFinance;
                user.orgId = orgId;
                user.depId = data.companies.departmentNamed(orgId, "部门" + std::to_string(i), "2026-12-18 09:00:00");
                data.users.add(user);
            }
        });
    }

    // Signs in as the program does: the sign-in, then the start-up load of the document.
    void signInAsTheProgram(const std::string& mobile)
    {
        logIn(mobile);
        server.clearRequests();
        StartupDataLoad().run();
    }

    std::unique_ptr<CViewUserManage> openPage()
    {
        auto page = std::make_unique<CViewUserManage>(nullptr, nullptr);
        page->resize(1600, 900);
        page->OnInitialUpdate();
        return page;
    }

    std::size_t departmentRequests() const { return server.requestsFor("/users/getDepartments").size(); }
};

TEST_F(UsersPageDepartmentsTest, SigningInAsksOneDepartmentListAndThePageAsksThoseOfTheUsersItShows)
{
    growAgency(1);
    signInAsTheProgram(admintest::kAdmin);
    ASSERT_GT(theConfig.m_vecCompany.size(), std::size_t(kClientCompanies));
    // The administrator's own company alone: it names his department.
    EXPECT_EQ(departmentRequests(), 1u);
    EXPECT_EQ(theConfig.m_vecDepartment.size(), theConfig.m_vecCompany.size());

    server.clearRequests();
    const auto page = openPage();
    // One more list: that of the one client company whose user the page shows with a department.
    EXPECT_EQ(departmentRequests(), 1u);
    const int row = RowOf(*page->userList(), kUserNameColumn, QStringLiteral("财务0"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(page->userList()->GetItemText(row, kDepartmentColumn), QStringLiteral("部门0"));
    const int own = RowOf(*page->userList(), kUserNameColumn, QStringLiteral("李娜"));
    ASSERT_GE(own, 0);
    EXPECT_EQ(page->userList()->GetItemText(own, kDepartmentColumn), QStringLiteral("记账一部"));

    // Shown again, the page asks for none: every department it shows is known.
    server.clearRequests();
    page->RefreshLists();
    EXPECT_EQ(departmentRequests(), 0u);
}

TEST_F(UsersPageDepartmentsTest, AHeldReadOfManyCompaniesStandsBehindABoxWhose取消GivesThePageBack)
{
    constexpr int kShownCompanies = 40;
    growAgency(kShownCompanies);
    signInAsTheProgram(admintest::kAdmin);

    struct Case {
        const char* path;
        QString boxText;
    };
    // The departments first: a hold once released answers at once for the cases after it.
    for (const Case& c : {Case{"/users/getDepartments", QStringLiteral("正在读取部门")},
                          Case{"/users/getUsers", QStringLiteral("正在读取员工列表")}}) {
        SCOPED_TRACE(c.path);
        // The service holds that read until the case ends (shared with the service's threads,
        // which may outlive it).
        struct Hold {
            std::atomic<bool> released{false};
            std::atomic<int> held{0};
        };
        const auto hold = std::make_shared<Hold>();
        server.addHandler(c.path, [hold](const standin::RecordedRequest&, standin::ServiceContext&) {
            ++hold->held;
            while (!hold->released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return standin::Reply::Coded(R"({"code":-1,"msg":"失败"})");
        });
        struct ReleaseAtEnd {
            Hold& hold;
            ~ReleaseAtEnd() { hold.released = true; }
        } releaseAtEnd{*hold};

        testsupport::BusyBoxCancel cancel([hold] { return hold->held > 0; });
        const auto page = openPage();
        ASSERT_TRUE(cancel.Pressed()) << "the held read stood behind no box with 取消";
        EXPECT_TRUE(cancel.Busy());
        EXPECT_TRUE(cancel.Texts().join(QString()).contains(c.boxText)) << cancel.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(hold->released.load()) << "the service answered before 取消";

        // 取消 gave the page back while the service still holds: it takes input.
        EXPECT_TRUE(page->isEnabled());
        page->show();
        page->userFilter()->setFocus();
        QTest::keyClicks(page->userFilter(), QStringLiteral("cw1"));
        EXPECT_EQ(page->userFilter()->text(), QStringLiteral("cw1"));
        const int row = RowOf(*page->userList(), kUserNameColumn, QStringLiteral("财务0"));
        if (std::string(c.path) == "/users/getDepartments") {
            // The users are listed without the departments not read.
            ASSERT_GE(row, 0);
            EXPECT_EQ(page->userList()->GetItemText(row, kDepartmentColumn), QString());
        } else {
            EXPECT_LT(row, 0);
        }
    }
}

}  // namespace
