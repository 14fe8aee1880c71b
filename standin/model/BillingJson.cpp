/*
 * Turns invoices, bills and scanned pages into JSON in two forms. The Object functions build
 * answers, where a code travels with its display text and some values are dressed up for reading.
 * The Record functions write the plain field values, and the FromRecord functions rebuild the same
 * struct from them. A field added to a struct therefore needs its key in both the writer and the
 * reader of the record, spelled the same, or it is lost on the way back.
 */
#include "standin/model/BillingJson.h"

#include "standin/model/InvoiceKinds.h"
#include "standin/model/RecordText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace standin::model {

namespace {

// Pairs a code with its text. The key names are parameters because the answers differ in them: a
// recheck state of 1 becomes {"value": 1, "desc": "重审中"}, while an examine state puts its code
// under "val" and its text under "description".
QJsonObject Coded(int value, const QString& text, const char* codeKey = "value", const char* textKey = "description")
{
    return QJsonObject{{codeKey, value}, {textKey, text}};
}

// Any state other than 1 and 2 reads as normal.
QString RecheckStateText(int state)
{
    if (state == 1) return QStringLiteral("重审中");
    return state == 2 ? QStringLiteral("疑票") : QStringLiteral("正常");
}

// Gives the parsed object or array, and the fallback when the text is empty or is not valid JSON.
QJsonValue ParsedOr(const std::string& text, const QJsonValue& fallback)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (document.isObject()) return document.object();
    if (document.isArray()) return document.array();
    return fallback;
}

// Only objects and arrays have a text here; any other value, null included, gives an empty string.
std::string Compact(const QJsonValue& value)
{
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    return {};
}

// A railway ticket's date and amount as the service has always written them.
std::string ChineseDate(const std::string& isoDate)
{
    // Only the length is tested, then the parts are cut by position: 2023-04-05 becomes
    // 2023年04月05日, leading zeros kept. A text of any other length, such as an empty one, comes
    // back unchanged.
    if (isoDate.size() != 10) return isoDate;
    return isoDate.substr(0, 4) + "年" + isoDate.substr(5, 2) + "月" + isoDate.substr(8, 2) + "日";
}

// The check results by check name, each as {"code", "msg"}; a check without a message gets "".
QJsonObject ChecksObject(const Invoice& invoice)
{
    // The codes lead: a message whose check has no code does not appear.
    QJsonObject checks;
    for (const auto& [key, code] : invoice.checks) {
        const auto message = invoice.checkMessages.find(key);
        checks.insert(Q(key), QJsonObject{{"code", code},
                                          {"msg", Q(message == invoice.checkMessages.end() ? std::string() : message->second)}});
    }
    return checks;
}

// The code is the index into the names, so their order is fixed and the bound of 6 has to grow
// with the list. A code outside 0 to 6 gets the same text as 0.
const char* CollectionTypeText(int code)
{
    static const char* const names[] = {"未知", "扫描仪录入", "扫码枪录入", "Excel录入", "手动录入", "图片录入", "移动端录入"};
    return code >= 0 && code <= 6 ? names[code] : "未知";
}

}  // namespace

// A state without a case of its own reads as abnormal data, so a new state needs a case here to be
// shown properly.
const char* ExamineStateText(int state)
{
    switch (state) {
    case kCheckFailed: return "查验失败";
    case kCheckPassed: return "查验成功";
    case kManualReview: return "人工审核";
    case kChecking: return "查验中";
    case kSuspectedWrong: return "疑似错票";
    default: return "数据异常";
    }
}

// A state without a case of its own gets the text for unknown.
const char* BillStateText(int state)
{
    switch (state) {
    case kNotSubmitted: return "未提交";
    case kWaiting: return "待审核";
    case kRejected: return "被驳回";
    case kPassed: return "审核通过";
    default: return "未知";
    }
}

// Every type other than the travel bill is named as a general expense bill.
const char* BillTypeText(int type)
{
    return type == kTravelBill ? "差旅费报销单" : "费用报销单";
}

// The checks as JSON text rather than as an object, because linkInfo is sent as a string that
// holds JSON. An invoice without checks gives {} and not an empty string.
std::string LinkInfoText(const Invoice& invoice)
{
    return Compact(ChecksObject(invoice));
}

