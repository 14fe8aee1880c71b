// The invoice management page (companies, periods, the bill of an invoice, verification again,
// deletion confirmed by an SMS code) and the scan comparison of the review work area.
#include "webservice/CWebServiceClient.h"

#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"

#include <algorithm>

using webservice::EndpointAnswer;
using webservice::HasMember;
using webservice::ResultWithMessage;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::TextOf;

namespace {

// Turns one scanned page into a record for GetInvoiceScan. Types come as nested objects with
// "value" and "description", while the check state keeps its code under "val".
ScanCheckInfo ReadScan(const Json::Value& item)
{
    ScanCheckInfo scan;
    scan.scanId = IntOf(item, "scanId");
    scan.invoiceCode = PlainTextOf(item, "invoiceCode");
    scan.invoiceNumber = PlainTextOf(item, "invoiceNumber");
    scan.totalAmount = PlainTextOf(item, "totalAmount");
    scan.amountTax = PlainTextOf(item, "amountTax");
    scan.billingDate = PlainTextOf(item, "billingDate");
    scan.salesName = PlainTextOf(item, "salesName");
    scan.createTime = PlainTextOf(item, "createTime");
    scan.annexTypeText = PlainTextOf(MemberOf(item, "annexType"), "description");
    scan.annexTypeCode = IntOf(MemberOf(item, "annexType"), "value");
    scan.imgPath = PlainTextOf(item, "imgPath");
    scan.costType = PlainTextOf(item, "costType");
    scan.name = PlainTextOf(item, "name");
    scan.invoiceTypeText = PlainTextOf(MemberOf(item, "invoiceType"), "description");
    scan.invoiceTypeCode = IntOf(MemberOf(item, "invoiceType"), "value");
    scan.angle = IntOf(item, "angle");
    scan.examineStateCode = IntOf(MemberOf(item, "examineState"), "val");
    scan.examineStateText = PlainTextOf(MemberOf(item, "examineState"), "description");
    scan.bid = IntOf(item, "bid");
    scan.reimbId = IntOf(item, "reimbId");
    // The service sends a number; any value but 0 counts as true. UpdateInvoiceScan sends it back
    // as 1 or 0.
    scan.manual = IntOf(item, "manual") != 0;
    scan.printNumber = PlainTextOf(item, "printNumber");
    scan.batchNo = PlainTextOf(item, "batchNo");
    // A page without the mark counts as not repeated, so GetInvoiceScan keeps it.
    scan.repetitive = HasMember(item, "repetitive") ? IntOf(item, "repetitive") : 0;
    // -1 stands for a total that was not sent, which a plain 0 could not show.
    scan.totalInvoice = HasMember(item, "totalInvoice") ? IntOf(item, "totalInvoice") : -1;
    return scan;
}

}  // namespace

int CWebServiceClient::GetTimeNode(int orgId, std::vector<QString>& nodes, QString& msg)
{
    // Cleared before the request, so after any failure the caller has an empty list and not the
    // periods of the company asked for earlier.
    nodes.clear();
    const EndpointAnswer answer(PostForm("/agent/invoice/getTimeNode", FormBody({{"orgId", CodedValue(orgId)}})));
    answer.messageAlways(&msg);
    const Json::Value& data = answer.data();
    if (answer.succeeded() && data.isArray()) {
        // The array holds bare values rather than objects, so each element is converted itself
        // instead of being looked up by key.
        for (const Json::Value& node : data) nodes.push_back(ToPlainText(CJsonParsing::ToString(node)));
    }
    return answer.result();
}

int CWebServiceClient::GetInvoiceCompany(std::vector<CompanyInfo>& companies, QString& msg)
{
    // Emptied first, as in GetTimeNode: a refusal or an answer that is no array leaves no
    // companies behind.
    companies.clear();
    const EndpointAnswer answer(PostForm("/agent/invoice/getCompany", FormBody({})));
    answer.messageAlways(&msg);
    const Json::Value& data = answer.data();
    if (answer.succeeded() && data.isArray()) {
        for (const Json::Value& item : data) {
            CompanyInfo company;
            company.orgId = IntOf(item, "orgId");
            company.orgName = PlainTextOf(item, "orgName");
            companies.push_back(std::move(company));
        }
    }
    return answer.result();
}

