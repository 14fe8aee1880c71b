// Invoice lists: the invoices of a bill, the management list, purchase invoices and the user's bill.
#include "webservice/CWebServiceClient.h"

#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "foundation/ProfileIni.h"
#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/InvoiceAnswerReader.h"
#include "webservice/SuccessTestedResult.h"

#include <algorithm>
#include <initializer_list>

using webservice::EndpointAnswer;
using webservice::HasMember;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::SuccessTestedResult;

namespace {

// GetInvoices treats this code as an empty page rather than as a failure that leaves the old list
// standing.
constexpr int kNothingFoundCode = -90003;

using Reader = InvoiceAnswerReader;

// Reads each key the object has; a key it lacks keeps the record's default.
void ReadKeys(const Json::Value& invoice, InvoiceInfo& record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) Reader::ReadKey(invoice, key, record);
}

// The code of a nested object without its text (readers that do not show the name).
int NestedCode(const Json::Value& invoice, const char* key, const char* inner)
{
    return IntOf(MemberOf(invoice, key), inner);
}

// Gives a record without an annex type the code -1 and an empty text, so that it can be told from
// one whose type has the code 0.
void ReadAnnexType(const Json::Value& invoice, InvoiceInfo& record)
{
    if (Reader::ReadKey(invoice, "annexType", record)) return;
    record.annexTypeCode = -1;
    record.annexTexts[AnnexText::annexTypeText].clear();
}

// "billingDate" and "totalAmount" of a railway ticket come with 年/月/日 and 元.
void ReadAmountAndDate(const Json::Value& invoice, InvoiceInfo& record, bool railwayConversion)
{
    // The caller must have read the invoice type into the record before this call. The railway
    // test below looks at record.invoiceTypeCode, and a ticket whose type is not known yet would
    // keep its raw date and amount.
    ReadKeys(invoice, record, {"billingDate", "totalAmount"});
    if (!railwayConversion || record.invoiceTypeCode != invoicekind::kRailwayTicket) return;
    QString& date = record.invoiceTexts[InvoiceText::billingDate];
    QString& amount = record.invoiceTexts[InvoiceText::totalAmount];
    date = Reader::RailwayBillingDate(date);
    amount = Reader::RailwayTotalAmount(amount);
}

void ReadFaceFields(const Json::Value& invoice, InvoiceInfo& record)
{
    // Without face fields, val keeps the default of the record, and nothing is parsed.
    if (Reader::HasFaceFields(invoice)) record.val = Reader::ParseInvoiceVal(invoice);
}

// The keys the bill and management lists open with; a record without a bill keeps -1.
InvoiceInfo ReadListedInvoiceHead(const Json::Value& invoice)
{
    InvoiceInfo record;
    ReadKeys(invoice, record, {"invId"});
    // Set before "bid" is read: a key that is present overwrites the -1, a missing one leaves it.
    // The other way round, each record would lose its bill.
    record.bid = -1;
    ReadKeys(invoice, record, {"bid", "vid", "depId", "collectionType", "angle", "imgPath", "voucherPath",
                               "invoiceType", "invoiceNumber", "invoiceCode"});
    return record;
}

InvoiceInfo ReadBillInvoice(const Json::Value& invoice)
{
    InvoiceInfo record = ReadListedInvoiceHead(invoice);
    ReadAmountAndDate(invoice, record, true);
    ReadKeys(invoice, record, {"amountTax", "checkCode", "inputer"});
    // A record without a check state gets -1 and a visible text. GetReim's state filter then lists
    // it for filter 0, or for a filter of -1.
    if (!Reader::ReadKey(invoice, "examineState", record)) {
        record.examineStateCode = -1;
        record.examineStateText = QStringLiteral("数据异常");
    }
    ReadKeys(invoice, record, {"costType", "cause", "trueAmount"});
    // A missing reimbursement state means that the invoice was not submitted yet, so code and name
    // are set together to that state.
    if (!Reader::ReadKey(invoice, "reimbursementState", record)) {
        record.reimbursementStateCode = billstate::kNotSubmittedState;
        record.reimbursementStateText = billstate::StateName(billstate::kNotSubmittedState);
    }
    ReadKeys(invoice, record, {"rejectInfo", "rejectInfoOld", "inputTime", "origFileName", "annexid"});
    ReadAnnexType(invoice, record);
    Reader::ReadLinkInfo(invoice, Reader::CheckSet::All, record.linkInfo);
    ReadFaceFields(invoice, record);
    Reader::ReadAllopatry(invoice, record.allopatry);
    return record;
}