// Builds the invoice as answers show it. Codes carry their texts, and railway tickets get their
// own way of writing amount and date. InvoiceFromRecord cannot read this form back, since it
// expects plain numbers where this one has objects; InvoiceRecord is its counterpart.
QJsonObject InvoiceObject(const Invoice& invoice)
{
    // For a railway ticket, 55.00 is sent as 55.00元 and the date in Chinese form. Only totalAmount
    // and billingDate change; amountTax stays a bare number text.
    const bool railway = invoice.invoiceType == invoicekind::kRailwayTicket;
    // The one invoice id goes out under three keys: invId, purId and reimbId. While the invoice is
    // on a bill, inputType shows kBillInputType in place of the stored value, which itself is not
    // changed. The stored val text is sent as parsed JSON, or as an empty object when it does not
    // parse, whereas linkInfo stays a string.
    QJsonObject object{
        {"invId", invoice.invId},
        {"purId", invoice.invId},
        {"reimbId", invoice.invId},
        {"bid", invoice.bid},
        {"vid", invoice.vid},
        {"depId", invoice.depId},
        {"invoiceType", Coded(invoice.invoiceType, Q(InvoiceKindName(invoice.invoiceType)))},
        {"collectionType", Coded(invoice.collectionType, Q(CollectionTypeText(invoice.collectionType)))},
        {"examineState", Coded(invoice.examineState, Q(ExamineStateText(invoice.examineState)), "val")},
        {"veragainState", Coded(invoice.veragainState, RecheckStateText(invoice.veragainState), "value", "desc")},
        {"inputType", QJsonObject{{"value", invoice.bid != 0 ? kBillInputType : invoice.inputType}}},
        {"angle", invoice.angle},
        {"imgPath", Q(invoice.imgPath)},
        {"voucherPath", Q(invoice.voucherPath)},
        {"invoiceNumber", Q(invoice.invoiceNumber)},
        {"invoiceCode", Q(invoice.invoiceCode)},
        {"checkCode", Q(invoice.checkCode)},
        {"totalAmount", Q(railway ? invoice.totalAmount + "元" : invoice.totalAmount)},
        {"amountTax", Q(invoice.amountTax)},
        {"billingDate", Q(railway ? ChineseDate(invoice.billingDate) : invoice.billingDate)},
        {"createTime", Q(invoice.createTime)},
        {"inputer", Q(invoice.inputer)},
        {"costType", Q(invoice.costType)},
        {"trueAmount", Q(invoice.trueAmount)},
        {"cause", Q(invoice.cause)},
        {"rejectInfo", Q(invoice.rejectInfo)},
        {"rejectInfoOld", Q(invoice.rejectInfoOld)},
        {"annexid", Q(invoice.annexid)},
        {"origFileName", Q(invoice.origFileName)},
        {"inputTime", Q(invoice.inputTime)},
        {"linkInfo", Q(LinkInfoText(invoice))},
        {"allopatry", Q(invoice.allopatry)},
        {"val", ParsedOr(invoice.val, QJsonObject())},
    };
    // Only attachments have the annexType key; for other invoices it is absent rather than null.
    if (invoice.invoiceType == invoicekind::kAttachment)
        object.insert("annexType", Coded(invoice.annexType, Q(AnnexKindName(invoice.annexType))));
    return object;
}

// Builds the bill as answers show it, with the state's code under "val". The year, the month and
// invoInfo are left out here and appear only in BillRecord. Fields such as billInfo and otherInfo
// go out as the stored text, not parsed.
QJsonObject BillObject(const Bill& bill)
{
    QJsonObject object{
        {"bid", bill.bid},
        {"vid", bill.vid},
        {"billName", Q(bill.billName)},
        {"reimbursementType", Coded(bill.type, BillTypeText(bill.type))},
        {"subId", bill.subId},
        {"subName", Q(bill.subName)},
        {"uid", bill.uid},
        {"userName", Q(bill.userName)},
        {"orgId", bill.orgId},
        {"department", Q(bill.department)},
        {"createTime", Q(bill.createTime)},
        {"billTime", Q(bill.billTime)},
        {"reimbursementState", Coded(bill.state, BillStateText(bill.state), "val")},
        {"operatorId", bill.operatorId},
        {"operator", Q(bill.operatorName)},
        {"errorInfo", Q(bill.errorInfo)},
        {"subject", Q(bill.subject)},
        {"business", Q(bill.business)},
        {"examineCount", bill.examineCount},
        {"invSum", bill.invSum},
        {"payeeSwitch", bill.payeeSwitch},
        {"subsidy", Q(bill.subsidy)},
        {"openingBank", Q(bill.openingBank)},
        {"accountNo", Q(bill.accountNo)},
        {"payee", Q(bill.payee)},
        {"otherInfo", Q(bill.otherInfo)},
        {"totalAcount", Q(bill.totalAcount)},
        {"totalAcountCn", Q(bill.totalAcountCn)},
        {"billInfo", Q(bill.billInfo)},
    };
    return object;
}

