// Bill queries: bills by company and month, the user's bills, time nodes, company totals and
// the two indicators of rejected and waiting bills.
#include "webservice/CWebServiceClient.h"

#include "foundation/CJsonParsing.h"
#include "foundation/ProfileIni.h"
#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/SuccessTestedResult.h"

#include <json/reader.h>

#include <exception>

using webservice::EndpointAnswer;
using webservice::HasMember;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::SuccessTestedResult;
using webservice::TextOf;

namespace {

double NumberOf(const Json::Value& object, const char* key)
{
    // jsoncpp's asDouble throws for strings, arrays and objects, so the type is tested first and
    // such values count as 0. A JSON 12.5 gives 12.5, true gives 1.0, while the quoted text "12.5"
    // gives 0.0.
    const Json::Value& value = MemberOf(object, key);
    return value.isNumeric() || value.isBool() ? value.asDouble() : 0.0;
}

// Amounts travel as numbers and are kept as "%f" texts (six decimals).
QString AmountText(const Json::Value& object, const char* key)
{
    // The double is formatted directly, so 12.5 becomes "12.500000" and a value NumberOf can't use
    // becomes "0.000000". That differs from the plain "0" which ReadBillInfo writes for an absent
    // totals group, so the two zeros must not be compared as text.
    return QString::asprintf("%f", NumberOf(object, key));
}

// Parses JSON that arrives as a string inside another JSON answer. Empty, malformed or throwing
// input ends as a null value, so one bad text costs its own details and not the whole bill list.
Json::Value ParseEmbeddedJson(const std::string& text)
{
    Json::Value root;
    if (text.empty()) return root;
    Json::Reader reader;
    try {
        // A failed parse can leave root partly filled; resetting it keeps half a document from
        // being read as real data. The false argument turns off comment collection.
        if (!reader.parse(text, root, false)) root = Json::Value();
    } catch (const std::exception&) {
        // jsoncpp reports some failures by throwing instead of returning false, for example
        // nesting that is too deep, so both paths end in the same null value.
        root = Json::Value();
    }
    return root;
}

// Fills the travel details from the JSON text in the bill's "billInfo" member. The totals, trips,
// subsidy and fees are read independently, so one part can be present without the others. Trips
// and fees are appended, which is why info should come in with empty lists, as it does from
// ReadBill.
void ReadBillInfo(const Json::Value& bill, BillInfo& info)
{
    const Json::Value travel = ParseEmbeddedJson(TextOf(bill, "billInfo"));
    // The presence of "allopatryCount" decides for all six totals, not its value. With
    // {"allopatryCount":0,"feeCount":2} the fee count is 2; with {"feeCount":2} alone the group is
    // skipped and the fee count becomes 0.
    if (HasMember(travel, "allopatryCount")) {
        info.allopatryCount = IntOf(travel, "allopatryCount");
        info.allopatryAmount = AmountText(travel, "allopatryAmount");
        info.subsidyCount = IntOf(travel, "subsidyCount");
        info.subsidyAmount = AmountText(travel, "subsidyAmount");
        info.feeCount = IntOf(travel, "feeCount");
        info.feeAmount = AmountText(travel, "feeAmount");
    } else {
        info.allopatryCount = info.subsidyCount = info.feeCount = 0;
        info.allopatryAmount = info.subsidyAmount = info.feeAmount = QStringLiteral("0");
    }

    const Json::Value& trips = MemberOf(travel, "allopatry");
    if (trips.isArray()) {
        for (const Json::Value& trip : trips) {
            TravelAllopatry leg;
            leg.invId = IntOf(trip, "invId");
            leg.leaveDate = PlainTextOf(trip, "leaveDate");
            leg.from = PlainTextOf(trip, "from");
            leg.arriveDate = PlainTextOf(trip, "arriveDate");
            leg.to = PlainTextOf(trip, "to");
            leg.invCount = IntOf(trip, "invCount");
            leg.vehicle = PlainTextOf(trip, "vehicle");
            leg.amount = AmountText(trip, "amount");
            info.allopatry.push_back(std::move(leg));
        }
    }

    const Json::Value& subsidy = MemberOf(travel, "subsidy");
    if (subsidy.isObject()) {
        // These three are narrowed to float, which holds about seven significant digits: 123456.78
        // is stored as 123456.78125. The totals' subsidyAmount above is formatted from the double,
        // so the two can differ in the last decimals.
        info.subsidyDays = static_cast<float>(NumberOf(subsidy, "days"));
        info.subsidyMoney = static_cast<float>(NumberOf(subsidy, "amount"));
        info.subsidyInvAmount = static_cast<float>(NumberOf(subsidy, "invAmount"));
        info.subsidyInvCount = IntOf(subsidy, "invCount");
        // Set by the presence of the object, not by its amounts: an empty subsidy object still
        // gives true with zero values. Test this flag to tell "no subsidy" from "a subsidy of 0".
        info.hasSubsidy = true;
    }

    const Json::Value& fees = MemberOf(travel, "fee");
    if (fees.isArray()) {
        for (const Json::Value& item : fees) {
            TravelFee fee;
            fee.invIds = PlainTextOf(item, "invIds");
            fee.feeType = PlainTextOf(item, "feeType");
            fee.invCount = IntOf(item, "invCount");
            fee.amount = AmountText(item, "amount");
            info.fee.push_back(std::move(fee));
        }
    }
}

// The user's own bill list leaves out the review texts.
enum class BillSource { CompanyBills, MyBills };

// Turns one element of a bill list into a record. The source picks which texts are copied; for
// MyBills the state text, subject, business and examineCount keep whatever a new ReimbBillInfo
// holds.
ReimbBillInfo ReadBill(const Json::Value& bill, BillSource source)
{
    const bool full = source == BillSource::CompanyBills;
    ReimbBillInfo record;
    // ReadBillInfo assigns these fields only for a travel bill with a subsidy object, so they get
    // defined values here for the rest. This has to stay ahead of the ReadBillInfo call, which
    // would otherwise be overwritten.
    record.billInfo.subsidyDays = record.billInfo.subsidyMoney = record.billInfo.subsidyInvAmount = 0;
    record.billInfo.subsidyInvCount = 0;
    record.billInfo.hasSubsidy = false;

    record.bid = IntOf(bill, "bid");
    record.vid = IntOf(bill, "vid");
    record.billName = PlainTextOf(bill, "billName");
    record.reimbursementTypeCode = IntOf(MemberOf(bill, "reimbursementType"), "value");
    record.reimbursementTypeText = PlainTextOf(MemberOf(bill, "reimbursementType"), "description");
    record.subId = IntOf(bill, "subId");
    record.subName = PlainTextOf(bill, "subName");
    record.uid = IntOf(bill, "uid");
    record.userName = PlainTextOf(bill, "userName");
    record.orgId = IntOf(bill, "orgId");
    record.department = PlainTextOf(bill, "department");
    record.createTime = PlainTextOf(bill, "createTime");
    record.billTime = PlainTextOf(bill, "billTime");
    record.invSum = IntOf(bill, "invSum");
    record.reimbursementStateCode = IntOf(MemberOf(bill, "reimbursementState"), "val");
    if (full) record.reimbursementStateText = PlainTextOf(MemberOf(bill, "reimbursementState"), "description");
    record.operatorId = IntOf(bill, "operatorId");
    record.operatorName = PlainTextOf(bill, "operator");
    record.errorInfo = PlainTextOf(bill, "errorInfo");
    if (full) {
        record.subject = PlainTextOf(bill, "subject");
        record.business = PlainTextOf(bill, "business");
        record.examineCount = IntOf(bill, "examineCount");
    }
    // Assigned only when the answer has the member, so an absent switch leaves the record's
    // initial value instead of forcing false.
    if (HasMember(bill, "payeeSwitch")) record.payeeSwitch = CJsonParsing::ToBool(bill["payeeSwitch"]);

    // The payment texts come as one group, announced by "subsidy".
    if (HasMember(bill, "subsidy")) {
        record.subsidy = PlainTextOf(bill, "subsidy");
        record.openingBank = PlainTextOf(bill, "openingBank");
        record.accountNo = PlainTextOf(bill, "accountNo");
        record.payee = PlainTextOf(bill, "payee");
        record.otherInfo = PlainTextOf(bill, "otherInfo");
        record.totalAcount = PlainTextOf(bill, "totalAcount");
        record.totalAcountCn = PlainTextOf(bill, "totalAcountCn");
    }
    // Depends on reimbursementTypeCode having been read above. For other types the "billInfo" text
    // is not parsed and the trip and fee lists stay empty.
    if (record.reimbursementTypeCode == kTravelReimbursementType) ReadBillInfo(bill, record.billInfo);
    return record;
}

// Adds to the end of bills in answer order and never clears it; whether old entries survive is up
// to the calling query. Data that is not an array adds nothing.
void AppendBills(const Json::Value& list, BillSource source, std::vector<ReimbBillInfo>& bills)
{
    if (!list.isArray()) return;
    for (const Json::Value& bill : list) bills.push_back(ReadBill(bill, source));
}

// Shared by both time node queries. The linked text is assigned before the states are checked, so
// it is delivered even when the answer has no state object.
void ReadTimeNodes(const Json::Value& data, QString& timeLinked, std::map<QString, int>& timeLinkedState)
{
    timeLinked = CWebServiceClient::ToUrlSafeText(TextOf(data, "timeLinked"));
    const Json::Value& states = MemberOf(data, "timeLinkedState");
    if (!states.isObject()) return;
    // Names are converted before they become keys, and emplace keeps the first entry if two names
    // convert to the same text. The map sorts by key, so the order of the answer is not kept.
    for (const std::string& name : states.getMemberNames())
        timeLinkedState.emplace(CWebServiceClient::ToUrlSafeText(name), IntOf(states[name], "val"));
}

}  // namespace

