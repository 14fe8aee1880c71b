/*
 * Decides who may reach a company or a bill, fills in the bill and invoice data the handlers
 * answer with, and reads ids, the year and the time. The functions keep no state and work on the
 * model data the caller holds, so they run inside its model read or write. Both AnsweredBill forms
 * end in WithFigures and differ only in where the invoice figures come from.
 */
#include "standin/handlers/BillingHelpers.h"

#include "standin/model/BillFigures.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/TravelBillTotal.h"

#include <QDateTime>
#include <QJsonDocument>
#include <charconv>

namespace standin {

bool WorksOn(const model::ModelData& data, const model::User& user, int orgId)
{
    // An id no company has gives false, so a caller may ask before looking the company up.
    const model::Company* company = data.companies.find(orgId);
    return company && model::WorksOn(*company, user);
}

bool MaySeeBill(const model::ModelData& data, const model::User& user, const model::Bill& bill)
{
    // CreateBill sets uid to the person paid and subId to the one who entered the bill; either may
    // open it without working on its company.
    return bill.uid == user.uid || bill.subId == user.uid || WorksOn(data, user, bill.orgId);
}

namespace {

// Whether the bill's rejection passed the invoice by a decision on it alone: its invoInfo names
// the invoice with no reason.
bool PassedByItsOwnDecision(const model::Bill& bill, const model::Invoice& invoice)
{
    if (bill.invoInfo.empty()) return false;
    const QJsonObject decided = QJsonDocument::fromJson(QByteArray::fromStdString(bill.invoInfo)).object();
    // A missing key reads as undefined, which is no string. So {"7":""} passes invoice 7, while
    // {"7":"blurred"} or an object without 7 does not; text that is no JSON object passes none.
    const QJsonValue reason = decided.value(QString::number(invoice.invId));
    return reason.isString() && reason.toString().isEmpty();
}

model::Bill WithFigures(const model::ModelData& data, const model::Bill& bill, const model::BillFigures& figures)
{
    // The figures go into a copy, so the stored bill stays as it was.
    model::Bill answered = bill;
    answered.invSum = figures.count;
    // A travel bill comes to what its form shows: trips, fees and subsidy.
    answered.totalAcount = bill.type == model::kTravelBill
                               ? QString::number(model::TravelBillTotal(data, bill), 'f', 2).toStdString()
                               : figures.total;
    return answered;
}

}  // namespace

model::Bill AnsweredBill(const model::ModelData& data, const model::Bill& bill)
{
    // From submission on, the bill keeps the count and total SubmitBill stored, even if it is
    // rejected and can be edited again.
    if (bill.state != model::kNotSubmitted)
        return bill;
    return WithFigures(data, bill, model::FiguresOfBill(data.invoices, bill.bid));
}

model::Bill AnsweredBill(const model::ModelData& data, const model::Bill& bill, const std::map<int, model::BillFigures>& figures)
{
    if (bill.state != model::kNotSubmitted)
        return bill;
    return WithFigures(data, bill, model::FiguresIn(figures, bill.bid));
}

QJsonObject ListedInvoice(const model::ModelData& data, const model::Invoice& invoice)
{
    QJsonObject object = model::InvoiceObject(invoice);
    // An attachment keeps the plain invoiceType that InvoiceObject gave it; for the other kinds
    // the insert replaces it with value and description.
    if (invoice.invoiceType != invoicekind::kAttachment) {
        object.insert("invoiceType", QJsonObject{{"value", invoice.invoiceType},
                                                 {"description", Q(model::KindName(data, invoice.invoiceType))}});
    }
    const model::User* capturer = data.users.find(invoice.uid);
    const model::Company* company = data.companies.find(invoice.orgId);
    const model::Bill* bill = invoice.bid ? data.bills.find(invoice.bid) : nullptr;
    // The bill's userName comes before the capturer's; a bid whose bill is gone counts as no bill.
    object.insert("userName", Q(bill ? bill->userName : capturer ? capturer->name : std::string()));
    object.insert("operator", Q(bill ? bill->operatorName : std::string()));
    object.insert("orgName", Q(company ? company->orgName : std::string()));
    object.insert("department", Q(bill ? bill->department : std::string()));
    object.insert("billName", Q(bill ? bill->billName : std::string()));
    object.insert("billTime", Q(bill ? bill->billTime : std::string()));
    // An invoice reads its bill's state. A rejection rejects every invoice of the bill but those
    // the reviewer passed one by one; one rejected as part of the whole bill was passed by nobody.
    int state = bill ? bill->state : model::kNotSubmitted;
    // Only the answer's state changes here; the bill stays rejected.
    if (state == model::kRejected && PassedByItsOwnDecision(*bill, invoice)) state = model::kPassed;
    object.insert("reimbursementState", QJsonObject{{"val", state}, {"description", model::BillStateText(state)}});
    return object;
}

// The poll changes the invoice, so the caller needs a model write; a read hands out const data.
void NoteListRead(model::ModelData& data, model::Invoice& invoice)
{
    model::AdvancePendingCheck(invoice, data.invoices, model::RulesFor(data, invoice.orgId, QDate::currentDate()), CurrentYear());
}

int CurrentYear()
{
    return QDate::currentDate().year();
}

bool ParseIds(const std::string& text, std::vector<int>* ids)
{
    // Earlier contents are dropped even when parsing fails, and after a failure the ids before the
    // bad piece remain, so use the list only on true.
    ids->clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int value = 0;
        const auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end, value);
        // The whole piece must be a number that fits an int: "3,,8", "3, 8" and "3x" fail, while
        // "3," gives just 3 because the loop ends after the last comma.
        if (error != std::errc() || ptr != text.data() + end) return false;
        ids->push_back(value);
        start = end + 1;
    }
    return !ids->empty();
}

std::string Now()
{
    return model::ServiceModel::Timestamp();
}

}  // namespace standin