// The same bill with two differences: the subId is repeated under usbId, and the state's code is
// under "value".
QJsonObject UserBillObject(const Bill& bill)
{
    QJsonObject object = BillObject(bill);
    object.insert("usbId", bill.subId);
    // Inserting an existing key replaces its whole value, so no "val" from BillObject remains
    // beside "value".
    object.insert("reimbursementState", Coded(bill.state, BillStateText(bill.state), "value"));
    return object;
}

// Builds a scanned page as answers show it. The page has no annex type or cost type of its own, so
// these are sent as the fixed values -1 with an empty text and an empty string; totalInvoice is
// always 1. The manual flag is sent as 1 or 0, where ScanPageRecord writes true or false.
QJsonObject ScanPageObject(const ScanPage& page)
{
    return QJsonObject{
        {"scanId", page.scanId},
        {"invoiceCode", Q(page.invoiceCode)},
        {"invoiceNumber", Q(page.invoiceNumber)},
        {"totalAmount", Q(page.totalAmount)},
        {"amountTax", Q(page.amountTax)},
        {"billingDate", Q(page.billingDate)},
        {"salesName", Q(page.salesName)},
        {"createTime", Q(page.createTime)},
        {"annexType", Coded(-1, QString())},
        {"imgPath", Q(page.imgPath)},
        {"costType", QString()},
        {"name", Q(InvoiceKindName(page.invoiceType))},
        {"invoiceType", Coded(page.invoiceType, Q(InvoiceKindName(page.invoiceType)))},
        {"angle", page.angle},
        {"examineState", Coded(page.examineState, Q(ExamineStateText(page.examineState)), "val")},
        {"bid", page.bid},
        {"reimbId", page.reimbId},
        {"manual", page.manual ? 1 : 0},
        {"batchNo", Q(page.batchNo)},
        {"repetitive", page.repetitive},
        {"totalInvoice", 1},
    };
}

// Writes the stored values untouched: bare codes, the railway amount without 元, the date as it is,
// and inputType without the replacement that InvoiceObject makes for invoices on a bill. The val
// stays a text, so even one that is not valid JSON comes back the same.
QJsonObject InvoiceRecord(const Invoice& i)
{
    const QJsonObject checks = ChecksObject(i);
    return QJsonObject{
        {"invId", i.invId}, {"orgId", i.orgId}, {"uid", i.uid}, {"bid", i.bid}, {"purchase", i.purchase},
        {"putIn", i.putIn}, {"vid", i.vid}, {"depId", i.depId}, {"invoiceType", i.invoiceType},
        {"collectionType", i.collectionType}, {"examineState", i.examineState}, {"veragainState", i.veragainState},
        {"inputType", i.inputType}, {"annexType", i.annexType}, {"angle", i.angle}, {"pendingPolls", i.pendingPolls},
        {"imgPath", Q(i.imgPath)}, {"voucherPath", Q(i.voucherPath)}, {"origFileName", Q(i.origFileName)},
        {"invoiceNumber", Q(i.invoiceNumber)}, {"invoiceCode", Q(i.invoiceCode)}, {"checkCode", Q(i.checkCode)},
        {"totalAmount", Q(i.totalAmount)}, {"amountTax", Q(i.amountTax)}, {"billingDate", Q(i.billingDate)},
        {"createTime", Q(i.createTime)}, {"inputTime", Q(i.inputTime)}, {"inputer", Q(i.inputer)},
        {"costType", Q(i.costType)}, {"trueAmount", Q(i.trueAmount)}, {"cause", Q(i.cause)},
        {"rejectInfo", Q(i.rejectInfo)}, {"rejectInfoOld", Q(i.rejectInfoOld)}, {"annexid", Q(i.annexid)},
        {"salesName", Q(i.salesName)}, {"purchaserName", Q(i.purchaserName)}, {"commodityNames", Q(i.commodityNames)},
        {"allopatry", Q(i.allopatry)}, {"val", Q(i.val)}, {"checks", checks},
    };
}