// Clears the map before posting, so a failed call leaves it empty and not stale. The message is
// taken before the success test, which lets a refusal deliver its text too.
int CWebServiceClient::HasNoPass(std::map<int, int>& noPassByOrg, QString& msg)
{
    noPassByOrg.clear();
    const EndpointAnswer answer(PostForm("/agent/bill/hasNoPass", FormBody({})));
    answer.messageAlways(&msg);
    if (!answer.succeeded()) return SuccessTestedResult(answer);
    const Json::Value& orgs = MemberOf(answer.data(), "orgList");
    if (orgs.isArray()) {
        // If a company is listed twice, emplace keeps the first number: orgId 7 with 2 and then 7
        // with 5 leaves 7 -> 2.
        for (const Json::Value& org : orgs) noPassByOrg.emplace(IntOf(org, "orgId"), IntOf(org, "noPassNumber"));
    }
    return SuccessTestedResult(answer);
}

// On failure the map is empty but hasWait keeps the caller's value, so check the result before
// reading it.
int CWebServiceClient::HasWait(bool& hasWait, std::map<int, int>& waitByOrg, QString& msg)
{
    waitByOrg.clear();
    const EndpointAnswer answer(PostForm("/agent/bill/hasWait", FormBody({})));
    answer.messageAlways(&msg);
    if (!answer.succeeded()) return SuccessTestedResult(answer);
    const Json::Value& data = answer.data();
    // The flag comes from "count", not from the list: a count of 3 with no list gives true and an
    // empty map. Don't derive one from the other.
    hasWait = IntOf(data, "count") != 0;
    const Json::Value& list = MemberOf(data, "list");
    if (list.isObject()) {
        // Unlike the array read by HasNoPass, this list is an object whose member names are the
        // company ids, so {"12":3} becomes 12 -> 3. The isObject test is needed because
        // getMemberNames throws on arrays and plain values.
        for (const std::string& name : list.getMemberNames())
            waitByOrg.emplace(ProfileIni::LeadingInt(ToUrlSafeText(name)), CJsonParsing::ToInt(list[name]));
    }
    return SuccessTestedResult(answer);
}

