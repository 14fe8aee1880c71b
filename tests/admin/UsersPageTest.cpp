// The users and companies page against the demo stand-in, signed in as each role.

#include "PageHelpers.h"
#include "SignedInFixture.h"
#include "shell/FakeShellServices.h"
#include "uikit/ModalDriver.h"
#include "support/Waits.h"

#include "admin/CDlgCompanySetCompanyAdd.h"
#include "admin/CDlgUserManageUserAdd.h"
#include "admin/CViewUserManage.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/PageWalk.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "support/TextFit.h"
#include "uikit/CGdipButton.h"
#include "webservice/TransferLimits.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

using admintest::ColumnTexts;
using admintest::RowOf;
using admintest::RowTexts;
using standin::ScriptedAnswer;

// The user list's cells run company, role, department, name, mobile number, e-mail, so the name is
// cell 3. The company list's run id (hidden), name, taxpayer number, operators, so the name is
// cell 1. The lookups by name below depend on both, so a column moved on the page moves them too.
constexpr int kUserNameColumn = 3;
constexpr int kCompanyNameColumn = 1;

class UsersPageTest : public admintest::SignedInFixture
{
protected:
    // The page as the page switcher creates it.
    std::unique_ptr<CViewUserManage> openPage(CParvaneSysAgentDoc* document = nullptr)
    {
        // The page has no parent, so the unique_ptr is its only owner. The document may be null;
        // only the test that watches the toolbar passes one.
        auto page = std::make_unique<CViewUserManage>(document, nullptr);
        page->resize(1600, 900);
        page->OnInitialUpdate();
        return page;
    }

    void selectUser(CViewUserManage& page, const QString& name)
    {
        const int row = RowOf(*page.userList(), kUserNameColumn, name);
        // A fatal assertion in a helper ends the helper, not the calling test: when the name is
        // missing, the test runs on with the selection as it was.
        ASSERT_GE(row, 0) << name.toStdString();
        page.userList()->SetSelectedItem(row);
    }

    void selectCompany(CViewUserManage& page, const QString& name)
    {
        const int row = RowOf(*page.companyList(), kCompanyNameColumn, name);
        ASSERT_GE(row, 0) << name.toStdString();
        page.companyList()->SetSelectedItem(row);
    }
};

TEST_F(UsersPageTest, ListsShowUsersWithTheirCompanyAndDepartmentAndCompaniesWithTheirOperators)
{
    signIn(admintest::kAdmin);
    QString message;
    // Gives company 101 to user 1001, so that the operators cell checked below has two names to
    // join with a comma. The id list has a comma after its last id too, the form the page itself
    // sends.
    ASSERT_EQ(theWebClient.AssignOrg(QStringLiteral("1001"), QStringLiteral("101,"), QString(), &message), 0);
    const auto page = openPage();

    // Employees and administrators are not listed; a user without a department has an empty cell.
    const CListCtrlCl& users = *page->userList();
    EXPECT_EQ(ColumnTexts(users, kUserNameColumn), (QStringList{"周敏", "李娜", "赵磊"}));
    EXPECT_EQ(RowTexts(users, 1), (QStringList{"演示代理记账有限公司", "财务权限", "记账一部", "李娜", "13900000002",
                                               "user1002@demo.example"}));
    // Row 2 is 赵磊, the user without a department.
    EXPECT_EQ(users.GetItemText(2, 2), QString());
    // users() runs parallel to the rows: entry 1 is 李娜, as row 1 is.
    EXPECT_EQ(page->users()[1].department, QStringLiteral("记账一部"));

    const CListCtrlCl& companies = *page->companyList();
    EXPECT_EQ(companies.GetColumnTitle(0), QString());
    // The id column is hidden and has no width, yet its cells keep their text: the row below still
    // begins with "101".
    EXPECT_TRUE(companies.isColumnHidden(0));
    EXPECT_EQ(companies.GetColumnWidth(0), 0);
    const int qinghe = RowOf(companies, kCompanyNameColumn, QStringLiteral("杭州青禾贸易有限公司"));
    ASSERT_GE(qinghe, 0);
    EXPECT_EQ(RowTexts(companies, qinghe),
              (QStringList{"101", "杭州青禾贸易有限公司", "91330100MA2DEMO101", "周敏,李娜", ""}));

    // The search buttons and every staff command are offered to the super administrator.
    for (auto id : {CViewUserManage::ButtonUserTemplate, CViewUserManage::ButtonImportUsers,
                    CViewUserManage::ButtonAddUser, CViewUserManage::ButtonModifyUser, CViewUserManage::ButtonDeleteUser})
        EXPECT_FALSE(page->button(id)->isHidden()) << id;
}

