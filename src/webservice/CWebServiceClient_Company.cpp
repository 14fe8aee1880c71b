// Client companies of the agency and their settings-set links.
#include "webservice/CWebServiceClient.h"

#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/OrderedJsonWriter.h"

#include <cstdlib>

using webservice::EndpointAnswer;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::ResultWithMessage;

namespace {

// The members the company list, the refused list and the settings-set list have in common.
void ReadContactFields(const Json::Value& item, CompanyInfo& company)
{
    // Ids, createTime and mome are not set here because the three lists differ in them; each
    // caller adds its own after or before this call.
    company.address = PlainTextOf(item, "address");
    company.orgName = PlainTextOf(item, "orgName");
    company.accountNo = PlainTextOf(item, "accountNo");
    company.mobile = PlainTextOf(item, "mobile");
    company.dutyNo = PlainTextOf(item, "dutyNo");
    company.openingBank = PlainTextOf(item, "openingBank");
}

// Users working on the company, by user id; names come in the order jsoncpp keeps them (bytewise).
std::vector<IntTextPair> ReadOperators(const Json::Value& item)
{
    std::vector<IntTextPair> operators;
    const Json::Value& members = MemberOf(item, "operator");
    // getMemberNames throws on arrays and plain values, so such a member is treated as having no
    // operators.
    if (!members.isObject()) return operators;
    for (const std::string& name : members.getMemberNames())
        operators.push_back({std::atoi(name.c_str()), PlainTextOf(members, name.c_str())});
    return operators;
}

}  // namespace

// Replaces companies with the user's companies matching the request. msg may be null as far as
// this method is concerned, since it is handed on without being dereferenced.
int CWebServiceClient::GetOrgs(int uid, QString orgName, std::vector<CompanyInfo>& companies, QString* msg)
{
    const EndpointAnswer answer(
        PostForm("/agent/org/getOrgs", FormBody({{"uid", CodedValue(uid)}, {"orgName", CodedValue(orgName)}})));
    answer.messageAlways(msg);
    if (!answer.parsed() || answer.code() != 0) return answer.result();
    // Cleared only after the answer has proved good, so a failed refresh leaves the previous list
    // in place. A good answer without an array yields an empty list and still returns its result.
    companies.clear();
    const Json::Value& data = answer.data();
    if (!data.isArray()) return answer.result();
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        const Json::Value& item = data[i];
        CompanyInfo company;
        ReadContactFields(item, company);
        company.createTime = PlainTextOf(item, "createTime");
        company.mome = PlainTextOf(item, "mome");
        company.orgId = IntOf(item, "orgId");
        company.operators = ReadOperators(item);
        companies.push_back(std::move(company));
    }
    return answer.result();
}

// Builds the text that AddOrg sends as "obj": one object with an "orgs" array, one entry per
// company in vector order. Ids, operators and createTime are not written, so a company taken from
// GetOrgs loses them here.
QString CWebServiceClient::CompanyListText(const std::vector<CompanyInfo>& companies)
{
    OrderedJsonArray orgs;
    for (const CompanyInfo& company : companies) {
        orgs.append(OrderedJsonObject()
                        .add("orgName", company.orgName)
                        .add("dutyNo", company.dutyNo)
                        .add("address", company.address)
                        .add("mobile", company.mobile)
                        .add("openingBank", company.openingBank)
                        .add("accountNo", company.accountNo)
                        .add("mome", company.mome));
    }
    return OrderedJsonObject().add("orgs", orgs).toQString();
}

// Imports several companies in one request and collects the refused rows. refused and reasons are
// both optional and are appended to, not cleared; pass them empty if their indexes are to match.
int CWebServiceClient::AddOrg(int uid, std::vector<CompanyInfo> companies, std::vector<CompanyInfo>* refused,
                              std::vector<QString>* reasons, QString* msg)
{
    // The row count goes along separately and must be the size of the same vector that was turned
    // into text.
    const EndpointAnswer answer(PostFormOfRows(
        "/agent/org/addOrg", FormBody({{"uid", CodedValue(uid)}, {"obj", CodedValue(CompanyListText(companies))}}),
        companies.size()));
    answer.messageAlways(msg);
    // An unparsed answer holds no rows to read, so -1 is returned at once.
    if (!answer.parsed()) return -1;
    // Refusals come whatever the code says: a partly refused import still names its rows.
    const Json::Value& data = answer.data();
    const Json::Value& errorOrgs = MemberOf(data, "errorOrgs");
    // Both conditions must hold: an errorSize of 2 without an array, or an array with errorSize 0,
    // adds no refusals.
    if (IntOf(data, "errorSize") > 0 && errorOrgs.isArray()) {
        for (Json::ArrayIndex i = 0; i < errorOrgs.size(); ++i) {
            const Json::Value& item = errorOrgs[i];
            CompanyInfo company;
            ReadContactFields(item, company);
            company.mome = PlainTextOf(item, "mome");
            // Moving the company away is harmless to the next line, which reads its reason from
            // item. With both vectors given, each refused row adds one entry to each, so entry i
            // of one belongs to entry i of the other.
            if (refused) refused->push_back(std::move(company));
            if (reasons) reasons->push_back(PlainTextOf(item, "errorInfo"));
        }
    }
    return answer.result();
}