// Delivers the bill of an invoice twice over: as separate values for the program, and as label and
// text pairs in header for display.
int CWebServiceClient::GetInvToReimbill(int bid, int& outBid, QString& billName, QString& userName,
                                        std::map<QString, QString>& header, QString& msg)
{
    const EndpointAnswer answer(PostForm("/agent/invoice/getInvToReimbill", FormBody({{"bid", CodedValue(bid)}})));
    answer.messageAlways(&msg);
    if (!answer.parsed() || answer.code() != 0) return answer.result();
    // Cleared only after success, so a refused request keeps the earlier header. The map must be
    // empty here because emplace does not overwrite: an old entry with the same label would win
    // over the new text.
    header.clear();
    const Json::Value& data = answer.data();
    // Keys are taken one by one. One that is missing leaves the caller's outBid, billName or
    // userName as it was and gives no header entry.
    if (HasMember(data, "bid")) outBid = IntOf(data, "bid");
    if (HasMember(data, "billName")) {
        billName = PlainTextOf(data, "billName");
        header.emplace(QStringLiteral("报销单名称"), billName);
    }
    // The labels are the map's keys, so going through the header follows their sort order, not the
    // order of these lines.
    if (HasMember(data, "billTime")) header.emplace(QStringLiteral("报销日期"), PlainTextOf(data, "billTime"));
    if (HasMember(data, "userName")) {
        userName = PlainTextOf(data, "userName");
        header.emplace(QStringLiteral("报销人"), userName);
    }
    if (HasMember(data, "subName")) header.emplace(QStringLiteral("录入人"), PlainTextOf(data, "subName"));
    if (HasMember(data, "operator")) header.emplace(QStringLiteral("审核人"), PlainTextOf(data, "operator"));
    if (HasMember(data, "orgName")) header.emplace(QStringLiteral("公司名称"), PlainTextOf(data, "orgName"));
    if (HasMember(data, "department")) header.emplace(QStringLiteral("部门名称"), PlainTextOf(data, "department"));
    return answer.result();
}

int CWebServiceClient::VerInvoicesMgt(QString invIds, int orgId, QString& msg)
{
    const EndpointAnswer answer(PostForm("/invoices/verInvoicesMgt",
                                         FormBody({{"invIds", CodedValue(invIds)}, {"orgId", CodedValue(orgId)}})));
    // The message is set just for a readable refusal. After success or an unreadable answer msg
    // keeps its earlier text, so the caller has to go by the result.
    if (answer.parsed() && answer.code() != 0) msg = ToPlainText(answer.message());
    return answer.result();
}

int CWebServiceClient::GetMobile(int orgId, QString& mobile, QString& msg)
{
    const EndpointAnswer answer(PostForm("/invoices/getMobile", FormBody({{"orgId", CodedValue(orgId)}})));
    answer.messageAlways(&msg);
    // The number is written on success alone; otherwise the caller's text stays.
    if (answer.parsed() && answer.code() == 0) mobile = PlainTextOf(answer.data(), "mobile");
    return answer.result();
}

// Asks for a code to be sent to the mobile number and returns the session that goes with it.
// CheckMobileCode, DeleteInvoices and DelInvByTimeNode each take a session together with the code,
// so the caller must keep it.
int CWebServiceClient::GetInvoicesMobileCode(int uid, QString mobile, QString& session, QString& msg)
{
    const EndpointAnswer answer(PostForm("/invoices/getMobileCode",
                                         FormBody({{"uid", CodedValue(uid)}, {"mobile", CodedValue(mobile)}})));
    answer.messageAlways(&msg);
    // A failed request does not overwrite a session the caller already holds.
    if (answer.parsed() && answer.code() == 0) session = PlainTextOf(answer.data(), "session");
    return answer.result();
}

// Sends the code with its session and leaves the verdict to the service; nothing is remembered
// here for a later deletion.
int CWebServiceClient::CheckMobileCode(QString session, QString mobileCode, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/invoices/checkMobileCode",
                                                     FormBody({{"session", CodedValue(session)},
                                                               {"mobileCode", CodedValue(mobileCode)}}))),
                             msg);
}