TEST_F(UsersPageTest, StaffCommandsAreHiddenFromEveryOtherRoleWhileCompanyCommandsStay)
{
    for (const char* mobile : {admintest::kFinance, admintest::kCashier}) {
        SCOPED_TRACE(mobile);
        signIn(mobile);
        const auto page = openPage();
        // The page is never shown here, so isVisible() would be false for every button. isHidden()
        // tells only whether a button itself was hidden, which is what the role decides.
        for (auto id : {CViewUserManage::ButtonUserTemplate, CViewUserManage::ButtonImportUsers,
                        CViewUserManage::ButtonAddUser, CViewUserManage::ButtonModifyUser,
                        CViewUserManage::ButtonDeleteUser})
            EXPECT_TRUE(page->button(id)->isHidden()) << id;
        for (auto id : {CViewUserManage::ButtonAddCompany, CViewUserManage::ButtonModifyCompany,
                        CViewUserManage::ButtonDeleteCompany, CViewUserManage::ButtonSearchUsers,
                        CViewUserManage::ButtonSearchCompanies})
            EXPECT_FALSE(page->button(id)->isHidden()) << id;
        EXPECT_GT(page->userList()->GetItemCount(), 0);
    }
}

// A failed read of either list, a search or a load, refused or not answered in time, keeps the rows
// shown, and the status line says the list was not read and why; the next read that succeeds takes
// the words away.
TEST_F(UsersPageTest, SearchesFilterByNameAndAFailedReadKeepsTheRowsAndSaysWhy)
{
    using namespace std::chrono_literals;
    signIn(admintest::kAdmin);
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    const auto page = openPage();
    // As a child of the frame the page has a status line to write to, which the test reads back
    // through frame.statusText().
    page->setParent(&frame);
    page->userFilter()->setText(QStringLiteral("李"));
    page->OnSearchUsers();
    EXPECT_EQ(ColumnTexts(*page->userList(), kUserNameColumn), QStringList{QStringLiteral("李娜")});
    // sent() gives one field's value from each request to a path, in the order they arrived, so
    // back() is the latest search and not the read made when the page opened.
    EXPECT_EQ(sent("/users/getUsers", "name").back(), "李");

    page->companyFilter()->setText(QStringLiteral("苏州"));
    page->OnSearchCompanies();
    EXPECT_EQ(ColumnTexts(*page->companyList(), kCompanyNameColumn), QStringList{QStringLiteral("苏州明远科技有限公司")});

    // A load brings back all six companies although the search before it had left one row, so the
    // rows kept through the failures below differ from those of that search.
    page->LoadCompanies();
    const QStringList companies = ColumnTexts(*page->companyList(), kCompanyNameColumn);
    EXPECT_EQ(companies.size(), 6);
    // This answer stands until clearAnswers, so the load and the search below both fail on it. Its
    // msg, 失败, is the reason that the status line repeats.
    server.setAnswer("/agent/org/getOrgs", ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    page->LoadCompanies();
    EXPECT_EQ(ColumnTexts(*page->companyList(), kCompanyNameColumn), companies);
    EXPECT_EQ(frame.statusText(), QStringLiteral("公司列表未能读取：失败 仍显示此前读取的内容。"));
    page->OnSearchCompanies();
    EXPECT_EQ(ColumnTexts(*page->companyList(), kCompanyNameColumn), companies);
    EXPECT_EQ(frame.statusText(), QStringLiteral("公司列表未能读取：失败 仍显示此前读取的内容。"));
    server.clearAnswers("/agent/org/getOrgs");

    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::TransferLimits shortPosts = limits;
    shortPosts.postTotal = 1500ms;
    webservice::SetTransferLimits(shortPosts);
    server.setAnswer("/users/getUsers", ScriptedAnswer::PassThrough().after(10s));
    page->LoadUsers();
    webservice::SetTransferLimits(limits);
    server.clearAnswers("/users/getUsers");
    // Still the single row of the search for 李, since the load that timed out replaced nothing.
    EXPECT_EQ(ColumnTexts(*page->userList(), kUserNameColumn), QStringList{QStringLiteral("李娜")});
    EXPECT_EQ(frame.statusText(), QStringLiteral("员工列表未能读取：%1 仍显示此前读取的内容。")
                                      .arg(AnswerFailureText(kNoTimelyAnswerCode, QString())));

    // The users read: their word goes, and the company list's, not read since, shows again.
    page->LoadUsers();
    EXPECT_GT(page->userList()->GetItemCount(), 1);
    EXPECT_EQ(frame.statusText(), QStringLiteral("公司列表未能读取：失败 仍显示此前读取的内容。"));
    page->LoadCompanies();
    EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();

    // Each list's word goes with a good read of that list, not of the other one: the company list's
    // word stands while only the users were read, and shows again once the users' word goes.
    server.setAnswer("/agent/org/getOrgs", ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    page->LoadCompanies();
    const QString companiesWord = QStringLiteral("公司列表未能读取：失败 仍显示此前读取的内容。");
    EXPECT_EQ(frame.statusText(), companiesWord);
    page->LoadUsers();
    EXPECT_EQ(frame.statusText(), companiesWord);
    server.setAnswer("/users/getUsers", ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    page->LoadUsers();
    EXPECT_TRUE(frame.statusText().startsWith(QStringLiteral("员工列表未能读取："))) << frame.statusText().toStdString();
    server.clearAnswers("/users/getUsers");
    // The users' word was the later one and covered the company list's. With the users read again,
    // the older word must come back, because the company list still has not been read.
    page->LoadUsers();
    EXPECT_EQ(frame.statusText(), companiesWord);
    server.clearAnswers("/agent/org/getOrgs");
    page->LoadCompanies();
    EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();
    // None of the failed reads above opened a message box; the status line alone reported them.
    EXPECT_EQ(messages.count(), 0);
    // Takes the page out of the frame's children before both are destroyed, leaving the unique_ptr
    // as its one owner.
    page->setParent(nullptr);
}

TEST_F(UsersPageTest, EveryPageOfAListBeyondFiveHundredUsersIsListed)
{
    signIn(admintest::kAdmin);
    // 600 users added to the three of the demo data make 603, which takes two pages at 500 a page:
    // 500 rows, then 103.
    std::vector<UserInfo> many(600);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].orgId = 100;
        many[i].name = QStringLiteral("员工%1").arg(i);
        // Padded to eight digits after 137, so each user gets a number of his own with eleven
        // digits: i = 7 gives 13700000007.
        many[i].mobile = QStringLiteral("137%1").arg(i, 8, 10, QLatin1Char('0'));
        many[i].userRole = QStringLiteral("财务权限");
    }
    AddUserResult added;
    QString message;
    ASSERT_EQ(theWebClient.AddUser(many, &added, &message), 0);
    ASSERT_EQ(added.successSize, 600);
    // Forgets the requests made so far, so that the fields checked below come from the page's own
    // reads.
    server.clearRequests();

    const auto page = openPage();
    EXPECT_EQ(page->userList()->GetItemCount(), 603);
    EXPECT_EQ(sent("/users/getUsers", "page"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sent("/users/getUsers", "length"), (std::vector<std::string>{"500", "500"}));
    // The users are asked for by company: every id goes in one list, with a comma after the last
    // one too.
    EXPECT_EQ(sent("/users/getUsers", "orgId").front(), "100,101,102,103,104,105,");
}

TEST_F(UsersPageTest, AnAbsurdPageCountIsRefusedOnceAndARepeatedPageEndsTheList)
{
    signIn(admintest::kAdmin);
    const std::string users = R"("users":[{"uid":1002,"name":"李娜","mobile":"13900000002","orgId":100,"userRole":"财务权限"}])";
    server.setAnswer("/users/getUsers",
                     ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"totalPage":2147483647,)" + users + "}}"));
    server.clearRequests();
    const auto page = openPage();
    EXPECT_EQ(server.requestsFor("/users/getUsers").size(), 1u);
    EXPECT_EQ(page->userList()->GetItemCount(), 0);
    EXPECT_EQ(messages.texts(), QStringList{PageWalk::RefusedCountText(2147483647)});

    // Nine pages are announced, but page 2 repeats page 1. The walk stops there instead of asking
    // for pages 3 to 9, and 李娜 is listed once, not twice.
    server.setAnswer("/users/getUsers", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"totalPage":9,)" + users + "}}"));
    server.clearRequests();
    page->LoadUsers();
    EXPECT_EQ(sent("/users/getUsers", "page"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ColumnTexts(*page->userList(), kUserNameColumn), QStringList{QStringLiteral("李娜")});
    // The one message is the refusal from the first half; a repeated page ends the list without a
    // word.
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(UsersPageTest, UnknownCompaniesAndDepartmentsShowEmptyCellsAndNoCompaniesAsksForNobody)
{
    signIn(admintest::kAdmin);
    // The first user's department id is taken from the configuration, which is why sign-in comes
    // first: his company and department can be looked up. The second user's ids, 999 and 999,
    // match nothing, so cells 0 and 2 stay empty while the rest of his row is shown.
    server.setAnswer("/users/getUsers", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"totalPage":1,"users":[
        {"uid":1002,"name":"李娜","mobile":"13900000002","orgId":100,"depId":)"
        + std::to_string(theConfig.m_vecDepartment.front().front().depId) + R"(,"userRole":"财务权限"},
        {"uid":9,"name":"外人","mobile":"13900000009","orgId":999,"depId":999,"userRole":"财务权限"}]}})"));
    const auto page = openPage();
    ASSERT_EQ(page->userList()->GetItemCount(), 2);
    EXPECT_FALSE(page->userList()->GetItemText(0, 0).isEmpty());
    EXPECT_FALSE(page->userList()->GetItemText(0, 2).isEmpty());
    EXPECT_EQ(RowTexts(*page->userList(), 1), (QStringList{"", "财务权限", "", "外人", "13900000009", ""}));

    // Without companies there are no ids to ask for, so LoadUsers empties the list and sends no
    // request. The two rows shown before must not remain.
    theConfig.m_vecCompany.clear();
    server.clearRequests();
    page->LoadUsers();
    EXPECT_EQ(page->userList()->GetItemCount(), 0);
    EXPECT_TRUE(server.requestsFor("/users/getUsers").empty());
}