// Replaces the content of bills, so a failure leaves it empty. The message parameter is unnamed
// and stays untouched; the return value is the sole sign of an error.
int CWebServiceClient::GetBill(int orgId, QString year, QString month, int reimbursementState, QString review,
                               QString billName, std::vector<ReimbBillInfo>& bills, QString& /*msg*/)
{
    bills.clear();
    const EndpointAnswer answer(PostForm("/agent/bill/getBill", FormBody({{"orgId", CodedValue(orgId)},
                                                                         {"year", CodedValue(year)},
                                                                         {"month", CodedValue(month)},
                                                                         {"reimbursementState", CodedValue(reimbursementState)},
                                                                         {"review", CodedValue(review)},
                                                                         {"billName", CodedValue(billName)}})));
    if (answer.succeeded()) AppendBills(answer.data(), BillSource::CompanyBills, bills);
    return SuccessTestedResult(answer);
}

// Appends to bills without clearing, so a caller wanting just this month passes an empty vector.
// The records are the shorter MyBills kind described at ReadBill.
int CWebServiceClient::GetMyBill(int uid, QString year, QString month, std::vector<ReimbBillInfo>& bills)
{
    const EndpointAnswer answer(PostForm(
        "/invoicereim/getMyBill",
        FormBody({{"uid", CodedValue(uid)}, {"year", CodedValue(year)}, {"month", CodedValue(month)}})));
    if (answer.succeeded()) AppendBills(answer.data(), BillSource::MyBills, bills);
    return SuccessTestedResult(answer);
}