// Sends the full set of editable fields, not just changed ones. The company should therefore be
// filled from a current record, as an empty field is sent as empty. orgId selects the company;
// setId and operators are not sent.
int CWebServiceClient::UpdateOrg(int uid, CompanyInfo company, QString* msg)
{
    const QString strPostData = FormBody({{"uid", CodedValue(uid)},
                                          {"orgId", CodedValue(company.orgId)},
                                          {"orgName", CodedValue(company.orgName)},
                                          {"dutyNo", CodedValue(company.dutyNo)},
                                          {"address", CodedValue(company.address)},
                                          {"mobile", CodedValue(company.mobile)},
                                          {"openingBank", CodedValue(company.openingBank)},
                                          {"accountNo", CodedValue(company.accountNo)},
                                          {"mome", CodedValue(company.mome)}},
                                         "&format=json");
    return ResultWithMessage(EndpointAnswer(PostForm("/agent/org/updateOrg", strPostData)), msg);
}

// Both ids go into the request and nothing is removed from lists the caller already holds, so
// GetOrgs has to be called again to see the change.
int CWebServiceClient::DeleteOrg(int uid, int orgId, QString* msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/agent/org/deleteOrg",
                                                     FormBody({{"uid", CodedValue(uid)}, {"orgId", CodedValue(orgId)}},
                                                              "&format=json"))),
                             msg);
}

// Adds and removes companies for one treasurer in a single request. The ids travel as texts built
// by the caller. Returns -1 for an unparsed answer, 0 on success and otherwise the answer's code.
int CWebServiceClient::AssignOrg(QString treasurerId, QString addOrgIds, QString delOrgIds, QString* msg)
{
    const EndpointAnswer answer(PostForm("/agent/org/assignOrg", FormBody({{"treasurerId", CodedValue(treasurerId)},
                                                                           {"addOrgIds", CodedValue(addOrgIds)},
                                                                           {"delOrgIds", CodedValue(delOrgIds)}})));
    if (!answer.parsed()) return -1;
    if (answer.succeeded()) return 0;
    if (msg) msg->clear();
    return answer.code();
}

// An empty vector can mean failure or simply no entries, and failureCode tells them apart. It is
// written only on failure, so set it to 0 before the call and compare afterwards.
std::vector<CompanyInfo> CWebServiceClient::SelOrgSetups(int orgId, int uid, int* failureCode)
{
    std::vector<CompanyInfo> companies;
    const EndpointAnswer answer(
        PostForm("/setups/selOrgSetups", FormBody({{"orgId", CodedValue(orgId)}, {"uid", CodedValue(uid)}})));
    const Json::Value& data = answer.data();
    if (!answer.succeeded() || !data.isArray()) {
        // A successful answer whose data is not an array has no error code of its own, so -1
        // stands for it; otherwise the answer's result is passed on.
        if (failureCode) *failureCode = answer.succeeded() ? -1 : answer.result();
        return companies;
    }
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        const Json::Value& item = data[i];
        CompanyInfo company;
        company.orgId = IntOf(item, "orgId");
        company.setId = IntOf(item, "setId");
        ReadContactFields(item, company);
        company.createTime = PlainTextOf(item, "createTime");
        company.spareText.clear();
        companies.push_back(std::move(company));
    }
    return companies;
}

// Removes the link identified by company and set together; SelOrgSetups delivers both ids in its
// records. The message is requested through messageOnFailure, unlike the messageAlways used by
// GetOrgs and AddOrg.
int CWebServiceClient::DelOrgSetups(int uid, int orgId, int setId, QString* msg)
{
    const EndpointAnswer answer(PostForm("/setups/delOrgSetups", FormBody({{"uid", CodedValue(uid)},
                                                                           {"orgId", CodedValue(orgId)},
                                                                           {"setId", CodedValue(setId)}})));
    answer.messageOnFailure(msg);
    return answer.result();
}