TEST_F(UsersPageTest, UserDeletionFollowsTheRoleRulesAndAsksFirst)
{
    using platform::MsgIconError;
    using platform::MsgIconWarning;
    // One attempt at a deletion. texts holds every message expected, in order, and lastFlags
    // belongs to the last of them; deleted says both whether a request goes out and whether the
    // row disappears.
    struct Case
    {
        const char* signedIn;
        const char* target;  // empty: nothing selected
        int answer;          // to the confirmation
        QStringList texts;
        unsigned lastFlags;
        bool deleted;
    };
    const QString confirm = QStringLiteral("确认是否进行删除操作!");
    // A refusal by role comes before the confirmation, so the answer matters only where 赵磊 is the
    // target. The case that really deletes him stands last, as the cancelled one before it still
    // needs him in the list.
    const Case cases[] = {
        {admintest::kAdmin, "", platform::AnswerOk, {"请选择删除数据!"}, MsgIconWarning, false},
        {admintest::kAdmin, "周敏", platform::AnswerOk, {"当前[登录用户]不能删除[超级管理员权限用户]！"}, MsgIconError, false},
        {admintest::kFinance, "李娜", platform::AnswerOk, {"当前[登录用户]不能删除[超级管理员权限用户]或[财务权限用户] ！"}, MsgIconError, false},
        {admintest::kCashier, "李娜", platform::AnswerOk, {"当前[登录用户]无删除权限！"}, MsgIconError, false},
        {admintest::kFinance, "赵磊", platform::AnswerCancel, {confirm}, platform::MsgOkCancel, false},
        {admintest::kFinance, "赵磊", platform::AnswerOk, {confirm}, platform::MsgOkCancel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signedIn) + " deletes " + c.target);
        signIn(c.signedIn);
        const auto page = openPage();
        if (*c.target)
            selectUser(*page, QString::fromUtf8(c.target));
        // Made after the page has opened, so it records only the messages of the deletion and
        // answers each of them with the case's answer.
        testsupport::ScopedMessageResponder answers(c.answer);
        server.clearRequests();
        page->OnDeleteUser();
        EXPECT_EQ(answers.texts(), c.texts);
        EXPECT_EQ(answers.requests().back().flags, c.lastFlags);
        EXPECT_EQ(server.requestsFor("/users/deleteUser").size(), c.deleted ? 1u : 0u);
        if (*c.target) {
            // The row is there exactly when nothing was deleted: a found row (0 or more) must go
            // with deleted being false.
            EXPECT_EQ(RowOf(*page->userList(), kUserNameColumn, QString::fromUtf8(c.target)) >= 0, !c.deleted);
        }
    }
}