// Sends the old and the new number together with the code and the sid. Nothing is compared on this
// side, and the outcome is in the result and msg.
int CWebServiceClient::UpdateMobile(int uid, QString oldMobile, QString mobile, QString code, QString sid,
                                    QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/users/updateMobile",
                                                     FormBody({{"uid", CodedValue(uid)},
                                                               {"oldMobile", CodedValue(oldMobile)},
                                                               {"mobile", CodedValue(mobile)},
                                                               {"code", CodedValue(code)},
                                                               {"sid", CodedValue(sid)}}))),
                             msg);
}

// Code and session travel with the deletion itself. This call does not run CheckMobileCode first,
// so the order of the two is up to the caller.
int CWebServiceClient::DeleteInvoices(int uid, QString invIds, QString mobileCode, QString session, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/invoices/deleteInvoices",
                                                     FormBody({{"uid", CodedValue(uid)},
                                                               {"invIds", CodedValue(invIds)},
                                                               {"mobileCode", CodedValue(mobileCode)},
                                                               {"session", CodedValue(session)}}))),
                             msg);
}

// Deletes by period instead of by id, with the same code and session pair as DeleteInvoices. Year,
// month and day are passed on as given.
int CWebServiceClient::DelInvByTimeNode(int uid, QString year, QString month, QString day, QString mobileCode,
                                        QString session, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/invoices/delInvByTimenode",
                                                     FormBody({{"uid", CodedValue(uid)},
                                                               {"year", CodedValue(year)},
                                                               {"month", CodedValue(month)},
                                                               {"day", CodedValue(day)},
                                                               {"mobileCode", CodedValue(mobileCode)},
                                                               {"session", CodedValue(session)}}))),
                             msg);
}

// Fetches the scanned pages of a bill, leaves out the repeated ones, and reports whether each
// expected batch number turned up. With batches "A" and "B", a page of "A" marked repeated and a
// normal page of "B", allBatchesFound stays 1 and scans holds just the page of "B".
int CWebServiceClient::GetInvoiceScan(int bid, std::vector<ScanCheckInfo>& scans, QString& msg, int& allBatchesFound,
                                      std::vector<QString> batchNos)
{
    scans.clear();
    // Starts as found and is lowered only by a batch that is missing from a readable list. After a
    // failed request it is still 1, so it means something only once the result shows success. An
    // empty batchNos also leaves it at 1.
    allBatchesFound = 1;
    const EndpointAnswer answer(PostForm("/agent/invoiceScan/getInvoiceScan", FormBody({{"bid", CodedValue(bid)}})));
    if (!answer.parsed()) return -1;
    answer.messageAlways(&msg);
    const Json::Value& data = answer.data();
    if (answer.code() != 0 || !data.isArray()) return answer.result();

    // All pages are gathered first, because the batch check has to see the repeated ones that
    // scans will not contain.
    std::vector<ScanCheckInfo> pages;
    for (const Json::Value& item : data) pages.push_back(ReadScan(item));
    // Pages found twice still show that their batch arrived.
    for (const QString& batchNo : batchNos) {
        const bool found = std::any_of(pages.begin(), pages.end(),
                                       [&batchNo](const ScanCheckInfo& page) { return page.batchNo == batchNo; });
        if (!found) {
            // One missing batch settles the answer, so the rest are not looked up.
            allBatchesFound = 0;
            break;
        }
    }
    for (ScanCheckInfo& page : pages) {
        // Just the value 1 marks a repeated page; any other number keeps it. The pages are moved,
        // which is why this loop comes after the batch check.
        if (page.repetitive != 1) scans.push_back(std::move(page));
    }
    return answer.result();
}

// Of the whole record just the scan id, the linked reimbId and the manual flag are sent; changes
// to other members do not reach the service.
int CWebServiceClient::UpdateInvoiceScan(ScanCheckInfo scan, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/agent/invoiceScan/updateInvoiceScan",
                                                     FormBody({{"scanId", CodedValue(scan.scanId)},
                                                               {"reimbId", CodedValue(scan.reimbId)},
                                                               {"manual", CodedValue(scan.manual ? 1 : 0)}}))),
                             msg);
}

// Both the ids and the bill number are texts here and are sent as given, although bid is an int in
// GetInvoiceScan.
int CWebServiceClient::DeleteScan(QString invIds, QString& msg, QString bid)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/agent/invoiceScan/deleteScan",
                                                     FormBody({{"invIds", CodedValue(invIds)}, {"bid", CodedValue(bid)}}))),
                             msg);
}
