// Bill queries: bills of a company and month, the user's own bills, month nodes with their state
// marks, companies with bill totals, bills found by name and the two badges.
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"

#include <QJsonArray>

#include <map>
#include <set>

namespace standin {

namespace {

using model::Bill;
using model::ModelData;

// Review pages see the submitted bills of the companies the user works on; employee pages the
// user's own bills.
bool Visible(const ModelData& data, const model::User& me, const Bill& bill, bool review)
{
    // A draft stays hidden from reviewers even when they work on its company; only its own users
    // see it, through the other branch.
    if (review) return bill.state != model::kNotSubmitted && WorksOn(data, me, bill.orgId);
    return bill.uid == me.uid || bill.subId == me.uid;
}

// State 0 and an empty name each switch their own test off, so Matches(bill, 0, "") holds for
// every bill. Otherwise the name is a case-sensitive substring.
bool Matches(const Bill& bill, int state, const std::string& name)
{
    return (state == 0 || bill.state == state) && (name.empty() || bill.billName.find(name) != std::string::npos);
}

// The state mark of a month: the review tree marks waiting bills, the employee tree rejected ones.
int NodeMark(const std::set<int>& states, bool review)
{
    // The first state in this order that occurs in the month wins. A month with a waiting, a
    // rejected and a passed bill is marked waiting in review and rejected for employees; passed
    // shows only when none of the other three is there.
    const int order[] = {review ? model::kWaiting : model::kRejected, review ? model::kRejected : model::kWaiting,
                         model::kNotSubmitted, model::kPassed};
    for (int state : order) {
        if (states.count(state)) return state;
    }
    return 0;
}

// A list of bills as the queries answer it. Built from copies taken under the model's lock, so
// the other requests need not wait while a long list is written out.
QJsonArray BillList(const std::vector<Bill>& bills)
{
    QJsonArray list;
    for (const Bill& bill : bills) list.append(model::BillObject(bill));
    return list;
}

// Groups the wanted bills by month, newest first, and gives each month its mark. Bills of 2024-9
// and 2024-11 give the timeLinked text "2024-11#2024-9": the key is a pair of numbers, so 11 ranks
// above 9, and the month is not padded.
QJsonObject TimeNodes(const std::vector<const Bill*>& bills, const std::function<bool(const Bill&)>& wanted, bool review)
{
    std::map<std::pair<int, int>, std::set<int>, std::greater<>> months;
    for (const Bill* bill : bills) {
        // The entry is created only for a wanted bill, so a month without one gets no node and
        // NodeMark never sees an empty set.
        if (wanted(*bill)) months[{bill->year, bill->month}].insert(bill->state);
    }
    std::string linked;
    QJsonObject states;
    for (const auto& [month, found] : months) {
        const std::string node = std::to_string(month.first) + "-" + std::to_string(month.second);
        linked += (linked.empty() ? "" : "#") + node;
        // A JSON object does not keep the insertion order, so clients must take the order of
        // months from timeLinked and use this only to look up marks.
        states.insert(Q(node), QJsonObject{{"val", NodeMark(found, review)}});
    }
    return QJsonObject{{"timeLinked", Q(linked)}, {"timeLinkedState", states}};
}

// Counts the user's own rejected bills per company; a company without any is left out of the list,
// not reported as 0.
Reply HasNoPass(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.read([&](const ModelData& data) {
        std::map<int, int> counts;
        for (const Bill* bill : data.bills.all()) {
            if (bill->state == model::kRejected && Visible(data, me, *bill, false)) ++counts[bill->orgId];
        }
        QJsonArray list;
        for (const auto& [orgId, count] : counts) list.append(QJsonObject{{"orgId", orgId}, {"noPassNumber", count}});
        return Success(QJsonObject{{"orgList", list}});
    });
}

// Counts waiting bills as a reviewer sees them, keyed by company id as text. Two bills in company
// 7 and one in company 9 give count 3 and list {"7": 2, "9": 1}.
Reply HasWait(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.read([&](const ModelData& data) {
        std::map<int, int> counts;
        int all = 0;
        for (const Bill* bill : data.bills.all()) {
            if (bill->state == model::kWaiting && Visible(data, me, *bill, true)) {
                ++counts[bill->orgId];
                ++all;
            }
        }
        QJsonObject list;
        for (const auto& [orgId, count] : counts) list.insert(QString::number(orgId), count);
        return Success(QJsonObject{{"count", all}, {"list", list}});
    });
}

Reply GetBill(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    const int year = FieldInt(request, "year");
    const int month = FieldInt(request, "month");
    const int state = FieldInt(request, "reimbursementState");
    const bool review = FieldText(request, "review") == "review";
    const std::string name = FieldText(request, "billName");
    // The read hands out Bill copies because the model's pointers may be used only while it lasts;
    // the JSON is built from the copies afterwards.
    const std::vector<Bill> found = context.model.read([&](const ModelData& data) {
        std::vector<Bill> list;
        // Worked out once for all invoices, before the loop, so the bills share one pass instead
        // of each needing its own.
        const std::map<int, model::BillFigures> figures = model::FiguresOfBills(data.invoices);
        for (const Bill* bill : data.bills.ofCompany(orgId)) {
            if (!Visible(data, me, *bill, review) || !Matches(*bill, state, name)) continue;
            // Year and month are independent and 0 switches either off: month 3 with year 0 finds
            // March of every year.
            if ((year && bill->year != year) || (month && bill->month != month)) continue;
            list.push_back(AnsweredBill(data, *bill, figures));
        }
        return list;
    });
    return Success(BillList(found));
}

// Lists the user's own bills across all companies, so it walks every bill instead of those of one
// company. Only year and month narrow it, with 0 meaning any, as in GetBill.
Reply GetMyBill(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const int year = FieldInt(request, "year");
    const int month = FieldInt(request, "month");
    const std::vector<Bill> found = context.model.read([&](const ModelData& data) {
        std::vector<Bill> list;
        const std::map<int, model::BillFigures> figures = model::FiguresOfBills(data.invoices);
        for (const Bill* bill : data.bills.all()) {
            if (!Visible(data, me, *bill, false)) continue;
            if ((year && bill->year != year) || (month && bill->month != month)) continue;
            list.push_back(AnsweredBill(data, *bill, figures));
        }
        return list;
    });
    return Success(BillList(found));
}

// Applies the same visibility, state and name tests as GetBill, so a month shown here has bills
// when GetBill is asked for it with the same fields. Keep the two in step.
Reply GetBillTimeNode(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    const int state = FieldInt(request, "reimbursementState");
    const bool review = FieldText(request, "review") == "review";
    const std::string name = FieldText(request, "billName");
    return context.model.read([&](const ModelData& data) {
        return Success(TimeNodes(data.bills.ofCompany(orgId), [&](const Bill& bill) {
            return Visible(data, me, bill, review) && Matches(bill, state, name);
        }, review));
    });
}

Reply GetManageBillTimeNode(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    return context.model.read([&](const ModelData& data) {
        // The agency's own id stands for all its client companies.
        return Success(TimeNodes(data.bills.all(), [&](const Bill& bill) {
            // The company may be missing from the model; its bills then count only when their
            // orgId equals the one asked for. With client 5 under agency 1, asking for 1 takes the
            // bills of both, asking for 5 only those of 5. The parent is followed one level up, no
            // further.
            const model::Company* company = data.companies.find(bill.orgId);
            const bool underOrg = bill.orgId == orgId || (company && company->parentId == orgId);
            return underOrg && Visible(data, me, bill, true);
        }, true));
    });
}

// Answers two things from one pass: bill totals per state and the companies to list. The totals
// ignore the state filter, so choosing a state shortens the company list but leaves the sums
// unchanged.
Reply GetBillCompany(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int state = FieldInt(request, "reimbursementState");
    const bool review = FieldText(request, "review") == "review";
    const std::string name = FieldText(request, "billName");
    return context.model.read([&](const ModelData& data) {
        int totals[5] = {0, 0, 0, 0, 0};
        std::set<int> withBills;
        for (const Bill* bill : data.bills.all()) {
            if (!Visible(data, me, *bill, review) || !Matches(*bill, 0, name)) continue;
            // The state serves directly as index, so slot 0 stays unused and the range test keeps
            // any other value from writing outside the array.
            if (bill->state >= 1 && bill->state <= 4) ++totals[bill->state];
            if (Matches(*bill, state, name)) withBills.insert(bill->orgId);
        }
        QJsonArray orgs;
        for (const model::Company* company : model::CompaniesOf(data, me)) {
            // A top-level company, one with parentId 0, is listed only when it is the user's own,
            // and the next line drops even that one in review, leaving client companies.
            if (company->parentId == 0 && company->orgId != me.orgId) continue;
            if (review && company->parentId == 0) continue;
            // With state 0 this test is skipped, so companies without a matching bill are listed
            // too, whatever name was given.
            if (state != 0 && !withBills.count(company->orgId)) continue;
            orgs.append(QJsonObject{{"orgId", company->orgId}, {"orgName", Q(company->orgName)}});
        }
        const QJsonObject sums{{"noSubmit", totals[1]}, {"wait", totals[2]}, {"noPass", totals[3]}, {"pass", totals[4]}};
        return Success(QJsonObject{{"sumReimbursementState", sums}, {"org", orgs}});
    });
}

// Finds submitted bills by part of their name among those the user may review, grouped by the
// bill's userName. Users with the same name share one group, and an empty name returns all visible
// bills.
Reply GetBillByBillName(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const std::string name = FieldText(request, "billName");
    return context.model.read([&](const ModelData& data) {
        std::map<std::string, QJsonArray> groups;
        for (const Bill* bill : data.bills.all()) {
            if (!Visible(data, me, *bill, true) || !Matches(*bill, 0, name)) continue;
            groups[bill->userName].append(QJsonObject{
                {"bid", bill->bid},
                {"timeLinked", Q(bill->timeNode())},
                {"reimbursementType", QJsonObject{{"value", bill->type}, {"description", model::BillTypeText(bill->type)}}},
                {"orgId", bill->orgId},
                {"reimbursementState", QJsonObject{{"val", bill->state}, {"description", model::BillStateText(bill->state)}}}});
        }
        QJsonObject answer;
        for (const auto& [user, bills] : groups) answer.insert(Q(user), bills);
        return Success(answer);
    });
}

}  // namespace

// Two paths end in getBillTimeNode but have different handlers: the agent one takes a single
// company with filters, the reimbillManage one an agency with its clients, always in the review
// view.
STANDIN_HANDLER_FAMILY(BillQueries)
{
    router.add("/agent/bill/hasNoPass", HasNoPass);
    router.add("/agent/bill/hasWait", HasWait);
    router.add("/agent/bill/getBill", GetBill);
    router.add("/invoicereim/getMyBill", GetMyBill);
    router.add("/agent/bill/getBillTimeNode", GetBillTimeNode);
    router.add("/reimbillManage/getBillTimeNode", GetManageBillTimeNode);
    router.add("/agent/bill/getCompany", GetBillCompany);
    router.add("/reimbillManage/getBillByBillName", GetBillByBillName);
}

}  // namespace standin