TEST_F(UsersPageTest, ARefusedUserDeletionSaysItFailedAndKeepsTheRow)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    selectUser(*page, QStringLiteral("李娜"));
    server.setAnswer("/users/deleteUser", ScriptedAnswer::Json(R"({"code":1004,"msg":"用户不存在"})"));
    page->OnDeleteUser();
    // The second text shows that the confirmation was accepted by the fixture's own message
    // recorder. The user sees the page's general words, not the service's 用户不存在; a refused company
    // deletion does show the service's text.
    EXPECT_EQ(messages.texts(), (QStringList{"确认是否进行删除操作!", "删除失败!"}));
    EXPECT_EQ(messages.requests().back().flags, unsigned(platform::MsgIconError));
    EXPECT_GE(RowOf(*page->userList(), kUserNameColumn, QStringLiteral("李娜")), 0);
}

TEST_F(UsersPageTest, OnlyTheSuperAdministratorDeletesCompaniesAndTheServiceRefusesAForgedRequest)
{
    signIn(admintest::kFinance);
    auto page = openPage();
    selectCompany(*page, QStringLiteral("杭州青禾贸易有限公司"));
    page->OnDeleteCompany();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("当前[登录用户]不能删除[代账公司]！")});
    EXPECT_TRUE(server.requestsFor("/agent/org/deleteOrg").empty());

    // A finance user whose page believes him a super administrator is refused by the service.
    theCurrentUser.userRole = QStringLiteral("超级管理员权限");
    {
        testsupport::ScopedMessageResponder answers;
        page->OnDeleteCompany();
        EXPECT_EQ(answers.texts(), (QStringList{"确认是否进行删除操作!", "没有权限执行此操作"}));
        EXPECT_EQ(answers.requests().back().flags, unsigned(platform::MsgIconError));
    }

    // Every demo company has staff, which the service keeps a company from being deleted for: a
    // new client without users is what the administrator deletes.
    signIn(admintest::kAdmin);
    CompanyInfo client;
    client.orgName = QStringLiteral("无锡新客户有限公司");
    client.dutyNo = QStringLiteral("91320200MA1DEMO106");
    QString message;
    // Added through the client, past the page, so the configuration does not know the company yet.
    // The second sign-in below reads it in, and the search by name then finds the id that the
    // service gave it.
    ASSERT_EQ(theWebClient.AddOrg(theCurrentUser.uid, {client}, nullptr, nullptr, &message), 0) << message.toStdString();
    signIn(admintest::kAdmin);
    const auto added = std::find_if(theConfig.m_vecCompany.begin(), theConfig.m_vecCompany.end(),
                                    [&](const CompanyInfo& company) { return company.orgName == client.orgName; });
    ASSERT_NE(added, theConfig.m_vecCompany.end());
    // Copied now, because the deletion takes the company out of the vector and the iterator must
    // not be used after that.
    const int clientId = added->orgId;
    page = openPage();
    testsupport::ScopedMessageResponder answers;
    page->companyList()->SetSelectedItem(-1);
    page->OnDeleteCompany();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("请选择一条公司数据!")});
    EXPECT_EQ(answers.requests().back().flags, unsigned(platform::MsgOk));

    selectCompany(*page, client.orgName);
    page->OnDeleteCompany();
    EXPECT_EQ(sent("/agent/org/deleteOrg", "orgId"), std::vector<std::string>{std::to_string(clientId)});
    EXPECT_LT(RowOf(*page->companyList(), kCompanyNameColumn, client.orgName), 0);
    // Lookups no longer find the deleted company.
    for (const CompanyInfo& company : theConfig.m_vecCompany)
        EXPECT_NE(company.orgId, clientId);
    // The configuration keeps one list of departments for each company, so a deleted company must
    // take its list with it.
    EXPECT_EQ(theConfig.m_vecDepartment.size(), theConfig.m_vecCompany.size());
}

