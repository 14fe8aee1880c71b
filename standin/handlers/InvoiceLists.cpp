// Invoice lists: a bill's invoices, the management list of a company, the user's purchase
// invoices and attachments, and the user's bill with its invoices.
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

using model::Invoice;
using model::ModelData;

// A blank filter matches everything. Otherwise the part may stand anywhere in the text, and upper
// and lower case differ.
bool Contains(const std::string& text, const std::string& part)
{
    return part.empty() || text.find(part) != std::string::npos;
}

bool InCodeList(const std::string& codes, int code)
{
    std::vector<int> wanted;
    // A blank list, or one that can't be parsed, filters nothing out.
    if (codes.empty() || !ParseIds(codes, &wanted)) return true;
    // A 0 in the list stands for any code: a list of 0 and 5 also lets code 7 through.
    return std::find(wanted.begin(), wanted.end(), code) != wanted.end() ||
           std::find(wanted.begin(), wanted.end(), 0) != wanted.end();
}

bool PeriodMatches(const Invoice& invoice, const std::string& year, const std::string& month, const std::string& day)
{
    const std::string date = invoice.inputDate();
    // A date that isn't ten characters long can't be split into parts. It passes only when no year
    // is asked for, and month and day are then not looked at.
    if (date.size() != 10) return year.empty();
    if (!year.empty() && date.substr(0, 4) != year) return false;
    // Month and day are compared as numbers, so a filter of "3" matches the "03" in the date. The
    // year is compared as text and needs all four digits.
    if (!month.empty() && std::atoi(date.substr(5, 2).c_str()) != std::atoi(month.c_str())) return false;
    if (!day.empty() && std::atoi(date.substr(8, 2).c_str()) != std::atoi(day.c_str())) return false;
    return true;
}

// A date filter: "from#to" with either end left open, or one day without "#". Dates compare as
// their "yyyy-MM-dd" texts.
bool InDateRange(const std::string& date, const std::string& range)
{
    if (range.empty()) return true;
    // Cutting to ten characters drops a time that follows the day, here and in the bounds below.
    const std::string day = date.substr(0, 10);
    const size_t hash = range.find('#');
    if (hash == std::string::npos) return day == range.substr(0, 10);
    const std::string from = range.substr(0, hash).substr(0, 10);
    const std::string to = range.substr(hash + 1).substr(0, 10);
    // A missing or short date has no place in a range and passes only for a bare "#" with both
    // ends open.
    if (day.size() != 10) return from.empty() && to.empty();
    // Both ends are included: "2024-01-01#2024-01-31" still takes in the 31st.
    return (from.empty() || day >= from) && (to.empty() || day <= to);
}

double Amount(const std::string& text)
{
    // atof reads the leading number and gives 0 when there is none, so unreadable amounts are
    // filtered as 0.
    return text.empty() ? 0.0 : std::atof(text.c_str());
}

Reply BillInvoices(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int bid = FieldInt(request, "bid");
    return context.model.noteRead([&](ModelData& data) {
        const model::Bill* bill = data.bills.find(bid);
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!MaySeeBill(data, me, *bill)) return NotAllowed();
        QJsonArray list;
        for (Invoice* invoice : data.invoices.all()) {
            if (invoice->bid != bid) continue;
            // The read is noted before the row is built, so the row shows the invoice as this read
            // leaves it. That is also why the callback takes the model as changeable.
            NoteListRead(data, *invoice);
            list.append(ListedInvoice(data, *invoice));
        }
        // Attachments are listed here too, unlike in UserBill, and a bill without invoices gives
        // an empty list, not a failure.
        return Success(list);
    });
}

