// Invoice management: companies and periods of the management tree, the bill of an invoice,
// re-verification, deletion confirmed by an SMS code, and the scanned pages of a bill.
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/model/InvoiceRemoval.h"
#include "standin/model/Sessions.h"

#include <QJsonArray>

#include <set>

namespace standin {

namespace {

using model::Invoice;
using model::ModelData;

// Answers invoice management requests from the shared model: each handler takes the signed-in
// user, then does its work in one callback on the model that checks permission and builds the
// reply. Deletion runs over several requests tied together by a session id: SendDeletionCode opens
// the session, CheckDeletionCode confirms its code, and DeleteInvoices or DeletePeriod present
// session and code again before removing invoices. ChangeDeletionMobile uses the same sessions to
// replace the number of the user's companies. Scanned pages make progress only when they are
// listed, because ScannedPages counts down their remaining polls and has FinishRecognition settle
// those that reach zero.
constexpr int kWrongCode = -10001;
// The uploads use a constant of the same name with the value 3. Both sit in unnamed namespaces, so
// they do not clash, and changing one leaves the other as it is.
constexpr int kPollsUntilChecked = 2;

// Builds the year and month nodes of one company from the input dates of its invoices, so a month
// without a counted invoice has no node.
Reply TimeNodes(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    return context.model.read([&](const ModelData& data) {
        if (!data.companies.find(orgId)) return Failure(kNotFound, "公司不存在");
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        // The set drops repeated months, and std::greater sorts the pairs newest first: (2024, 3)
        // comes before (2023, 12), as the year is compared before the month.
        std::set<std::pair<int, int>, std::greater<>> months;
        for (const Invoice* invoice : data.invoices.all()) {
            const std::string date = invoice->inputDate();
            // Purchase invoices count only once they are put in. The length test also protects the
            // substr calls below, which throw when the start lies past the end of a shorter
            // string.
            if (invoice->orgId != orgId || date.size() != 10 || (invoice->purchase && !invoice->putIn)) continue;
            // The date is cut by position, so "2024-03-05" gives the pair (2024, 3). Going through
            // numbers drops the leading zero, and the node reads 2024年3月.
            months.insert({std::atoi(date.substr(0, 4).c_str()), std::atoi(date.substr(5, 2).c_str())});
        }
        QJsonArray nodes;
        for (const auto& [year, month] : months) nodes.append(QStringLiteral("%1年%2月").arg(year).arg(month));
        return Success(nodes);
    });
}

Reply Companies(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.read([&](const ModelData& data) {
        QJsonArray list;
        for (const model::Company* company : model::CompaniesOf(data, me)) {
            if (company->parentId == 0) continue;  // the agency itself holds no client invoices
            list.append(QJsonObject{{"orgId", company->orgId}, {"orgName", Q(company->orgName)}});
        }
        return Success(list);
    });
}

// Looks the bill up by its own id, bid, not by an invoice id. Access goes through MaySeeBill here,
// while the scan handlers ask WorksOn for the bill's company.
Reply BillOfInvoice(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.read([&](const ModelData& data) {
        const model::Bill* bill = data.bills.find(FieldInt(request, "bid"));
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!MaySeeBill(data, me, *bill)) return NotAllowed();
        const model::Company* company = data.companies.find(bill->orgId);
        // A bill whose company is no longer found is still shown, with an empty orgName.
        return Success(QJsonObject{{"bid", bill->bid},
                                   {"billName", Q(bill->billName)},
                                   {"billTime", Q(bill->billTime)},
                                   {"userName", Q(bill->userName)},
                                   {"subName", Q(bill->subName)},
                                   {"operator", Q(bill->operatorName)},
                                   {"orgName", Q(company ? company->orgName : std::string())},
                                   {"department", Q(bill->department)}});
    });
}

// Puts the invoices back into the checking state and sets a new poll count; no check outcome is
// decided here.
Reply VerifyAgain(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    if (!ParseIds(FieldText(request, "invIds"), &ids)) return Failure(kBadInput, "发票编号格式错误");
    const int orgId = FieldInt(request, "orgId");
    return context.model.write([&](ModelData& data) {
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        // All ids are checked before the second loop changes anything, so one bad id leaves every
        // invoice as it was. Merging the loops would leave the ids before the bad one already
        // reset.
        for (int id : ids) {
            Invoice* invoice = data.invoices.find(id);
            // WorksOn was asked for orgId alone, so an invoice of another company has to be
            // refused here. It gets the same reply as an unknown id.
            if (!invoice || invoice->orgId != orgId) return Failure(kNotFound, "发票不存在");
        }
        for (int id : ids) {
            Invoice* invoice = data.invoices.find(id);
            invoice->examineState = model::kChecking;
            invoice->veragainState = model::kRecheckRunning;
            invoice->pendingPolls = kPollsUntilChecked;
        }
        return Success();
    });
}

Reply DeletionMobile(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int orgId = FieldInt(request, "orgId");
    return context.model.read([&](const ModelData& data) {
        const model::Company* company = data.companies.find(orgId);
        if (!company) return Failure(kNotFound, "公司不存在");
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        return Success(QJsonObject{{"mobile", Q(company->mobile)}});
    });
}

Reply SendDeletionCode(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    // The uid in the request must be that of the signed-in user. The other handlers that change
    // numbers or delete invoices make the same test.
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const std::string mobile = FieldText(request, "mobile");
    if (mobile.empty()) return Failure(kBadInput, "手机号不能为空");
    return context.model.write([&](ModelData& data) {
        // Stays 0 when no company of the user has this number. The value is kept in the session,
        // where DeletePeriod later reads which company's invoices it may remove.
        int orgId = 0;
        for (const model::Company* company : model::CompaniesOf(data, me)) {
            if (company->mobile == mobile) orgId = company->orgId;
        }
        // The user's own number is accepted too, even if it belongs to no company. Such a session
        // carries orgId 0, which DeletePeriod refuses.
        if (!orgId && mobile != me.mobile) return Failure(kNotFound, "该手机号不是删除权限手机号");
        // The session ties number, code, user and company together. The client gets only its id
        // and sends that back with the code in the later steps.
        const std::string session = data.deletionCodes.open(mobile, model::Sessions::kDemoSmsCode, me.uid, orgId);
        context.sms.send(mobile, model::Sessions::kDemoSmsCode, "删除发票或更换删除手机号");
        return Success(QJsonObject{{"session", Q(session)}});
    });
}

Reply CheckDeletionCode(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.write([&](ModelData& data) {
        const model::DeletionSession* session = data.deletionCodes.find(FieldText(request, "session"));
        // An unknown session, a session of another user and a wrong code all get the same reply,
        // so the client cannot tell them apart. The owner is tested before confirm() is called.
        if (!session || session->uid != me.uid) return Failure(kWrongCode, "验证码错误");
        if (!data.deletionCodes.confirm(FieldText(request, "session"), FieldText(request, "mobileCode")))
            return Failure(kWrongCode, "验证码错误");
        return Success();
    });
}

Reply ChangeDeletionMobile(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const std::string oldMobile = FieldText(request, "oldMobile");
    const std::string mobile = FieldText(request, "mobile");
    // Exactly eleven digits are accepted; a number written with spaces or a leading plus sign is
    // refused before the model is touched.
    if (mobile.size() != 11 || mobile.find_first_not_of("0123456789") != std::string::npos)
        return Failure(kBadInput, "手机号格式错误");
    return context.model.write([&](ModelData& data) {
        const std::string sid = FieldText(request, "sid");
        const model::DeletionSession* session = data.deletionCodes.find(sid);
        // The code may have gone to the old number or to the new one.
        if (!session || session->uid != me.uid || (session->mobile != oldMobile && session->mobile != mobile) ||
            !data.deletionCodes.confirm(sid, FieldText(request, "code")))
            return Failure(kWrongCode, "验证码错误");
        // CompaniesOf gives read-only companies, so the ids are collected first and each company
        // is then fetched from the table for the change. Only companies that carry the old number
        // are altered.
        std::vector<int> changed;
        for (const model::Company* company : model::CompaniesOf(data, me)) {
            if (company->mobile == oldMobile) changed.push_back(company->orgId);
        }
        for (int orgId : changed) data.companies.find(orgId)->mobile = mobile;
        return Success();
    });
}

Reply DeleteInvoices(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    std::vector<int> ids;
    if (!ParseIds(FieldText(request, "invIds"), &ids)) return Failure(kBadInput, "发票编号格式错误");
    return context.model.write([&](ModelData& data) {
        // The session is tested before any invoice is looked up, so without a valid code the reply
        // does not show whether an id exists.
        if (!data.deletionCodes.allows(FieldText(request, "session"), FieldText(request, "mobileCode"), me.uid))
            return Failure(kWrongCode, "验证码错误");
        // As in VerifyAgain, all ids are checked before the first change. The ids may belong to
        // different companies, so permission is asked for each invoice.
        for (int id : ids) {
            const Invoice* invoice = data.invoices.find(id);
            if (!invoice) return Failure(kNotFound, "发票不存在");
            if (!WorksOn(data, me, invoice->orgId)) return NotAllowed();
        }
        // An invoice of a bill takes the bill's invoices with it, as the deletion's warning says.
        model::RemoveInvoicesWithTheirBills(data, ids);
        return Success();
    });
}

// Deletes by input date the invoices of one company for a year, a month or a day. An empty month
// or day means no limit on that part.
Reply DeletePeriod(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const std::string year = FieldText(request, "year");
    const std::string month = FieldText(request, "month");
    const std::string day = FieldText(request, "day");
    // The year is compared as text with the first four characters of the date, so it has to be
    // exactly four digits. Month and day are compared as numbers.
    if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos) return Failure(kBadInput, "年份错误");
    return context.model.write([&](ModelData& data) {
        const std::string sessionId = FieldText(request, "session");
        if (!data.deletionCodes.allows(sessionId, FieldText(request, "mobileCode"), me.uid))
            return Failure(kWrongCode, "验证码错误");
        // The period belongs to the company whose deletion number received the code.
        const int orgId = data.deletionCodes.find(sessionId)->orgId;
        // The company comes from the session, not from the request, so a code sent for one company
        // cannot be used on the period of another.
        if (!orgId || !WorksOn(data, me, orgId)) return NotAllowed();
        std::vector<int> doomed;
        for (const Invoice* invoice : data.invoices.all()) {
            const std::string date = invoice->inputDate();
            if (invoice->orgId != orgId || date.size() != 10 || date.substr(0, 4) != year) continue;
            // Comparing numbers lets the request say "3" or "03" for a date such as "2024-03-05".
            if (!month.empty() && std::atoi(date.substr(5, 2).c_str()) != std::atoi(month.c_str())) continue;
            if (!day.empty() && std::atoi(date.substr(8, 2).c_str()) != std::atoi(day.c_str())) continue;
            // Ids are only collected here. The removal waits until the loop over the table has
            // ended, since it changes that table and may also take invoices of other dates that
            // share a bill.
            doomed.push_back(invoice->invId);
        }
        model::RemoveInvoicesWithTheirBills(data, doomed);
        return Success();
    });
}