// The reverse of InvoiceRecord. A number that is missing or is not a JSON number becomes 0 and a
// missing flag becomes false, apart from the few fields below that name their own fallback.
Invoice InvoiceFromRecord(const QJsonObject& r)
{
    Invoice i;
    i.invId = r.value("invId").toInt();
    i.orgId = r.value("orgId").toInt();
    i.uid = r.value("uid").toInt();
    i.bid = r.value("bid").toInt();
    i.purchase = r.value("purchase").toBool();
    i.putIn = r.value("putIn").toBool();
    i.vid = r.value("vid").toInt();
    i.depId = r.value("depId").toInt();
    i.invoiceType = r.value("invoiceType").toInt();
    i.collectionType = r.value("collectionType").toInt();
    // A record without a state counts as still being checked. The fallbacks of inputType and
    // annexType, 1 and -1, likewise differ from the usual 0, so they must stay spelled out.
    i.examineState = r.value("examineState").toInt(kChecking);
    i.veragainState = r.value("veragainState").toInt(0);
    i.inputType = r.value("inputType").toInt(1);
    i.annexType = r.value("annexType").toInt(-1);
    i.angle = r.value("angle").toInt();
    i.pendingPolls = r.value("pendingPolls").toInt();
    i.imgPath = S(r, "imgPath");
    i.voucherPath = S(r, "voucherPath");
    i.origFileName = S(r, "origFileName");
    i.invoiceNumber = S(r, "invoiceNumber");
    i.invoiceCode = S(r, "invoiceCode");
    i.checkCode = S(r, "checkCode");
    i.totalAmount = S(r, "totalAmount");
    i.amountTax = S(r, "amountTax");
    i.billingDate = S(r, "billingDate");
    i.createTime = S(r, "createTime");
    i.inputTime = S(r, "inputTime");
    i.inputer = S(r, "inputer");
    i.costType = S(r, "costType");
    i.trueAmount = S(r, "trueAmount");
    i.cause = S(r, "cause");
    i.rejectInfo = S(r, "rejectInfo");
    i.rejectInfoOld = S(r, "rejectInfoOld");
    i.annexid = S(r, "annexid");
    i.salesName = S(r, "salesName");
    i.purchaserName = S(r, "purchaserName");
    i.commodityNames = S(r, "commodityNames");
    i.allopatry = S(r, "allopatry");
    i.val = S(r, "val");
    // A missing checks key gives an empty object, and the loop then does nothing.
    const QJsonObject checks = r.value("checks").toObject();
    for (auto it = checks.begin(); it != checks.end(); ++it) {
        // A check whose value is not an object reads as code 0 with an empty message.
        i.checks[it.key().toStdString()] = it.value().toObject().value("code").toInt();
        // Each check gets a message entry, even one that had none when written. That is harmless
        // to the output, since ChecksObject writes "" in both cases.
        i.checkMessages[it.key().toStdString()] = it.value().toObject().value("msg").toString().toStdString();
    }
    return i;
}

// Writes the plain fields of the bill, with year, month and invoInfo, which BillObject leaves out.
// The operatorName field is kept under the key "operator", and BillFromRecord reads it by that
// key.
QJsonObject BillRecord(const Bill& b)
{
    return QJsonObject{
        {"bid", b.bid}, {"vid", b.vid}, {"uid", b.uid}, {"orgId", b.orgId}, {"subId", b.subId}, {"year", b.year},
        {"month", b.month}, {"state", b.state}, {"type", b.type}, {"operatorId", b.operatorId},
        {"examineCount", b.examineCount}, {"invSum", b.invSum}, {"payeeSwitch", b.payeeSwitch}, {"billName", Q(b.billName)},
        {"userName", Q(b.userName)}, {"subName", Q(b.subName)}, {"department", Q(b.department)},
        {"subject", Q(b.subject)}, {"business", Q(b.business)}, {"createTime", Q(b.createTime)},
        {"billTime", Q(b.billTime)}, {"operator", Q(b.operatorName)}, {"errorInfo", Q(b.errorInfo)},
        {"invoInfo", Q(b.invoInfo)}, {"subsidy", Q(b.subsidy)}, {"openingBank", Q(b.openingBank)},
        {"accountNo", Q(b.accountNo)}, {"payee", Q(b.payee)}, {"otherInfo", Q(b.otherInfo)},
        {"totalAcount", Q(b.totalAcount)}, {"totalAcountCn", Q(b.totalAcountCn)}, {"billInfo", Q(b.billInfo)},
    };
}