InvoiceInfo ReadManagedInvoice(const Json::Value& invoice)
{
    InvoiceInfo record = ReadListedInvoiceHead(invoice);
    // No railway conversion in this list: date and amount stay as the service wrote them, even for
    // a ticket.
    ReadAmountAndDate(invoice, record, false);
    ReadKeys(invoice, record, {"amountTax", "checkCode", "createTime", "inputer"});
    // The reference points into the record, so the trimmed time replaces the one just read. This
    // has to follow the ReadKeys call that fills "createTime".
    QString& createTime = record.invoiceTexts[InvoiceText::createTime];
    createTime = Reader::TrimCreateTime(std::move(createTime));
    // Only the code is taken, from "val"; examineStateText keeps its default here.
    record.examineStateCode = NestedCode(invoice, "examineState", "val");
    ReadKeys(invoice, record, {"veragainState", "inputType", "costType", "cause", "trueAmount", "operator", "userName",
                               "inputTime", "orgName", "department", "billName", "billTime", "origFileName", "annexid"});
    ReadAnnexType(invoice, record);
    Reader::ReadLinkInfo(invoice, Reader::CheckSet::All, record.linkInfo);
    ReadFaceFields(invoice, record);
    return record;
}

// The purchase lists share their keys; the list by page also shows the check state's name.
InvoiceInfo ReadPurchaseInvoice(const Json::Value& invoice, bool withStateText, Reader::CheckSet checks)
{
    // The two parameters carry the difference between the callers: GetPur asks for the state text
    // and all checks, while the lists by id and by user take the bare code and leave out the
    // cross-year check.
    InvoiceInfo record;
    ReadKeys(invoice, record, {"purId", "vid", "depId"});
    // The nested code sits under "value" for the collection and invoice types, but under "val" for
    // the check state. The keys are not interchangeable.
    record.collectionTypeCode = NestedCode(invoice, "collectionType", "value");
    ReadKeys(invoice, record, {"angle", "imgPath", "voucherPath"});
    record.invoiceTypeCode = NestedCode(invoice, "invoiceType", "value");
    ReadKeys(invoice, record, {"invoiceNumber", "invoiceCode"});
    ReadAmountAndDate(invoice, record, false);
    ReadKeys(invoice, record, {"amountTax", "checkCode", "inputer"});
    if (withStateText)
        ReadKeys(invoice, record, {"examineState"});
    else
        record.examineStateCode = NestedCode(invoice, "examineState", "val");
    ReadKeys(invoice, record, {"origFileName", "annexid"});
    ReadAnnexType(invoice, record);
    Reader::ReadLinkInfo(invoice, checks, record.linkInfo);
    ReadFaceFields(invoice, record);
    return record;
}

// Reads a record of the user's own bill. It is identified by "reimbId", and the angle, the tax
// amount and the annex data are not read, so those members keep their defaults.
InvoiceInfo ReadUserBillInvoice(const Json::Value& invoice)
{
    InvoiceInfo record;
    ReadKeys(invoice, record, {"reimbId", "vid", "depId"});
    record.collectionTypeCode = NestedCode(invoice, "collectionType", "value");
    ReadKeys(invoice, record, {"imgPath", "voucherPath"});
    record.invoiceTypeCode = NestedCode(invoice, "invoiceType", "value");
    ReadKeys(invoice, record, {"invoiceNumber", "invoiceCode"});
    // Railway tickets are converted here, as in the bill list. The type code was set just above,
    // which the conversion relies on.
    ReadAmountAndDate(invoice, record, true);
    ReadKeys(invoice, record, {"checkCode", "inputer"});
    record.examineStateCode = NestedCode(invoice, "examineState", "val");
    Reader::ReadLinkInfo(invoice, Reader::CheckSet::WithoutCrossYearOrFalsePrint, record.linkInfo);
    ReadFaceFields(invoice, record);
    return record;
}

// A missing or null list counts as empty; a member of another kind gives nothing.
template <typename ReadOne>
void AppendInvoices(const Json::Value& list, std::vector<InvoiceInfo>& out, ReadOne readOne)
{
    // Records are added behind those already in the vector; a caller that wants a fresh list
    // clears it first.
    if (!list.isArray()) return;
    out.reserve(out.size() + list.size());
    for (const Json::Value& invoice : list) out.push_back(readOne(invoice));
}