Reply ManagedInvoices(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    auto f = [&](const char* name) { return FieldText(request, name); };
    // Pages count from 1, and anything lower is read as 1. A length of 0 or less becomes 20, and
    // one above 1000 is cut to 1000, so the division further down never meets a zero.
    const int page = std::max(1, FieldInt(request, "page"));
    int length = FieldInt(request, "length");
    if (length <= 0) length = 20;
    length = std::min(length, 1000);
    return context.model.noteRead([&](ModelData& data) {
        if (!data.companies.find(orgId)) return Failure(kNotFound, "公司不存在");
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        std::vector<Invoice*> found;
        for (Invoice* invoice : data.invoices.all()) {
            if (invoice->orgId != orgId || invoice->invoiceType == invoicekind::kAttachment) continue;
            // A purchase invoice belongs to this list only after PutIn has set its flag.
            if (invoice->purchase && !invoice->putIn) continue;
            const model::User* capturer = data.users.find(invoice->uid);
            // If the user is no longer found the name is blank, and the invoice then passes only
            // when both name filters are blank.
            const std::string capturerName = capturer ? capturer->name : std::string();
            if (!PeriodMatches(*invoice, f("year"), f("month"), f("day"))) continue;
            if (!Contains(capturerName, f("name")) || !Contains(capturerName, f("userName"))) continue;
            if (!InDateRange(invoice->billingDate, f("billingDate"))) continue;
            if (!InCodeList(f("invoiceType"), invoice->invoiceType)) continue;
            if (!InCodeList(f("collectionType"), invoice->collectionType)) continue;
            if (!Contains(invoice->invoiceCode, f("invoiceCode")) || !Contains(invoice->invoiceNumber, f("invoiceNumber"))) continue;
            // amountTax is the lower bound and endamountTax the upper one; an amount equal to
            // either bound stays in.
            if (!f("amountTax").empty() && Amount(invoice->amountTax) < Amount(f("amountTax"))) continue;
            if (!f("endamountTax").empty() && Amount(invoice->amountTax) > Amount(f("endamountTax"))) continue;
            if (!Contains(invoice->salesName, f("salesName")) || !Contains(invoice->purchaserName, f("purchaserName"))) continue;
            if (!Contains(invoice->commodityNames, f("commodityName"))) continue;
            if (!f("veragainState").empty() && std::to_string(invoice->veragainState) != f("veragainState")) continue;
            if (!InDateRange(invoice->inputDate(), f("inputTime"))) continue;
            found.push_back(invoice);
        }
        // Any value other than "asc" sorts the newest first.
        const bool ascending = f("sortType") == "asc";
        // Times are compared as text. The stable sort keeps invoices with the same time in
        // collection order, so rows don't change places between one page request and the next.
        std::stable_sort(found.begin(), found.end(), [&](const Invoice* a, const Invoice* b) {
            return ascending ? a->inputTime < b->inputTime : a->inputTime > b->inputTime;
        });
        const int total = static_cast<int>(found.size());
        // No match at all is a failure reply, while a page past the last one succeeds with an
        // empty list.
        if (total == 0) return Failure(kNoData, "暂无数据");
        // Rounds up: 41 matches at 20 a page give (41 + 19) / 20 = 3 pages, and page 3 then holds
        // only index 40.
        const int totalPage = (total + length - 1) / length;
        QJsonArray list;
        for (int i = (page - 1) * length; i < std::min(total, page * length); ++i) {
            // Only the invoices on the requested page are noted as read; the other matches stay
            // untouched.
            NoteListRead(data, *found[i]);
            list.append(ListedInvoice(data, *found[i]));
        }
        return Success(QJsonObject{{"total", total}, {"totalPage", totalPage}, {"page", page}, {"invoices", list}});
    });
}