// A page whose recognition ends takes the fields of the bill's first invoice no page carries yet,
// paired with it by the service; a stray page (scripted, or with every invoice taken) gets fields
// of its own that match no invoice.
void FinishRecognition(ModelData& data, model::ScanPage& page)
{
    // Set for paired and stray pages alike, so a stray page is told by its reimbId of 0 and not by
    // its state.
    page.examineState = model::kCheckPassed;
    if (!page.stray) {
        std::set<int> carried;
        for (const model::ScanPage* other : data.scans.all()) {
            // A reimbId of 0 means the page has no invoice, so only positive ids count as taken.
            if (other->bid == page.bid && other->reimbId > 0) carried.insert(other->reimbId);
        }
        for (const Invoice* invoice : data.invoices.all()) {
            // Attachments are never paired. If a bill lists invoices 4, 5 and 7, where 5 is an
            // attachment and 4 is carried by another page, this page gets 7.
            if (invoice->bid != page.bid || invoice->invoiceType == invoicekind::kAttachment || carried.count(invoice->invId))
                continue;
            page.PairWith(*invoice);
            return;
        }
    }
    page.reimbId = 0;
    page.invoiceType = invoicekind::kVatSpecial;
    // The scan id keeps the made-up values of stray pages apart: page 12 gets the code "990012"
    // and the number "90000012".
    page.invoiceCode = "9900" + std::to_string(page.scanId);
    page.invoiceNumber = std::to_string(90000000 + page.scanId);
    page.totalAmount = "88.50";
    page.amountTax = "100.00";
    page.billingDate = page.createTime.substr(0, 10);
    page.salesName = "未知销售方";
}