TEST_F(UsersPageTest, EditingOnesOwnRecordUpdatesTheSignedInUserAndTheToolbarAtOnce)
{
    signIn(admintest::kAdmin);
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    CViewToolBar toolbar(services, nullptr);
    document.attachToolbar(&toolbar);
    toolbar.RefreshUserName();
    const auto page = openPage(&document);

    bool mobileEnabled = true;
    // Registered before the double click, because the dialog is modal: OnUserDblClk returns only
    // once this callback has filled in and confirmed it. mobileEnabled starts as true, so a
    // callback that never ran would fail the check below.
    modaldriver::WhenShown<CDlgUserManageUserAdd>([&](CDlgUserManageUserAdd* dialog) {
        mobileEnabled = dialog->findChild<QLineEdit*>(QStringLiteral("mobile"))->isEnabled();
        // Typed with blanks on purpose: the name is saved, listed and shown on the toolbar as 周敏华,
        // without them.
        dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("周 敏 华"));
        dialog->findChild<QLineEdit*>(QStringLiteral("department"))->setText(QStringLiteral("总经办"));
        dialog->OnConfirm();
    });
    page->OnUserDblClk(RowOf(*page->userList(), kUserNameColumn, QStringLiteral("周敏")));

    EXPECT_FALSE(mobileEnabled);
    EXPECT_EQ(theCurrentUser.name, QStringLiteral("周敏华"));
    EXPECT_EQ(theCurrentUser.department, QStringLiteral("总经办"));
    EXPECT_TRUE(toolbar.userNameText().contains(QStringLiteral("周敏华"))) << toolbar.userNameText().toStdString();
    const int row = RowOf(*page->userList(), kUserNameColumn, QStringLiteral("周敏华"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(page->userList()->GetItemText(row, 2), QStringLiteral("总经办"));
    // The user's quota travels back unchanged.
    EXPECT_EQ(sent("/users/updateUser", "quota"), std::vector<std::string>{R"({"交通费":"500","住宿费":"1200"})"});
    EXPECT_EQ(sent("/users/updateUser", "orgId"), std::vector<std::string>{"100"});
}

TEST_F(UsersPageTest, AnAddedCompanyIsOfferedWithItsRealIdAndAUserAddedWithItIsNamedItsOperator)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    modaldriver::WhenShown<CDlgCompanySetCompanyAdd>([](CDlgCompanySetCompanyAdd* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("orgName"))->setText(QStringLiteral("宁波新帆物流有限公司"));
        dialog->findChild<QLineEdit*>(QStringLiteral("dutyNo"))->setText(QStringLiteral("91330200MA2NEW0001"));
        dialog->OnConfirm();
    });
    page->OnAddCompany();
    const auto added = std::find_if(theConfig.m_vecCompany.begin(), theConfig.m_vecCompany.end(),
                                    [](const CompanyInfo& c) { return c.orgName == QStringLiteral("宁波新帆物流有限公司"); });
    ASSERT_NE(added, theConfig.m_vecCompany.end());
    // The id has to be the service's own, not a placeholder, because the user added next is
    // assigned to the company by it.
    const int newId = added->orgId;
    EXPECT_GT(newId, 0);
    EXPECT_EQ(theConfig.m_vecDepartment.size(), theConfig.m_vecCompany.size());
    ASSERT_GE(RowOf(*page->companyList(), kCompanyNameColumn, added->orgName), 0);

    modaldriver::WhenShown<CDlgUserManageUserAdd>([newId](CDlgUserManageUserAdd* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("department"))->setText(QStringLiteral("物流部"));
        dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("孙悦"));
        dialog->findChild<QLineEdit*>(QStringLiteral("mobile"))->setText(QStringLiteral("13600000066"));
        CListCtrlCl* rights = dialog->rightsList();
        const int row = RowOf(*rights, 1, QStringLiteral("宁波新帆物流有限公司"));
        ASSERT_GE(row, 0);
        rights->SetCheck(row, true);
        dialog->OnConfirm();
        // A dialog that refuses its input stays open with the reason in errorText(), so being
        // closed means that the user was accepted.
        EXPECT_FALSE(dialog->isVisible()) << dialog->errorText().toStdString();
    });
    page->OnAddUser();
    // Ticking the company's row in the rights list is what sends this assignment: the new id
    // alone, followed by a comma.
    EXPECT_EQ(sent("/agent/org/assignOrg", "addOrgIds"), std::vector<std::string>{std::to_string(newId) + ","});
    EXPECT_GE(RowOf(*page->userList(), kUserNameColumn, QStringLiteral("孙悦")), 0);
    const int companyRow = RowOf(*page->companyList(), kCompanyNameColumn, QStringLiteral("宁波新帆物流有限公司"));
    EXPECT_TRUE(page->companyList()->GetItemText(companyRow, 3).contains(QStringLiteral("孙悦")));
    // The department typed for the new user is known to the configuration afterwards.
    bool known = false;
    // Every company's list is searched, since the test asks only that the department is known, not
    // under which company.
    for (const auto& list : theConfig.m_vecDepartment)
        for (const DepartInfo& d : list) known |= d.department == QStringLiteral("物流部");
    EXPECT_TRUE(known);
}