// The ids an "annexid" text names, as the service's integers (digits after optional blanks and sign).
std::vector<int> AnnexIds(const QString& annexid)
{
    // Order and repeats are kept, so "7,5" gives 7 and then 5. SortByAnnex places the attachments
    // in this order, and a repeated id finds nothing the second time, because its attachment has
    // already been moved.
    std::vector<int> ids;
    for (const QString& piece : theCommonTool.SplitString(QStringLiteral(","), annexid))
        ids.push_back(ProfileIni::LeadingInt(piece));
    return ids;
}

// Fills the head of a bill and leaves record.invoices alone; GetUserReim adds those from another
// member of the answer.
void ReadUserBill(const Json::Value& bill, ReimbBillInfo& record)
{
    record.bid = IntOf(bill, "bid");
    record.vid = IntOf(bill, "vid");
    record.billName = PlainTextOf(bill, "billName");
    record.reimbursementTypeCode = NestedCode(bill, "reimbursementType", "value");
    record.reimbursementTypeText = PlainTextOf(MemberOf(bill, "reimbursementType"), "description");
    record.subId = IntOf(bill, "usbId");  // the service spells the key this way here
    record.subName = PlainTextOf(bill, "subName");
    record.uid = IntOf(bill, "uid");
    record.userName = PlainTextOf(bill, "userName");
    record.orgId = IntOf(bill, "orgId");
    record.department = PlainTextOf(bill, "department");
    record.createTime = PlainTextOf(bill, "createTime");
    record.invSum = IntOf(bill, "invSum");
    record.reimbursementStateCode = NestedCode(bill, "reimbursementState", "value");
}

}  // namespace

// Builds two views of a bill: "all" holds the sorted records with attachments behind their owners,
// "shown" is the part the state filter lets through. Both pointers may be null, but they must not
// name the same vector, since clearing the shown list would then empty the full one before it is
// read.
int CWebServiceClient::GetReim(int bid, int stateFilter, std::vector<InvoiceInfo>* shown, std::vector<InvoiceInfo>* all,
                               const InvoiceOrdering* ordering, QString* message)
{
    const EndpointAnswer answer(PostForm("/agent/bill/invoice/getReim", FormBody({{"bid", CodedValue(bid)}})));
    answer.messageAlways(message);
    // The local vectors take the place of a null argument, so sorting and filtering run the same
    // way whichever list the caller wants.
    std::vector<InvoiceInfo> scratchAll;
    std::vector<InvoiceInfo> scratchShown;
    std::vector<InvoiceInfo>& everything = all ? *all : scratchAll;
    std::vector<InvoiceInfo>& listed = shown ? *shown : scratchShown;

    const Json::Value& data = answer.data();
    // A successful answer with null data is a bill without invoices and clears the list. Data of
    // another kind, such as an object, leaves the caller's records in place, as a failure does.
    if (answer.succeeded() && (data.isArray() || data.isNull())) {
        everything.clear();
        AppendInvoices(data, everything, ReadBillInvoice);
    }

    // The lists are rebuilt even when the request failed: the caller's records are shown anew.
    if (ordering) theCommonTool.SortInvoicesByRules(everything, *ordering);
    // Runs after the rule sort because it keeps the order of the owners and just moves attachments
    // behind them. A sort afterwards could part the two again.
    everything = SortByAnnex(everything);

    listed.clear();
    for (const InvoiceInfo& invoice : everything) {
        // An attachment that carries an annexid is held back from the shown list and stays in the
        // full one. An attachment with an empty annexid is listed like any other record.
        const bool ownedAttachment = invoice.invoiceTypeCode == invoicekind::kAttachment && !invoice.annexid.isEmpty();
        if (!ownedAttachment) listed.push_back(invoice);
    }
    // Filter 4 stands for check state 5. With filter 4 the list keeps the states 4 and 5, with
    // filter 2 the states 2 and 4, and with 0 everything.
    const int wantedState = stateFilter == 4 ? 5 : stateFilter;
    // A check still under way is always listed, whatever the filter.
    std::erase_if(listed, [wantedState](const InvoiceInfo& invoice) {
        return !(wantedState == 0 || invoice.examineStateCode == 4 || invoice.examineStateCode == wantedState);
    });
    return SuccessTestedResult(answer);
}