// All three outputs are emptied before posting, so nothing from an earlier filter remains after a
// failure. The filter matches GetBill's without year and month.
int CWebServiceClient::GetBillTimeNode(int orgId, int reimbursementState, QString review, QString billName,
                                       QString& timeLinked, std::map<QString, int>& timeLinkedState, QString& msg)
{
    timeLinked.clear();
    msg.clear();
    timeLinkedState.clear();
    const EndpointAnswer answer(PostForm("/agent/bill/getBillTimeNode",
                                         FormBody({{"orgId", CodedValue(orgId)},
                                                   {"reimbursementState", CodedValue(reimbursementState)},
                                                   {"review", CodedValue(review)},
                                                   {"billName", CodedValue(billName)}})));
    answer.messageAlways(&msg);
    if (answer.succeeded()) ReadTimeNodes(answer.data(), timeLinked, timeLinkedState);
    return SuccessTestedResult(answer);
}

// Takes no filter besides the company. The state map is cleared up front, timeLinked is written
// only on success and the message is not delivered.
int CWebServiceClient::GetManageBillTimeNode(int orgId, QString& timeLinked, std::map<QString, int>& timeLinkedState,
                                             QString& /*msg*/)
{
    timeLinkedState.clear();
    const EndpointAnswer answer(
        PostForm("/reimbillManage/getBillTimeNode", FormBody({{"orgId", CodedValue(orgId)}})));
    if (answer.succeeded()) ReadTimeNodes(answer.data(), timeLinked, timeLinkedState);
    return SuccessTestedResult(answer);
}

// The company list is emptied first, but the four totals are written only after a parsed answer
// with code 0. On any other result they keep the caller's values.
int CWebServiceClient::GetBillCompany(int reimbursementState, QString review, QString billName, int& noSubmit,
                                      int& wait, int& noPass, int& pass, std::vector<CompanyInfo>& orgs, QString& msg)
{
    orgs.clear();
    const EndpointAnswer answer(PostForm("/agent/bill/getCompany",
                                         FormBody({{"reimbursementState", CodedValue(reimbursementState)},
                                                   {"review", CodedValue(review)},
                                                   {"billName", CodedValue(billName)}},
                                                  "&format=json")));
    answer.messageAlways(&msg);
    if (!answer.parsed() || answer.code() != 0) return answer.result();
    const Json::Value& data = answer.data();
    const Json::Value& totals = MemberOf(data, "sumReimbursementState");
    noSubmit = IntOf(totals, "noSubmit");
    wait = IntOf(totals, "wait");
    noPass = IntOf(totals, "noPass");
    pass = IntOf(totals, "pass");
    const Json::Value& list = MemberOf(data, "org");
    if (list.isArray()) {
        for (const Json::Value& item : list) {
            CompanyInfo org;
            org.orgId = IntOf(item, "orgId");
            org.orgName = PlainTextOf(item, "orgName");
            orgs.push_back(std::move(org));
        }
    }
    return answer.result();
}

// Builds one group for each member of the answer's data and appends it to groups, which is not
// cleared here. A failed answer adds nothing but still delivers its message.
int CWebServiceClient::GetBillByBillName(int orgId, QString billName, std::vector<OrgBillStateInfo>& groups,
                                         QString& msg)
{
    const EndpointAnswer answer(PostForm("/reimbillManage/getBillByBillName",
                                         FormBody({{"orgId", CodedValue(orgId)}, {"billName", CodedValue(billName)}})));
    answer.messageAlways(&msg);
    if (!answer.parsed() || answer.code() != 0) return answer.result();
    const Json::Value& data = answer.data();
    // The group order is taken from MemberNamesInGbkOrder because jsoncpp itself hands out names
    // bytewise, and the order of groups is what callers receive.
    for (const std::string& name : CJsonParsing::MemberNamesInGbkOrder(data)) {
        OrgBillStateInfo group;
        group.name = ToPlainText(name);
        const Json::Value& list = data[name];
        // A member that is not an array still produces a group, with its name and no bills.
        if (list.isArray()) {
            for (const Json::Value& item : list) {
                // Six fields are filled for these bills; the rest stay as a new ReimbBillInfo has
                // them. Don't pass such a record on where one from ReadBill is expected.
                ReimbBillInfo bill;
                bill.bid = IntOf(item, "bid");
                bill.billName = PlainTextOf(item, "timeLinked");  // the group lists bills by their month
                bill.reimbursementTypeCode = IntOf(MemberOf(item, "reimbursementType"), "value");
                bill.reimbursementTypeText = PlainTextOf(MemberOf(item, "reimbursementType"), "description");
                bill.orgId = IntOf(item, "orgId");
                bill.reimbursementStateCode = IntOf(MemberOf(item, "reimbursementState"), "val");
                group.bills.push_back(std::move(bill));
            }
        }
        groups.push_back(std::move(group));
    }
    return answer.result();
}
