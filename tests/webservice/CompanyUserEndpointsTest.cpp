/*
 * Runs the company and user calls of theWebClient against a scripted server and checks both
 * directions: the names and order of the form fields that go out, and how the JSON answer ends up
 * in the caller's structures. A test sets an answer for a path, makes the call, then compares the
 * return code, the out-parameters and server.lastRequest(). An answer stays in force for its path
 * until the next setAnswer, and lastRequest() has to be read before another call replaces it.
 * Out-parameters are often filled beforehand, because the calls differ in whether they replace,
 * append to, clear or keep what was there.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "standin/StandinCodec.h"

using endpointcheck::FieldOrder;
using standin::ScriptedAnswer;

namespace {

using Names = std::vector<std::string>;

// Gives each text its own letter, so two swapped fields show up in a comparison. orgId and
// createTime are set as well: the list text must leave both out, while UpdateOrg does send orgId.
CompanyInfo Letters()
{
    CompanyInfo company;
    company.orgName = "a";
    company.dutyNo = "b";
    company.address = "c";
    company.mobile = "d";
    company.openingBank = "e";
    company.accountNo = "f";
    company.mome = "g";
    company.orgId = 99;
    company.createTime = "never sent";
    return company;
}

}  // namespace

using CompanyEndpoints = WebServiceFixture;
using UserEndpoints = WebServiceFixture;

TEST_F(CompanyEndpoints, CompanyListTextKeepsKeyOrderAndEscapesTexts)
{
    // An empty list still yields the "orgs" key with an empty array.
    EXPECT_EQ(CWebServiceClient::CompanyListText({}), QStringLiteral(R"({"orgs":[]})"));
    CompanyInfo quoted = Letters();
    // Holds a bare quote and a bare backslash. The expected text has them as \" and \\, with the
    // Chinese characters left as they are.
    quoted.orgName = QStringLiteral(R"(甲"乙\丙)");
    // Compared as plain text and not as parsed JSON, so a changed key order or an added space
    // fails here.
    EXPECT_EQ(CWebServiceClient::CompanyListText({Letters(), quoted}),
              QStringLiteral(R"({"orgs":[{"orgName":"a","dutyNo":"b","address":"c","mobile":"d","openingBank":"e",)"
                             R"("accountNo":"f","mome":"g"},{"orgName":"甲\"乙\\丙","dutyNo":"b","address":"c",)"
                             R"("mobile":"d","openingBank":"e","accountNo":"f","mome":"g"}]})"));
}

TEST_F(CompanyEndpoints, AddOrgSendsTheListAndReadsRefusalsWhateverTheCode)
{
    // The second refused company has no errorInfo and the first no mome, which shows how absent
    // keys are read.
    server.setAnswer("/agent/org/addOrg", ScriptedAnswer::Json(R"({"code":7,"msg":"部分失败/重复","data":{"errorSize":2,
        "errorOrgs":[{"orgName":"x","dutyNo":"1","errorInfo":"税号已存在"},{"orgName":"y","mome":"m"}]}})"));
    std::vector<CompanyInfo> refused;
    std::vector<QString> reasons;
    QString msg;
    // The service's code 7 comes back unchanged, and the refused companies are read although it is
    // not 0.
    EXPECT_EQ(theWebClient.AddOrg(5, {Letters()}, &refused, &reasons, &msg), 7);
    const auto request = server.lastRequest();
    // The caller passes neither mome nor format; the client adds both after its own fields.
    EXPECT_EQ(FieldOrder(*request), (Names{"uid", "obj", "mome", "format"}));
    EXPECT_EQ(request->text("obj").value_or(""), CWebServiceClient::CompanyListText({Letters()}).toStdString());
    // The slash of the answer's message arrives as a dash. DelOrgSetups and AddUser, further down,
    // hand their message over with the slash kept.
    EXPECT_EQ(msg, QStringLiteral("部分失败-重复"));
    ASSERT_EQ(refused.size(), 2u);
    // reasons runs parallel to refused. A missing errorInfo adds an empty string, so the same
    // index stays valid in both lists.
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_EQ(refused[0].dutyNo, QStringLiteral("1"));
    EXPECT_EQ(refused[1].mome, QStringLiteral("m"));
    EXPECT_EQ(reasons[0], QStringLiteral("税号已存在"));
    EXPECT_EQ(reasons[1], QString());
}

TEST_F(CompanyEndpoints, GetOrgsReadsOnCodeZeroWithOperatorsInNameOrder)
{
    // One placeholder entry, to tell a kept list from a cleared or replaced one.
    std::vector<CompanyInfo> companies(1);
    QString msg;
    server.setAnswer("/agent/org/getOrgs", ScriptedAnswer::Json(R"({"code":3,"msg":"失败"})"));
    EXPECT_EQ(theWebClient.GetOrgs(5, "青", companies, &msg), 3);
    EXPECT_EQ(companies.size(), 1u);  // kept on failure
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"uid", "orgName", "mome", "format"}));

    server.setAnswer("/agent/org/getOrgs", ScriptedAnswer::Json(R"({"code":0,"msg":"查询完成","data":[
        {"orgId":8,"orgName":"青禾","mome":null,"operator":{"7":"张","12":"李","x":"无号"}},{"orgId":9}]})"));
    // The answer has two companies and the list held one. A size of 2 and not 3 shows that success
    // replaces the list.
    EXPECT_EQ(theWebClient.GetOrgs(5, "青", companies, &msg), 0);
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[0].orgName, QStringLiteral("青禾"));
    ASSERT_EQ(companies[0].operators.size(), 3u);
    // Operators come in the text order of their keys, not by number or by place in the answer:
    // "12" sorts before "7" because '1' is less than '7', and "x" comes last.
    EXPECT_EQ(companies[0].operators[0].number, 12);
    EXPECT_EQ(companies[0].operators[1].number, 7);
    // A key that is no number gives 0, and the operator is kept with its text.
    EXPECT_EQ(companies[0].operators[2].number, 0);
    EXPECT_EQ(companies[0].operators[2].text, QStringLiteral("无号"));
    EXPECT_TRUE(companies[1].operators.empty());

    // Success without "data" means no companies, so the two from the previous call are cleared.
    server.setAnswer("/agent/org/getOrgs", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.GetOrgs(5, "", companies, &msg), 0);
    EXPECT_TRUE(companies.empty());
}

TEST_F(CompanyEndpoints, UpdateDeleteAssignAndSettingsSetRequests)
{
    server.setAnswer("/agent/org/updateOrg", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    CompanyInfo company = Letters();
    // Emptied to show that an empty value is still sent under its key, in its usual place.
    company.mome.clear();
    // Passing nullptr for the message is allowed here, as in DeleteOrg below.
    EXPECT_EQ(theWebClient.UpdateOrg(5, company, nullptr), 0);
    auto request = server.lastRequest();
    EXPECT_EQ(FieldOrder(*request), (Names{"uid", "orgId", "orgName", "dutyNo", "address", "mobile", "openingBank",
                                           "accountNo", "mome", "format"}));
    // Looks at the raw body: an empty value is encoded as nothing at all, and the format value
    // goes out as plain text.
    EXPECT_NE(request->body.find("&mome=&format=json"), std::string::npos);

    server.setAnswer("/agent/org/deleteOrg", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.DeleteOrg(5, 8, nullptr), 0);
    // The full body is compared: the ids are encoded, format is not, and this request has no mome
    // field.
    EXPECT_EQ(server.lastRequest()->body, "uid=" + standin::StandinCodec::EncodeValue("5") + "&orgId=" +
                                              standin::StandinCodec::EncodeValue("8") + "&format=json");

    // A marker text that tells whether a call wrote to msg.
    QString msg = "untouched";
    server.setAnswer("/agent/org/assignOrg", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.AssignOrg("12", "3,8,", "", &msg), 0);
    EXPECT_EQ(msg, QStringLiteral("untouched"));
    // delOrgIds is sent although it is empty, and the next check shows that the trailing comma of
    // the id list is kept.
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"treasurerId", "addOrgIds", "delOrgIds", "mome", "format"}));
    EXPECT_EQ(server.lastRequest()->text("addOrgIds").value_or(""), "3,8,");
    // Code 0 with a message other than 成功 still returns 0, but msg is emptied. The service's own
    // text does not reach the caller.
    server.setAnswer("/agent/org/assignOrg", ScriptedAnswer::Json(R"({"code":0,"msg":"别的"})"));
    EXPECT_EQ(theWebClient.AssignOrg("12", "3,", "", &msg), 0);
    EXPECT_EQ(msg, QString());
    msg = "untouched";
    // A failure empties msg too, so after AssignOrg the return code is what tells success from
    // failure, not the text.
    server.setAnswer("/agent/org/assignOrg", ScriptedAnswer::Json(R"({"code":9,"msg":"失败"})"));
    EXPECT_EQ(theWebClient.AssignOrg("12", "3,", "", &msg), 9);
    EXPECT_EQ(msg, QString());

    msg = "untouched";
    // DelOrgSetups also leaves msg alone on success, but unlike AssignOrg it passes on the
    // service's text when the code is not 0.
    server.setAnswer("/setups/delOrgSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.DelOrgSetups(5, 8, 30, &msg), 0);
    EXPECT_EQ(msg, QStringLiteral("untouched"));
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"uid", "orgId", "setId", "mome", "format"}));
    server.setAnswer("/setups/delOrgSetups", ScriptedAnswer::Json(R"({"code":2,"msg":"a/b"})"));
    EXPECT_EQ(theWebClient.DelOrgSetups(5, 8, 30, &msg), 2);
    EXPECT_EQ(msg, QStringLiteral("a/b"));
}

TEST_F(CompanyEndpoints, SelOrgSetupsListsCompaniesWithTheirSettingsSets)
{
    server.setAnswer("/setups/selOrgSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[
        {"orgId":8,"setId":30,"orgName":"青禾","mome":"not read","createTime":"2026"},{"orgId":9,"setId":0}]})"));
    const auto companies = theWebClient.SelOrgSetups(1, 5);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"orgId", "uid", "mome", "format"}));
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[0].setId, 30);
    EXPECT_EQ(companies[0].createTime, QStringLiteral("2026"));
    // mome is in the answer but is not copied, so it stays empty for companies listed this way.
    EXPECT_EQ(companies[0].mome, QString());
    EXPECT_EQ(companies[1].orgId, 9);
    // The code decides, not the message: with code 4 the company in "data" is ignored even though
    // the text says 成功.
    server.setAnswer("/setups/selOrgSetups", ScriptedAnswer::Json(R"({"code":4,"msg":"成功","data":[{"orgId":8}]})"));
    EXPECT_TRUE(theWebClient.SelOrgSetups(1, 5).empty());
}

TEST_F(UserEndpoints, GetUsersGuardsFiltersRolesAndReadsQuotaInNameOrder)
{
    std::vector<UserInfo> users;
    // An empty company list, page 0 and length 0 are each refused with -1 before a request leaves,
    // which the request count confirms.
    EXPECT_EQ(theWebClient.GetUsers("", 1, 500, "", "", users), -1);
    EXPECT_EQ(theWebClient.GetUsers("3,", 0, 500, "", "", users), -1);
    EXPECT_EQ(theWebClient.GetUsers("3,", 1, 0, "", "", users), -1);
    EXPECT_EQ(server.requestCount(), 0u);

    // Four users with four roles. Those with 超级管理员权限 and 财务权限 are kept; those with 员工权限 and 管理员权限
    // are dropped. "quota" is JSON inside a string, so it has to be parsed a second time.
    server.setAnswer("/users/getUsers", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"total":4,"totalPage":3,"users":[
        {"uid":1,"userRole":"超级管理员权限","quota":"{\"b\":\"2\",\"a\":\"1\"}","email":null,"mobile":null},
        {"uid":2,"userRole":"员工权限"},{"uid":3,"userRole":"财务权限","quota":""},{"uid":4,"userRole":"管理员权限"}]}})"));
    // This entry takes index 0, so the two kept users follow at 1 and 2, three in total. A caller
    // that wants a fresh page must clear the list first.
    users.push_back(UserInfo{});
    int totalPage = -1;
    EXPECT_EQ(theWebClient.GetUsers("3,8,", 1, 500, "", "", users, &totalPage), 0);
    EXPECT_EQ(totalPage, 3);
    // userRole and name are sent although both are empty here.
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"orgId", "userRole", "name", "page", "length", "mome", "format"}));
    ASSERT_EQ(users.size(), 3u);  // appended to what was there
    EXPECT_EQ(users[1].uid, 1);
    EXPECT_EQ(users[2].uid, 3);
    ASSERT_EQ(users[1].quota.size(), 2u);
    // The quota text has b before a; the entries come out sorted by key.
    EXPECT_EQ(users[1].quota[0].key, QStringLiteral("a"));
    EXPECT_EQ(users[1].quota[1].value, QStringLiteral("2"));
    EXPECT_TRUE(users[2].quota.empty());
}

TEST_F(UserEndpoints, GetUserInfoAppendsQuotaAndKeepsAnEmailThatIsNull)
{
    // email and mobile are both null but are treated differently: the email the caller had stays,
    // the mobile is overwritten with an empty text.
    server.setAnswer("/users/getUserInfo", ScriptedAnswer::Json(
        R"({"code":0,"msg":"成功","data":{"uid":7,"name":"张","email":null,"mobile":null,"quota":"{\"住宿\":\"300\"}"}})"));
    UserInfo user;
    user.email = "keep@x";
    user.mobile = "gone";
    user.quota = {{"交通", "100"}};
    EXPECT_EQ(theWebClient.GetUserInfo(7, &user), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"uid", "mome", "format"}));
    EXPECT_EQ(user.email, QStringLiteral("keep@x"));
    EXPECT_EQ(user.mobile, QString());
    // One entry was there and one is read, so quota grows to 2. Calling this twice with the same
    // user would add the service's entries again.
    ASSERT_EQ(user.quota.size(), 2u);
    EXPECT_EQ(user.quota[1].key, QStringLiteral("住宿"));
}

TEST_F(UserEndpoints, QuotaAndUserListTexts)
{
    EXPECT_EQ(CWebServiceClient::QuotaText({}), QStringLiteral("{}"));
    EXPECT_EQ(CWebServiceClient::QuotaText({{"a", "1"}, {"b\"", "2"}}), QStringLiteral(R"({"a":"1","b\"":"2"})"));
    UserInfo user;
    // Goes to the top level of the text, beside "users", and is not repeated inside the user's
    // entry.
    user.orgId = 5;
    user.userRole = "a";
    user.department = "b";
    user.name = "c";
    user.mobile = "d";
    user.email = "e";
    // Unlike the company list, the keys are in alphabetical order and the text ends with a line
    // feed. An empty quota is sent as the string "{}".
    EXPECT_EQ(CWebServiceClient::UserListText({user}),
              QStringLiteral("{\"orgId\":5,\"users\":[{\"department\":\"b\",\"email\":\"e\",\"mobile\":\"d\",\"name\":\"c\","
                             "\"quota\":\"{}\",\"userRole\":\"a\"}]}\n"));
    user.quota = {{"交通", "1"}};
    // quota is a JSON text stored as a string, so its own quotes are escaped once more. indexOf
    // gives -1 when the text is not found.
    EXPECT_NE(CWebServiceClient::UserListText({user}).indexOf(QStringLiteral(R"("quota":"{\"交通\":\"1\"}")")), -1);
}

TEST_F(UserEndpoints, AddUserReadsRefusedThenAddedUsers)
{
    // The added users sit one level deeper than the refused ones, under "users" within "users".
    server.setAnswer("/users/addUser", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"successSize":1,"errorSize":2,
        "errorUser":[{"name":"甲","mobile":"1","orgName":"青禾","errorInfo":"手机号已存在"},{"name":"乙"}],
        "users":{"users":[{"uid":70,"name":"丙","mobile":"3","userRole":"财务权限","orgId":5,"depId":6}]}}})"));
    UserInfo user;
    user.orgId = 5;
    AddUserResult result;
    EXPECT_EQ(theWebClient.AddUser({user}, &result, nullptr), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"obj", "mome", "format"}));
    EXPECT_EQ(server.lastRequest()->text("obj").value_or(""), CWebServiceClient::UserListText({user}).toStdString());
    EXPECT_EQ(result.successSize, 1);
    EXPECT_EQ(result.errorSize, 2);
    // Two refused users come first and the added one last. errorInfo covers just the refused, so
    // an index below errorInfo.size() is a refusal and the rest were added.
    ASSERT_EQ(result.users.size(), 3u);
    ASSERT_EQ(result.errorInfo.size(), 2u);
    EXPECT_EQ(result.errorInfo[1], QString());
    EXPECT_EQ(result.users[0].orgName, QStringLiteral("青禾"));
    EXPECT_EQ(result.users[2].uid, 70);
    EXPECT_EQ(result.users[2].depId, 6);

    QString msg;
    AddUserResult failed;
    // With a code other than 0 the data is not read: successSize stays 0 although the answer says
    // 1.
    server.setAnswer("/users/addUser", ScriptedAnswer::Json(R"({"code":5,"msg":"a/b","data":{"successSize":1}})"));
    EXPECT_EQ(theWebClient.AddUser({user}, &failed, &msg), 5);
    EXPECT_EQ(msg, QStringLiteral("a/b"));
    EXPECT_EQ(failed.successSize, 0);
}

TEST_F(UserEndpoints, UpdateUserSendsTheUserAndReadsTheSavedOneSafely)
{
    server.setAnswer("/users/updateUser", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"uid":7,"depId":2,
        "orgId":5,"createTime":"2026/01/02","name":"张","mobile":"1","userRole":"财务权限","email":"a+b@x"}})"));
    UserInfo user;
    user.uid = 7;
    user.quota = {{"a", "1"}};
    UserInfo saved;
    // The answer has no department, so this value must survive the call.
    saved.department = "kept";
    EXPECT_EQ(theWebClient.UpdateUser(user, &saved, nullptr), 0);
    const auto request = server.lastRequest();
    // The order here differs from UserListText: quota comes before orgId, and uid leads.
    EXPECT_EQ(FieldOrder(*request), (Names{"uid", "userRole", "department", "name", "mobile", "quota", "orgId", "email",
                                           "mome", "format"}));
    EXPECT_EQ(request->text("quota").value_or(""), R"({"a":"1"})");
    // The saved user's texts are converted on reading: 2026/01/02 becomes 2026-01-02, and a+b@x
    // becomes a*b@x. The saved email can therefore differ from what the service holds.
    EXPECT_EQ(saved.createTime, QStringLiteral("2026-01-02"));
    EXPECT_EQ(saved.email, QStringLiteral("a*b@x"));
    EXPECT_EQ(saved.department, QStringLiteral("kept"));
    EXPECT_EQ(saved.orgId, 5);
}

TEST_F(UserEndpoints, DeleteUserDepartmentsAndDepartAndUsers)
{
    // The message is deliberately not 成功; DeleteUser goes by the code alone.
    server.setAnswer("/users/deleteUser", ScriptedAnswer::Json(R"({"code":0,"msg":"不是成功"})"));
    EXPECT_EQ(theWebClient.DeleteUser(7), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"uid", "mome", "format"}));

    server.setAnswer("/users/getDepartments", ScriptedAnswer::Json(
        R"({"code":0,"msg":"成功","data":[{"depId":2,"orgId":5,"department":"财务部","createTime":"t"}]})"));
    const auto departments = theWebClient.GetDepartments(5);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"orgId", "mome", "format"}));
    ASSERT_EQ(departments.size(), 1u);
    EXPECT_EQ(departments[0].department, QStringLiteral("财务部"));

    // Two placeholders in each list. An answer that is not JSON gives -1 and still empties both
    // lists, so old entries are lost on such a failure.
    std::vector<DepartInfo> departs(2);
    std::vector<UserInfo> users(2);
    QString msg;
    server.setAnswer("/agent/users/getDepartAndUsers", ScriptedAnswer::Raw("not json"));
    EXPECT_EQ(theWebClient.GetDepartAndUsers(5, &departs, &users, &msg), -1);
    EXPECT_TRUE(departs.empty());
    EXPECT_TRUE(users.empty());
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"agentOrgId", "mome", "format"}));

    // This answer names its keys differently from the other user calls: "id" is read into uid and
    // "username" into name.
    server.setAnswer("/agent/users/getDepartAndUsers", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{
        "users":[{"id":3,"username":"王","orgId":5}],"departs":[{"depId":2,"department":"财务部","orgId":5}]}})"));
    EXPECT_EQ(theWebClient.GetDepartAndUsers(5, &departs, &users, &msg), 0);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].uid, 3);
    EXPECT_EQ(users[0].name, QStringLiteral("王"));
    ASSERT_EQ(departs.size(), 1u);
    EXPECT_EQ(departs[0].depId, 2);
}