// The reverse of BillRecord, with 0 for missing numbers and false for a missing payeeSwitch.
Bill BillFromRecord(const QJsonObject& r)
{
    Bill b;
    b.bid = r.value("bid").toInt();
    b.vid = r.value("vid").toInt();
    b.uid = r.value("uid").toInt();
    b.orgId = r.value("orgId").toInt();
    b.subId = r.value("subId").toInt();
    b.year = r.value("year").toInt();
    b.month = r.value("month").toInt();
    // State and type fall back to named constants: a record without them becomes a general bill
    // that has not been submitted.
    b.state = r.value("state").toInt(kNotSubmitted);
    b.type = r.value("type").toInt(kGeneralBill);
    b.operatorId = r.value("operatorId").toInt();
    b.examineCount = r.value("examineCount").toInt();
    b.invSum = r.value("invSum").toInt();
    b.payeeSwitch = r.value("payeeSwitch").toBool();
    b.billName = S(r, "billName");
    b.userName = S(r, "userName");
    b.subName = S(r, "subName");
    b.department = S(r, "department");
    b.subject = S(r, "subject");
    b.business = S(r, "business");
    b.createTime = S(r, "createTime");
    b.billTime = S(r, "billTime");
    b.operatorName = S(r, "operator");
    b.errorInfo = S(r, "errorInfo");
    b.invoInfo = S(r, "invoInfo");
    b.subsidy = S(r, "subsidy");
    b.openingBank = S(r, "openingBank");
    b.accountNo = S(r, "accountNo");
    b.payee = S(r, "payee");
    b.otherInfo = S(r, "otherInfo");
    b.totalAcount = S(r, "totalAcount");
    b.totalAcountCn = S(r, "totalAcountCn");
    b.billInfo = S(r, "billInfo");
    return b;
}

// The plain form of a scanned page. It leaves out what ScanPageObject derives or fixes, such as
// the kind's name, annexType and totalInvoice.
QJsonObject ScanPageRecord(const ScanPage& p)
{
    return QJsonObject{
        {"scanId", p.scanId}, {"bid", p.bid}, {"reimbId", p.reimbId}, {"manual", p.manual},
        {"repetitive", p.repetitive}, {"invoiceType", p.invoiceType}, {"examineState", p.examineState},
        {"angle", p.angle}, {"batchNo", Q(p.batchNo)}, {"imgPath", Q(p.imgPath)},
        {"invoiceCode", Q(p.invoiceCode)}, {"invoiceNumber", Q(p.invoiceNumber)},
        {"totalAmount", Q(p.totalAmount)}, {"amountTax", Q(p.amountTax)}, {"billingDate", Q(p.billingDate)},
        {"salesName", Q(p.salesName)}, {"createTime", Q(p.createTime)},
    };
}

// Reads only what ScanPageRecord writes. An answer from ScanPageObject would not survive this: its
// coded objects read as the fallback numbers.
ScanPage ScanPageFromRecord(const QJsonObject& r)
{
    ScanPage p;
    p.scanId = r.value("scanId").toInt();
    p.bid = r.value("bid").toInt();
    p.reimbId = r.value("reimbId").toInt();
    // toBool accepts only a JSON true or false, so the 1 that ScanPageObject sends would read as
    // false here.
    p.manual = r.value("manual").toBool();
    p.repetitive = r.value("repetitive").toInt();
    p.invoiceType = r.value("invoiceType").toInt();
    // A record without this key gets 2, unlike the other numbers, which fall back to 0.
    p.examineState = r.value("examineState").toInt(2);
    p.angle = r.value("angle").toInt();
    p.batchNo = S(r, "batchNo");
    p.imgPath = S(r, "imgPath");
    p.invoiceCode = S(r, "invoiceCode");
    p.invoiceNumber = S(r, "invoiceNumber");
    p.totalAmount = S(r, "totalAmount");
    p.amountTax = S(r, "amountTax");
    p.billingDate = S(r, "billingDate");
    p.salesName = S(r, "salesName");
    p.createTime = S(r, "createTime");
    return p;
}

}  // namespace standin::model