// Lists the pages of a bill and moves their recognition on by one step, so how often the client
// asks decides when a page is finished.
Reply ScannedPages(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int bid = FieldInt(request, "bid");
    return context.model.noteRead([&](ModelData& data) {
        const model::Bill* bill = data.bills.find(bid);
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!WorksOn(data, me, bill->orgId)) return NotAllowed();
        std::vector<int> recognising;
        for (const model::ScanPage* page : data.scans.all()) {
            // A page that has reached zero or left the checking state is not counted again, so
            // FinishRecognition does not run twice for it through this list.
            if (page->bid == bid && page->examineState == model::kChecking && page->pollsLeft > 0)
                recognising.push_back(page->scanId);
        }
        for (int scanId : recognising) {
            model::ScanPage* page = data.scans.find(scanId);
            // With pollsLeft at 2, the first list leaves 1 and the page still checking; the second
            // reaches 0 and settles it. The reply is built afterwards, so that second list already
            // shows the result.
            if (--page->pollsLeft == 0) FinishRecognition(data, *page);
        }
        QJsonArray pages;
        for (const model::ScanPage* page : data.scans.all()) {
            if (page->bid == bid) pages.append(model::ScanPageObject(*page));
        }
        return Success(pages);
    });
}

// Sets the invoice of a page by hand; a reimbId of 0 takes the pairing away.
Reply PairScannedPage(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.write([&](ModelData& data) {
        model::ScanPage* page = data.scans.find(FieldInt(request, "scanId"));
        if (!page) return Failure(kNotFound, "扫描页不存在");
        const model::Bill* bill = data.bills.find(page->bid);
        if (!bill || !WorksOn(data, me, bill->orgId)) return NotAllowed();
        const int reimbId = FieldInt(request, "reimbId");
        const Invoice* invoice = reimbId ? data.invoices.find(reimbId) : nullptr;
        // A page may only point to an invoice of its own bill, because FinishRecognition looks for
        // taken invoices among the pages of that bill alone.
        if (reimbId && (!invoice || invoice->bid != page->bid)) return Failure(kNotFound, "发票不属于此报销单");
        page->reimbId = reimbId;
        page->manual = FieldInt(request, "manual") != 0;
        return Success();
    });
}