Reply PurchaseInvoices(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const std::string state = FieldText(request, "examineState");
    const std::string collection = FieldText(request, "collectionType");
    const int page = std::max(1, FieldInt(request, "page"));
    int length = FieldInt(request, "length");
    if (length <= 0) length = 20;
    length = std::min(length, 1000);
    return context.model.noteRead([&](ModelData& data) {
        std::vector<Invoice*> found;
        for (Invoice* invoice : data.invoices.all()) {
            if (!invoice->purchase || invoice->putIn || invoice->uid != me.uid || invoice->invoiceType == invoicekind::kAttachment) continue;
            // Noted before the state filter, because the read can move the recognition on and the
            // filter has to see the resulting state. It therefore touches every open purchase
            // invoice of the user, not just the rows of the page.
            NoteListRead(data, *invoice);
            if (!state.empty() && std::to_string(invoice->examineState) != state) continue;
            if (!collection.empty() && std::to_string(invoice->collectionType) != collection) continue;
            found.push_back(invoice);
        }
        const int total = static_cast<int>(found.size());
        // With no match totalPage is 0 and the reply still succeeds with an empty list, unlike
        // ManagedInvoices.
        const int totalPage = (total + length - 1) / length;
        QJsonArray list;
        for (int i = (page - 1) * length; i < std::min(total, page * length); ++i) list.append(ListedInvoice(data, *found[i]));
        return Success(QJsonObject{{"total", total}, {"totalPage", totalPage}, {"purs", list}});
    });
}

Reply PurchaseInvoicesById(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    if (!ParseIds(FieldText(request, "ids"), &ids)) return Failure(kBadInput, "发票编号格式错误");
    return context.model.read([&](const ModelData& data) {
        QJsonArray list;
        for (int id : ids) {
            const Invoice* invoice = data.invoices.find(id);
            // Ids that are unknown or not open to the user are skipped without an error. The rows
            // follow the order of the parsed ids, and this lookup runs as a plain read that notes
            // nothing.
            if (invoice && (invoice->uid == me.uid || WorksOn(data, me, invoice->orgId)))
                list.append(ListedInvoice(data, *invoice));
        }
        return Success(list);
    });
}

Reply PurchaseAttachments(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    return context.model.read([&](const ModelData& data) {
        QJsonArray list;
        for (const Invoice* invoice : data.invoices.all()) {
            // These are the entries PurchaseInvoices leaves out because of their kind; no paging
            // applies to them.
            if (invoice->uid == me.uid && invoice->purchase && invoice->invoiceType == invoicekind::kAttachment)
                list.append(ListedInvoice(data, *invoice));
        }
        return Success(list);
    });
}

Reply UserBill(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    return context.model.noteRead([&](ModelData& data) {
        // The user's newest bill that is still being filled.
        const model::Bill* current = nullptr;
        for (const model::Bill* bill : data.bills.all()) {
            // The loop doesn't stop at the first match, so the last unsubmitted bill in collection
            // order is the one taken.
            if (bill->uid == me.uid && bill->state == model::kNotSubmitted) current = bill;
        }
        if (!current) return Failure(kNoData, "暂无报销单");
        QJsonArray list;
        for (Invoice* invoice : data.invoices.all()) {
            if (invoice->bid != current->bid || invoice->invoiceType == invoicekind::kAttachment) continue;
            NoteListRead(data, *invoice);
            list.append(ListedInvoice(data, *invoice));
        }
        return Success(QJsonObject{{"reimBill", model::UserBillObject(AnsweredBill(data, *current))}, {"reimbList", list}});
    });
}

}  // namespace

STANDIN_HANDLER_FAMILY(InvoiceLists)
{
    // BillInvoices answers for a bill named by bid, whereas UserBill on the similar path below
    // finds the user's current bill itself.
    router.add("/agent/bill/invoice/getReim", BillInvoices);
    router.add("/agent/invoice/getInvoices", ManagedInvoices);
    router.add("/invoicepur/getPur", PurchaseInvoices);
    router.add("/invoicepur/getInvoicePurById", PurchaseInvoicesById);
    router.add("/invoicepur/getAnnex", PurchaseAttachments);
    router.add("/invoicereim/getReim", UserBill);
}

}  // namespace standin