TEST_F(UsersPageTest, TheUserListHasTheKeyboardAgainAfterANewUserWasAdded)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    // Only a widget in an active window can have the keyboard focus, and the window system grants
    // activation some time after the request. The page is therefore shown, and each step is waited
    // for.
    page->show();
    page->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isActiveWindow(); }));
    QWidget* users = page->userList();
    users->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return users->hasFocus(); }));
    modaldriver::WhenShown<CDlgUserManageUserAdd>([](CDlgUserManageUserAdd* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("department"))->setText(QStringLiteral("物流部"));
        dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("孙悦"));
        dialog->findChild<QLineEdit*>(QStringLiteral("mobile"))->setText(QStringLiteral("13600000067"));
        // Ticks the first company offered; which one it is does not matter to this test.
        dialog->rightsList()->SetCheck(0, true);
        dialog->OnConfirm();
        EXPECT_FALSE(dialog->isVisible()) << dialog->errorText().toStdString();
    });
    page->OnAddUser();
    // Makes sure that the user was really added, which also means that the list was filled anew
    // before the focus is checked.
    ASSERT_GE(RowOf(*page->userList(), kUserNameColumn, QStringLiteral("孙悦")), 0);
    // The desktop activates the page's window again once the dialog has gone.
    page->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isActiveWindow(); }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return users->hasFocus(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(UsersPageTest, ModifyingWithoutASelectionAsksForOneAndDoubleClicksOnEmptySpaceDoNothing)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    page->userList()->SetSelectedItem(-1);
    page->OnModifyUser();
    page->OnModifyCompany();
    EXPECT_EQ(messages.texts(), (QStringList{"请选择修改数据!", "请选择一条公司数据!"}));
    EXPECT_EQ(messages.requests()[0].flags, unsigned(platform::MsgIconWarning));
    EXPECT_EQ(messages.requests()[1].flags, unsigned(platform::MsgOk));
    // -1 is the row reported for a double click on empty space. No dialog may open and no further
    // message may appear, so the count stays at the two from the modify commands.
    page->OnUserDblClk(-1);
    page->OnCompanyDblClk(-1);
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

// The fixture class can still be used after its unnamed namespace has closed, since this is the
// same source file.
TEST_F(UsersPageTest, EveryTextOfThePageFitsItsControl)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    // The page is shown so that its controls are laid out and visible before their texts are
    // measured.
    page->show();
    const QStringList cut = testsupport::CutTexts(page.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The filter captions' words end a few pixels before their search boxes: "公司名称:" touched its box.
TEST_F(UsersPageTest, TheFilterCaptionsKeepClearOfTheirBoxes)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    page->show();
    for (QLineEdit* filter : {page->userFilter(), page->companyFilter()}) {
        // The caption is found by position: among the visible labels that end left of the box and
        // overlap it in height, the one furthest to the right. Another label further left on the
        // same line is passed over.
        const QLabel* caption = nullptr;
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisible() && label->geometry().right() < filter->x() && label->geometry().bottom() >= filter->y() &&
                label->y() <= filter->geometry().bottom() && (!caption || label->x() > caption->x()))
                caption = label;
        ASSERT_NE(caption, nullptr);
        SCOPED_TRACE(caption->text().toStdString());
        // Measures where the words end, not the label, whose frame may be wider than its text. A
        // caption at x = 10 with no inner margin and words 60 pixels wide ends at 70, so its box
        // may start at 73 at the earliest.
        const int wordsEnd = caption->x() + caption->contentsRect().left() + caption->fontMetrics().horizontalAdvance(caption->text());
        EXPECT_GE(filter->x() - wordsEnd, 3) << "the words end at " << wordsEnd << ", the box starts at " << filter->x();
    }
}