// Deletes either one page or several pages of a named bill. The two forms differ in strictness: a
// single unknown page is an error, while unknown ids in a list are passed over.
Reply DeleteScannedPages(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    if (!ParseIds(FieldText(request, "invIds"), &ids)) return Failure(kBadInput, "扫描页编号格式错误");
    // Without a bill the request names one page, which is deleted alone.
    const bool singlePage = FieldText(request, "bid").empty();
    return context.model.write([&](ModelData& data) {
        if (singlePage) {
            if (ids.size() != 1) return Failure(kBadInput, "扫描页编号格式错误");
            const model::ScanPage* page = data.scans.find(ids.front());
            if (!page) return Failure(kNotFound, "扫描页不存在");
            const model::Bill* bill = data.bills.find(page->bid);
            if (!bill || !WorksOn(data, me, bill->orgId)) return NotAllowed();
            data.scans.remove(ids.front());
            return Success();
        }
        const int bid = FieldInt(request, "bid");
        const model::Bill* bill = data.bills.find(bid);
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!WorksOn(data, me, bill->orgId)) return NotAllowed();
        for (int id : ids) {
            model::ScanPage* page = data.scans.find(id);
            // Permission was checked for this bill only, so ids of pages on other bills are
            // skipped and their pages stay.
            if (page && page->bid == bid) data.scans.remove(id);
        }
        return Success();
    });
}

}  // namespace

// The handlers are local to this file, so a new one can be reached only after it is added here
// with its path.
STANDIN_HANDLER_FAMILY(InvoiceManagement)
{
    router.add("/agent/invoice/getTimeNode", TimeNodes);
    router.add("/agent/invoice/getCompany", Companies);
    router.add("/agent/invoice/getInvToReimbill", BillOfInvoice);
    router.add("/invoices/verInvoicesMgt", VerifyAgain);
    router.add("/invoices/getMobile", DeletionMobile);
    router.add("/invoices/getMobileCode", SendDeletionCode);
    router.add("/invoices/checkMobileCode", CheckDeletionCode);
    router.add("/users/updateMobile", ChangeDeletionMobile);
    router.add("/invoices/deleteInvoices", DeleteInvoices);
    router.add("/invoices/delInvByTimenode", DeletePeriod);
    router.add("/agent/invoiceScan/getInvoiceScan", ScannedPages);
    router.add("/agent/invoiceScan/updateInvoiceScan", PairScannedPage);
    router.add("/agent/invoiceScan/deleteScan", DeleteScannedPages);
}

}  // namespace standin
