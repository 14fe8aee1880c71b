// Bill workflow: create, change, submit, take back, delete, pass, reject, withdraw an approval,
// and the bill as a PDF file.
#include "standin/HandlerFamily.h"
#include "standin/BillTablesPdf.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/Roles.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

namespace standin {

namespace {

using model::Bill;
using model::ModelData;

constexpr int kWrongState = 1010;

bool Editable(const Bill& bill)
{
    return bill.state == model::kNotSubmitted || bill.state == model::kRejected;
}

// Runs the change on the bill the request names after the access checks; the change answers.
template <class Change>
Reply OnBill(const RecordedRequest& request, ServiceContext& context, bool reviewerOnly, Change change)
{
    auto gate = reviewerOnly ? UserWithRole(request, context, {model::kRoleSuperAdmin, model::kRoleFinance})
                             : SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const model::User me = std::get<model::User>(gate);
    const int bid = FieldInt(request, "bid");
    return context.model.write([&](ModelData& data) -> Reply {
        Bill* bill = data.bills.find(bid);
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!MaySeeBill(data, me, *bill)) return NotAllowed();
        return change(data, *bill, me);
    });
}

Reply CreateBill(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    const int uid = FieldInt(request, "uid");
    const int year = FieldInt(request, "year");
    const int month = FieldInt(request, "month");
    const std::string name = FieldText(request, "billName");
    if (name.empty()) return Failure(kBadInput, "报销单名称不能为空");
    if (year < 2000 || year > 2100 || month < 1 || month > 12) return Failure(kBadInput, "报销年月错误");
    return context.model.write([&](ModelData& data) -> Reply {
        if (!data.companies.find(orgId)) return Failure(kNotFound, "公司不存在");
        if (orgId != me.orgId && !WorksOn(data, me, orgId)) return NotAllowed();
        const model::User* reimburser = data.users.find(uid);
        if (!reimburser) return Failure(kNotFound, "报销人不存在");
        Bill bill;
        bill.uid = uid;
        bill.userName = FieldText(request, "userName").empty() ? reimburser->name : FieldText(request, "userName");
        bill.subId = me.uid;
        bill.subName = me.name;
        // The bill pays its reimburser; the form leaves what the person has not given to the user.
        model::PayReimburser(bill, *reimburser);
        bill.orgId = orgId;
        bill.billName = name;
        bill.type = FieldInt(request, "reimbursementType") == model::kTravelBill ? model::kTravelBill : model::kGeneralBill;
        bill.department = FieldText(request, "department");
        bill.subject = FieldText(request, "subject");
        bill.business = FieldText(request, "business");
        bill.year = year;
        bill.month = month;
        bill.createTime = Now();
        bill.billTime = bill.timeNode();
        const int bid = data.bills.add(std::move(bill));
        return Success(QJsonObject{{"bid", bid}});
    });
}

Reply JumpBill(const RecordedRequest& request, ServiceContext& context)
{
    std::vector<int> released;
    const std::string ids = FieldText(request, "invIds");
    if (!ids.empty() && !ParseIds(ids, &released)) return Failure(kBadInput, "发票编号格式错误");
    return OnBill(request, context, false, [&](ModelData& data, Bill& bill, const model::User&) -> Reply {
        if (!Editable(bill)) return Failure(kWrongState, "报销单已提交，不能修改");
        // A reimburser must be one of the users, as for a new bill.
        const int uid = FieldInt(request, "uid");
        const model::User* reimburser = data.users.find(uid);
        if (!reimburser) return Failure(kNotFound, "报销人不存在");
        // Another reimburser is paid in place of the one before.
        if (uid != bill.uid) model::PayReimburser(bill, *reimburser);
        bill.uid = uid;
        bill.userName = FieldText(request, "userName");
        bill.department = FieldText(request, "department");
        if (!FieldText(request, "billName").empty()) bill.billName = FieldText(request, "billName");
        bill.type = FieldInt(request, "reimbursementType") == model::kTravelBill ? model::kTravelBill : model::kGeneralBill;
        bill.subject = FieldText(request, "subject");
        bill.business = FieldText(request, "business");
        const int year = FieldInt(request, "year");
        const int month = FieldInt(request, "month");
        if (year >= 2000 && year <= 2100) bill.year = year;
        if (month >= 1 && month <= 12) bill.month = month;
        bill.billTime = bill.timeNode();
        if (FieldInt(request, "delflag") == 1) {
            for (int id : released) {
                model::Invoice* invoice = data.invoices.find(id);
                if (invoice && invoice->bid == bill.bid) invoice->bid = 0;
            }
        }
        return Success();
    });
}

Reply SubmitBill(const RecordedRequest& request, ServiceContext& context)
{
    return OnBill(request, context, false, [&](ModelData& data, Bill& bill, const model::User&) -> Reply {
        if (!Editable(bill)) return Failure(kWrongState, "报销单已提交");
        bill.billInfo = FieldText(request, "billInfo");
        bill.totalAcount = FieldText(request, "totalAcount");
        bill.totalAcountCn = FieldText(request, "totalAcountCn");
        bill.subsidy = FieldText(request, "subsidy");
        bill.openingBank = FieldText(request, "openingBank");
        bill.accountNo = FieldText(request, "accountNo");
        bill.payee = FieldText(request, "payee");
        bill.otherInfo = FieldText(request, "otherInfo");
        bill.invSum = FieldInt(request, "invSum");
        // The forms of a submitted bill show the payee's bank data as the company's setting was then.
        bill.payeeSwitch = model::CarriesPayeeData(data, bill.orgId);
        bill.state = model::kWaiting;
        bill.billTime = bill.timeNode();
        // A new review begins: nobody has decided on this submission, and the invoices' reasons
        // of the last review become their earlier ones. The bill's errorInfo stays: the review
        // page shows it as the bill's earlier rejection.
        bill.operatorId = 0;
        bill.operatorName.clear();
        for (model::Invoice* invoice : data.invoices.all()) {
            if (invoice->bid != bill.bid || invoice->rejectInfo.empty()) continue;
            invoice->rejectInfoOld = invoice->rejectInfo;
            invoice->rejectInfo.clear();
        }
        return Success();
    });
}

Reply RollbackBill(const RecordedRequest& request, ServiceContext& context)
{
    return OnBill(request, context, false, [&](ModelData&, Bill& bill, const model::User&) -> Reply {
        // A bill waiting for review or rejected goes back to its author.
        if (bill.state != model::kWaiting && bill.state != model::kRejected)
            return Failure(kWrongState, "只有待审核或被驳回的报销单可以撤回");
        bill.state = model::kNotSubmitted;
        return Success();
    });
}

Reply DeleteBill(const RecordedRequest& request, ServiceContext& context)
{
    return OnBill(request, context, false, [&](ModelData& data, Bill& bill, const model::User&) -> Reply {
        if (!Editable(bill)) return Failure(kWrongState, "已提交的报销单不能删除");
        for (model::Invoice* invoice : data.invoices.all()) {
            if (invoice->bid == bill.bid) invoice->bid = 0;
        }
        data.bills.remove(bill.bid);
        return Success();
    });
}

// A rejection's invoInfo ({"<invId>":"<reason>",…}) marks the invoices it names: a reason
// rejects the invoice, an empty one passes it; the reason it had before moves to rejectInfoOld.
void MarkDecidedInvoices(ModelData& data, const Bill& bill, const std::string& invoInfo)
{
    const QJsonObject decided = QJsonDocument::fromJson(QByteArray::fromStdString(invoInfo)).object();
    for (auto member = decided.begin(); member != decided.end(); ++member) {
        model::Invoice* invoice = data.invoices.find(member.key().toInt());
        if (!invoice || invoice->bid != bill.bid) continue;
        if (!invoice->rejectInfo.empty()) invoice->rejectInfoOld = invoice->rejectInfo;
        invoice->rejectInfo = member.value().toString().toStdString();
    }
}

Reply Decide(const RecordedRequest& request, ServiceContext& context, int from, int to, const char* wrongState)
{
    return OnBill(request, context, true, [&](ModelData& data, Bill& bill, const model::User& me) -> Reply {
        if (bill.state != from) return Failure(kWrongState, wrongState);
        bill.state = to;
        bill.operatorId = me.uid;
        bill.operatorName = FieldText(request, "operator").empty() ? me.name : FieldText(request, "operator");
        // A withdrawn approval leaves the bill waiting as a submission does: nobody has decided.
        if (to == model::kWaiting) {
            bill.operatorId = 0;
            bill.operatorName.clear();
        }
        ++bill.examineCount;
        if (to == model::kRejected) {
            bill.invoInfo = FieldText(request, "invoInfo");
            bill.errorInfo = FieldText(request, "errorInfo");
            MarkDecidedInvoices(data, bill, bill.invoInfo);
        }
        return Success();
    });
}

// A bill still being written prints the bank data its form shows: where the company's settings
// carry the payee's data, the signed-in user's in place of what his own bill lacks (bank and
// account go together). Someone else's bill is never paid to the signed-in user.
Bill WithFormBankData(const ModelData& data, Bill bill, const model::User& me)
{
    if (!Editable(bill) || !model::CarriesPayeeData(data, bill.orgId) || bill.uid != me.uid) return bill;
    const auto blank = [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; };
    if (blank(bill.openingBank) && blank(bill.accountNo)) {
        bill.openingBank = me.openingBank;
        bill.accountNo = me.accountNo;
    }
    // The travel form takes a payee of blanks as given; the general form counts it as empty.
    if (bill.type == model::kTravelBill ? bill.payee.empty() : blank(bill.payee)) bill.payee = me.payee;
    return bill;
}

Reply CreatePdf(const RecordedRequest& request, ServiceContext& context)
{
    std::string path;
    std::string pdf;
    Reply reply = OnBill(request, context, false, [&](ModelData& data, Bill& bill, const model::User& me) -> Reply {
        pdf = BillTablesPdf(data, WithFormBankData(data, AnsweredBill(data, bill), me));
        if (pdf.empty()) return Failure(kBadInput, "报销单PDF生成失败");
        path = "billpdf/" + std::to_string(bill.bid) + ".pdf";
        return Success(QJsonObject{{"pdfpath", Q(path)}});
    });
    // Unlike stored pictures, the rendered bill travels plain.
    if (!path.empty()) context.files.put(path, std::move(pdf), false);
    return reply;
}

}  // namespace

STANDIN_HANDLER_FAMILY(BillWorkflow)
{
    router.add("/agent/bill/createdBill", CreateBill);
    router.add("/agent/bill/jumpBill", JumpBill);
    router.add("/agent/bill/submitBill", SubmitBill);
    router.add("/agent/bill/rollbackReimb", RollbackBill);
    router.add("/agent/bill/deleteBill", DeleteBill);
    router.add("/agent/bill/doPass", [](const RecordedRequest& request, ServiceContext& context) {
        return Decide(request, context, model::kWaiting, model::kPassed, "只有待审核的报销单可以通过");
    });
    router.add("/agent/bill/doReject", [](const RecordedRequest& request, ServiceContext& context) {
        return Decide(request, context, model::kWaiting, model::kRejected, "只有待审核的报销单可以驳回");
    });
    router.add("/agent/bill/deApprove", [](const RecordedRequest& request, ServiceContext& context) {
        return Decide(request, context, model::kPassed, model::kWaiting, "只有审核通过的报销单可以反审");
    });
    router.add("/agent/bill/creatpdf", CreatePdf);
}

}  // namespace standin