// Puts each attachment directly behind the record that names it. Given A (id 1, annexid "7,5"), B
// (id 5), C (id 7) and D (id 2), where only A has an annexid, B and C are taken out and the result
// is A, C, B, D: owners keep their order, and attachments follow the order in annexid.
std::vector<InvoiceInfo> CWebServiceClient::SortByAnnex(std::vector<InvoiceInfo> list)
{
    std::vector<int> annexIds;
    for (const InvoiceInfo& invoice : list) {
        // An attachment's own annexid is not collected. Otherwise the records it names would be
        // taken for attachments and pulled out of the main order.
        if (invoice.annexid.isEmpty() || invoice.invoiceTypeCode == invoicekind::kAttachment) continue;
        for (const QString& piece : theCommonTool.SplitString(QStringLiteral(","), invoice.annexid)) {
            const int id = ProfileIni::LeadingInt(piece);
            if (std::find(annexIds.begin(), annexIds.end(), id) == annexIds.end()) annexIds.push_back(id);
        }
    }

    std::vector<InvoiceInfo> attachments;
    std::vector<InvoiceInfo> remaining;
    for (InvoiceInfo& invoice : list) {
        // The split goes by id alone, not by invoice type: any record that a non-attachment names
        // counts as an attachment here, whatever its kind.
        if (std::find(annexIds.begin(), annexIds.end(), invoice.invId) != annexIds.end())
            attachments.push_back(std::move(invoice));
        else
            remaining.push_back(std::move(invoice));
    }

    // Attachments no remaining record names are left out.
    std::vector<InvoiceInfo> ordered;
    // The records were moved out of the list, but its size is unchanged, so it still gives an
    // upper limit for the result.
    ordered.reserve(list.size());
    for (InvoiceInfo& invoice : remaining) {
        // Copied first, because the next line moves the record away and its annexid with it.
        const QString annexid = invoice.annexid;
        ordered.push_back(std::move(invoice));
        if (annexid.isEmpty()) continue;
        for (int id : AnnexIds(annexid)) {
            for (auto it = attachments.begin(); it != attachments.end();) {
                // Taking the attachment out of the pool gives it to the first owner that names it,
                // so it appears once even if two records name the same id. The scan goes on after
                // a hit, so several records with that id all follow.
                if (it->invId == id) {
                    ordered.push_back(std::move(*it));
                    it = attachments.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    return ordered;
}

// The filters go to the service as given, with no test here. The four output pointers may each be
// null.
int CWebServiceClient::GetInvoices(int orgId, QString year, QString month, QString day, QString name, QString userName,
                                   QString billingDate, QString invoiceType, QString collectionType,
                                   QString invoiceCode, QString invoiceNumber, QString amountTax, QString endamountTax,
                                   QString salesName, QString purchaserName, QString commodityName, QString page,
                                   QString length, QString veragainState, QString inputTime, QString orderBy,
                                   QString sortType, std::vector<InvoiceInfo>* out, int* total, int* totalPage,
                                   int* pageOut)
{
    const EndpointAnswer answer(PostForm("/agent/invoice/getInvoices",
                                         FormBody({{"orgId", CodedValue(orgId)},
                                                   {"year", CodedValue(year)},
                                                   {"month", CodedValue(month)},
                                                   {"day", CodedValue(day)},
                                                   {"name", CodedValue(name)},
                                                   {"userName", CodedValue(userName)},
                                                   {"billingDate", CodedValue(billingDate)},
                                                   {"invoiceType", CodedValue(invoiceType)},
                                                   {"collectionType", CodedValue(collectionType)},
                                                   {"invoiceCode", CodedValue(invoiceCode)},
                                                   {"invoiceNumber", CodedValue(invoiceNumber)},
                                                   {"amountTax", CodedValue(amountTax)},
                                                   {"endamountTax", CodedValue(endamountTax)},
                                                   {"salesName", CodedValue(salesName)},
                                                   {"purchaserName", CodedValue(purchaserName)},
                                                   {"commodityName", CodedValue(commodityName)},
                                                   {"page", CodedValue(page)},
                                                   {"length", CodedValue(length)},
                                                   {"veragainState", CodedValue(veragainState)},
                                                   {"inputTime", CodedValue(inputTime)},
                                                   {"orderBy", CodedValue(orderBy)},
                                                   {"sortType", CodedValue(sortType)}})));
    // An unreadable answer leaves the list and the paging figures as they were.
    if (!answer.parsed()) return -1;
    if (answer.code() == 0) {
        const Json::Value& data = answer.data();
        if (total) *total = IntOf(data, "total");
        if (totalPage) *totalPage = IntOf(data, "totalPage");
        if (pageOut) *pageOut = IntOf(data, "page");
        if (out) {
            out->clear();
            // The list was cleared before, so an answer without "invoices" gives an empty page.
            AppendInvoices(MemberOf(data, "invoices"), *out, ReadManagedInvoice);
        }
    } else if (answer.code() == kNothingFoundCode) {
        // An empty result is written out in full: no records, totals of 0 and page 1, so no
        // figures of an earlier search remain. The code is still returned, and any other failure
        // code leaves the outputs untouched.
        if (out) out->clear();
        if (total) *total = 0;
        if (totalPage) *totalPage = 0;
        if (pageOut) *pageOut = 1;
    }
    return answer.result();
}

// Fetches one page of purchase invoices. The message is passed on for a failure, and the result
// goes through SuccessTestedResult, as in the two bill calls.
int CWebServiceClient::GetPur(int uid, int setId, QString examineState, QString collectionType, int page, int length,
                              std::vector<InvoiceInfo>* out, int* total, int* totalPage, QString* msg)
{
    const EndpointAnswer answer(PostForm("/invoicepur/getPur", FormBody({{"uid", CodedValue(uid)},
                                                                        {"setId", CodedValue(setId)},
                                                                        {"examineState", CodedValue(examineState)},
                                                                        {"collectionType", CodedValue(collectionType)},
                                                                        {"page", CodedValue(page)},
                                                                        {"length", CodedValue(length)}})));
    if (!answer.parsed()) return -1;
    const Json::Value& data = answer.data();
    answer.messageOnFailure(msg);
    // The paging figures are taken even from a refusal that carries "data".
    if (answer.succeeded() || !data.isNull()) {
        if (total) *total = IntOf(data, "total");
        if (totalPage) *totalPage = IntOf(data, "totalPage");
    }
    // Records are replaced on success alone. After a refusal with data the caller may hold new
    // totals next to its old records.
    if (answer.succeeded() && out) {
        out->clear();
        AppendInvoices(MemberOf(data, "purs"), *out,
                       [](const Json::Value& invoice) { return ReadPurchaseInvoice(invoice, true, Reader::CheckSet::All); });
    }
    return SuccessTestedResult(answer);
}

namespace {

// Common end of the two calls below. The answer's data is itself the array of records, not an
// object with a "purs" member as in GetPur, and there are no paging figures.
int ReadPurchaseRecords(const EndpointAnswer& answer, std::vector<InvoiceInfo>* out, QString* msg)
{
    if (!answer.parsed()) return -1;
    answer.messageAlways(msg);
    // With a null out the caller still gets the message and the result.
    if (answer.code() == 0 && out) {
        out->clear();
        AppendInvoices(answer.data(), *out, [](const Json::Value& invoice) {
            return ReadPurchaseInvoice(invoice, false, Reader::CheckSet::WithoutCrossYear);
        });
    }
    return answer.result();
}

}  // namespace

int CWebServiceClient::GetInvoicePurById(QString ids, std::vector<InvoiceInfo>* out, QString* msg)
{
    return ReadPurchaseRecords(
        EndpointAnswer(PostForm("/invoicepur/getInvoicePurById", FormBody({{"ids", CodedValue(ids)}}))), out, msg);
}

int CWebServiceClient::GetAnnex(int uid, std::vector<InvoiceInfo>* out, QString* msg)
{
    return ReadPurchaseRecords(EndpointAnswer(PostForm("/invoicepur/getAnnex", FormBody({{"uid", CodedValue(uid)}}))),
                               out, msg);
}

// Reads the user's bill in two parts: "reimBill" fills the head, "reimbList" the invoices. No
// message text is handed out.
int CWebServiceClient::GetUserReim(int uid, int setId, ReimbBillInfo* bill)
{
    const EndpointAnswer answer(
        PostForm("/invoicereim/getReim", FormBody({{"uid", CodedValue(uid)}, {"setId", CodedValue(setId)}})));
    // A null bill is allowed: the request is sent all the same, and its result is returned.
    if (!answer.succeeded() || !bill) return SuccessTestedResult(answer);
    const Json::Value& data = answer.data();
    // Without this member the head fields of the bill keep what the caller had in them, while the
    // invoices below are still read.
    if (HasMember(data, "reimBill")) ReadUserBill(data["reimBill"], *bill);
    AppendInvoices(MemberOf(data, "reimbList"), bill->invoices, ReadUserBillInvoice);
    return SuccessTestedResult(answer);
}
