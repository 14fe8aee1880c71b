/*
 * Holds the built-in field dictionaries, column list and tax rates as static tables and turns them
 * into the JSON arrays of ReferenceData. Fields flattens a table into dictionary entries, Type and
 * its two wrappers add the kind's code and name, and Defaults assembles the result.
 * CompleteFaceFields goes the other way: it reads such a dictionary to fill gaps in an invoice's
 * face. The tables are namespace-scope vectors, so Defaults must not run while another source
 * file's statics are being initialised, when they may still be empty.
 */
#include "standin/model/ReferenceData.h"

#include "standin/model/InvoiceKinds.h"

#include <QJsonDocument>

#include <string>
#include <utility>
#include <vector>

namespace standin::model {

namespace {

// One dictionary entry: the JSON key and the caption shown for it. The row's position in its table
// becomes its sort number, so moving a row changes the order of display.
struct FieldRow {
    const char* field;
    const char* fieldCn;
};

// The fields of the VAT invoice kinds; the goods lines come 22nd, as the exports expect.
const std::vector<FieldRow> kVatFields = {
    {"invoiceCode", "发票代码"},          {"invoiceNumber", "发票号码"},       {"billingDate", "开票日期"},
    {"checkCode", "校验码"},              {"machineCode", "机器编号"},         {"purchaserName", "购买方名称"},
    {"purchaserTaxNo", "购买方纳税人识别号"}, {"purchaserAddressPhone", "购买方地址、电话"},
    {"purchaserBank", "购买方开户行及账号"}, {"salesName", "销售方名称"},       {"salesTaxNo", "销售方纳税人识别号"},
    {"salesAddressPhone", "销售方地址、电话"}, {"salesBankAndNo", "销售方开户行及账号"}, {"totalAmount", "合计金额"},
    {"totalTax", "合计税额"},             {"amountTax", "价税合计"},           {"amountTaxCN", "价税合计(大写)"},
    {"remarks", "备注"},                  {"payee", "收款人"},                 {"administrativeDivisionName", "行政区划"},
    {"drawer", "开票人"},                 {"invoiceLists", "货物或应税劳务明细"}};

// Sub-fields of invoiceLists on the VAT kinds, and the default for the list rows in Fields. A kind
// with another line layout has to pass its own table.
const std::vector<FieldRow> kGoodsLineFields = {
    {"commodityName", "货物或应税劳务、服务名称"}, {"specificationModel", "规格型号"}, {"unit", "单位"},
    {"quantity", "数量"}, {"unitPrice", "单价"}, {"amount", "金额"}, {"taxRate", "税率"}, {"tax", "税额"}};

// What each paper face prints, named as a bookkeeper calls the boxes.
const std::vector<FieldRow> kRollFields = {
    {"administrativeDivisionName", "行政区划"}, {"invoiceCode", "发票代码"}, {"invoiceNumber", "发票号码"},
    {"machineCode", "机器编号"}, {"billingDate", "开票日期"}, {"checkCode", "校验码"}, {"salesName", "销售方名称"},
    {"salesTaxNo", "销售方纳税人识别号"}, {"purchaserName", "购买方名称"}, {"purchaserTaxNo", "购买方纳税人识别号"},
    {"receivingClerk", "收款员"}, {"amountTax", "合计金额(小写)"}, {"amountTaxCN", "合计金额(大写)"},
    {"invoiceLists", "项目明细"}};

// Roll invoices have four line columns instead of the eight VAT ones, under the same parent key
// invoiceLists.
const std::vector<FieldRow> kRollLineFields = {
    {"commodityName", "项目"}, {"quantity", "数量"}, {"unitPrice", "单价"}, {"amount", "金额"}};

// The face value is stored under amountTax. Each paper face in these tables uses that key for the
// full sum, whatever its caption says.
const std::vector<FieldRow> kQuotaFields = {
    {"province", "地区"}, {"invoiceCode", "发票代码"}, {"invoiceNumber", "发票号码"}, {"amountTax", "面额"}};

// A train ticket has no invoiceCode or invoiceNumber entry; its own number is under "number", and
// from and to name the stations.
const std::vector<FieldRow> kTrainFields = {
    {"number", "车票号"},     {"billingDate", "乘车日期"}, {"billingTime", "开车时间"}, {"trainNumber", "车次"},
    {"from", "出发站"},       {"to", "到达站"},             {"seat", "席别"},          {"name", "乘车人"},
    {"userCardNo", "身份证号"}, {"amountTax", "票价"}};

// A flat face without a list field, so the vehicle's details are top fields and the table goes to
// Fields without a list parent.
const std::vector<FieldRow> kMotorVehicleFields = {
    {"invoiceCode", "发票代码"},     {"invoiceNumber", "发票号码"},       {"billingDate", "开票日期"},
    {"machineCode", "机打号码"},     {"purchaserName", "购买方名称"},     {"idCardNo", "身份证号码/组织机构代码"},
    {"purchaserTaxNo", "购买方纳税人识别号"}, {"vehicleType", "车辆类型"}, {"brandModel", "厂牌型号"},
    {"originPlace", "产地"},         {"certificateNo", "合格证号"},       {"importCertificateNo", "进口证明书号"},
    {"inspectionListNo", "商检单号"}, {"engineNo", "发动机号码"},         {"vehicleNo", "车辆识别代号/车架号码"},
    {"amountTax", "价税合计"},       {"amountTaxCN", "价税合计(大写)"},   {"salesName", "销货单位名称"},
    {"salesPhone", "销货单位电话"},  {"salesTaxNo", "销货单位纳税人识别号"}, {"salesBankNo", "销货单位账号"},
    {"salesAddress", "销货单位地址"}, {"salesBank", "销货单位开户银行"}, {"taxRate", "增值税税率或征收率"},
    {"totalTax", "增值税税额"},      {"taxAuthorityName", "主管税务机关"}, {"taxAuthorityNo", "主管税务机关代码"},
    {"totalAmount", "不含税价"},     {"paymentVoucherNo", "完税凭证号码"}, {"tonnage", "吨位"},
    {"passengersLimited", "限乘人数"}};

// Here totalAmount is the bare fare and amountTax the sum including fund, surcharge, other taxes
// and insurance. The last row, flights, is the list field whose rows kFlightFields describes.
const std::vector<FieldRow> kAirFields = {
    {"name", "旅客姓名"},         {"userCardNo", "有效身份证件号码"}, {"eticketNumber", "电子客票号码"},
    {"checkCode", "验证码"},      {"printNumber", "印刷序号"},        {"internationalFlag", "国内国际标识"},
    {"billingDate", "填开日期"},  {"issueBy", "填开单位"},            {"agentcode", "销售单位代号"},
    {"totalAmount", "票价"},      {"caacDevelopmentFund", "民航发展基金"}, {"fuelSurcharge", "燃油附加费"},
    {"tax", "其他税费"},          {"insurance", "保险费"},            {"amountTax", "合计"},
    {"flights", "航段"}};

// The columns of one flight leg. The keys from and to also occur on the train ticket, but there
// they are top fields, while here they belong to a row of flights.
const std::vector<FieldRow> kFlightFields = {
    {"from", "出发地"}, {"to", "到达地"}, {"carrier", "承运人"}, {"flightNumber", "航班号"},
    {"seat", "座位等级"}, {"date", "日期"}, {"time", "时间"}};

// The buyer and seller reuse the purchaser and sales keys of the other kinds under captions of
// their own, while the auction house and the used-car market have separate key groups.
const std::vector<FieldRow> kUsedCarFields = {
    {"invoiceCode", "发票代码"},       {"invoiceNumber", "发票号码"},         {"billingDate", "开票日期"},
    {"machineCode", "机器编号"},       {"purchaserName", "买方单位/个人"},    {"purchaserTaxNo", "买方单位代码/身份证号码"},
    {"purchaserAddress", "买方单位/个人住址"}, {"purchaserPhone", "买方电话"}, {"salesName", "卖方单位/个人"},
    {"salesTaxNo", "卖方单位代码/身份证号码"}, {"salesAddress", "卖方单位/个人住址"}, {"salesPhone", "卖方电话"},
    {"carNumber", "车牌照号"},         {"registrationNumber", "登记证号"},    {"vehicleType", "车辆类型"},
    {"vehicleNo", "车架号/车辆识别代码"}, {"brandModel", "厂牌型号"},       {"vehiclePlaceName", "转入地车辆管理所名称"},
    {"amountTax", "车价合计(小写)"},   {"amountTaxCN", "车价合计(大写)"},    {"auctionName", "经营、拍卖单位"},
    {"auctionAddress", "经营、拍卖单位地址"}, {"auctionTaxNo", "经营、拍卖单位纳税人识别号"},
    {"auctionbank", "经营、拍卖单位开户银行、账号"}, {"usedCarName", "二手车市场"},
    {"usedCarTaxNo", "二手车市场纳税人识别号"}, {"usedCarAddress", "二手车市场地址"}, {"usedCarPhone", "二手车市场电话"},
    {"usedCarbank", "二手车市场开户银行、账号"}, {"remarks", "备注"}};

// Boarding and alighting times are separate fields beside billingDate, which holds only the day
// according to its caption.
const std::vector<FieldRow> kTaxiFields = {
    {"administrativeDivisionName", "地区"}, {"invoiceCode", "发票代码"}, {"invoiceNumber", "发票号码"},
    {"licensePlate", "车号"},   {"billingDate", "日期"},   {"timeGeton", "上车时间"}, {"timeGetoff", "下车时间"},
    {"mileage", "里程(公里)"},  {"amountTax", "金额"}};

// What every attachment record shows, whatever its kind.
const std::vector<FieldRow> kAttachmentFields = {{"annexType", "附件类型"}, {"annexName", "附件名称"}};

// Kinds without a paper layout of their own show every field as a list.
const std::vector<FieldRow> kGeneralFields = {
    {"invoiceType", "发票类型"}, {"invoiceCode", "发票代码"}, {"invoiceNumber", "发票号码"}, {"billingDate", "开票日期"},
    {"salesName", "销售方名称"}, {"purchaserName", "购买方名称"}, {"totalAmount", "金额"}, {"amountTax", "价税合计"},
    {"remarks", "备注"}};

// Lays a table out as one flat array: top fields first, numbered from 1 with an empty parentField,
// then the list's sub-fields with sort 0 and the parent's key. The VAT table gives 22 top entries,
// invoiceLists being number 22, followed by 8 sub-fields, 30 in all. listParent must equal the key
// of one of the rows, since readers join sub-fields to their parent by that text.
QJsonArray Fields(const std::vector<FieldRow>& rows, const char* listParent = nullptr,
                  const std::vector<FieldRow>& listRows = kGoodsLineFields)
{
    QJsonArray fields;
    int sort = 1;
    for (const FieldRow& row : rows)
        fields.append(QJsonObject{{"field", row.field}, {"fieldCn", row.fieldCn}, {"isShow", true}, {"imperSort", sort++},
                                  {"parentField", ""}});
    // Without a list parent the default listRows is ignored, so flat kinds need not pass an empty
    // table.
    if (listParent) {
        for (const FieldRow& row : listRows)
            fields.append(QJsonObject{{"field", row.field}, {"fieldCn", row.fieldCn}, {"isShow", true}, {"imperSort", 0},
                                      {"parentField", listParent}});
    }
    return fields;
}

// fieldsKey is the one difference in shape between the two dictionaries: invoice kinds keep their
// entries under invoiceFields, attachment kinds under annexeFields. Code that looks up the wrong
// key gets an empty array, not an error.
QJsonObject Type(int code, const std::string& name, QJsonArray fields, const char* fieldsKey = "invoiceFields")
{
    return QJsonObject{{"invoiceType", code}, {"invoiceTypeCn", QString::fromStdString(name)}, {fieldsKey, fields}};
}

// The name comes from InvoiceKindName, so a kind's caption is kept in one place and only its code
// is given here.
QJsonObject InvoiceType(int code, QJsonArray fields)
{
    return Type(code, InvoiceKindName(code), std::move(fields));
}

QJsonObject AnnexType(int code, QJsonArray fields)
{
    return Type(code, AnnexKindName(code), std::move(fields), "annexeFields");
}

// Both figures are text, so they go out with exactly these digits, trailing zeros included.
// Nothing computes the second from the first: whoever changes a proportion must work out the
// deductible share again, to four decimals. For 0.13 it is 0.13 / 1.13 = 0.1150, for 0.09 it is
// 0.09 / 1.09 = 0.0826.
struct TaxRateRow {
    int invoiceType;
    const char* proportion;
    const char* deductible;  // the share of a tax-inclusive amount that is tax: rate / (1 + rate)
};

const std::vector<TaxRateRow> kTaxRates = {
    {1, "0.13", "0.1150"},  {2, "0.09", "0.0826"},  {3, "0.13", "0.1150"},  {4, "0.13", "0.1150"},
    {10, "0.06", "0.0566"}, {11, "0.03", "0.0291"}, {14, "0.03", "0.0291"}, {15, "0.02", "0.0196"},
    {20, "0.09", "0.0826"}, {21, "0.06", "0.0566"}, {23, "0.03", "0.0291"}, {25, "0.03", "0.0291"},
    {26, "0.03", "0.0291"}, {27, "0.09", "0.0826"}};

// One column of the invoice lists. views has one character per view, 1 where the column is offered
// and 0 where it is not; "11010" offers it in the first, second and fourth views. The string must
// keep its five characters, because a mark's meaning lies in its position.
struct ColumnRow {
    const char* field;
    const char* fieldCn;
    int category;
    const char* categoryCn;
    const char* views;
};

// The local default list lacks the last two columns, so a first start shows how new columns arrive.
// The fifth view mark offers a column's field to the fee-type rules. A bill's invoice list (the
// third mark) offers its editable columns 费用类型, 实报金额 and 事由, shown once chosen, and what the
// reviewer decided on each invoice: 报销状态 and 驳回原因.
const std::vector<ColumnRow> kColumns = {
    {"invoiceType", "发票类型", 1, "发票信息", "11111"},      {"invoiceCode", "发票代码", 1, "发票信息", "11110"},
    {"invoiceNumber", "发票号码", 1, "发票信息", "11110"},    {"billingDate", "开票日期", 1, "发票信息", "11110"},
    {"purchaserName", "购方名称", 1, "发票信息", "11010"},    {"salesName", "销方名称", 1, "发票信息", "11111"},
    {"salesTaxNo", "销方税号", 1, "发票信息", "11010"},       {"commodityName", "货物名称", 1, "发票信息", "11111"},
    {"totalAmount", "金额", 2, "金额信息", "11110"},          {"totalTax", "税额", 2, "金额信息", "11110"},
    {"amountTax", "价税合计", 2, "金额信息", "11111"},        {"checkCode", "校验码", 1, "发票信息", "11000"},
    {"collectionType", "采集方式", 3, "录入信息", "11110"},   {"inputTime", "录入时间", 3, "录入信息", "11110"},
    {"userName", "录入人", 3, "录入信息", "01010"},           {"examineState", "审核状态", 4, "状态信息", "11110"},
    {"reimbursementState", "报销状态", 4, "状态信息", "01110"}, {"index", "序号", 0, "", "00010"},
    {"costType", "费用类型", 5, "报销信息", "00110"},       {"trueAmount", "实报金额", 5, "报销信息", "00110"},
    {"cause", "事由", 5, "报销信息", "00110"},              {"rejectInfo", "驳回原因", 5, "报销信息", "00110"},
    {"rejectInfoOld", "历史驳回原因", 5, "报销信息", "00010"}, {"redChapter", "红章", 4, "状态信息", "11010"},
    {"repeatEntry", "重复录入", 4, "状态信息", "11010"}};

}  // namespace

void CompleteFaceFields(const ReferenceData& reference, Invoice& invoice)
{
    // A face that cannot be parsed becomes an empty object, and the loop then fills it from the
    // dictionary alone.
    QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(invoice.val)).object();
    for (const QJsonValue& type : reference.invoiceTypes) {
        // Only the entry of the invoice's own kind applies. If the dictionary has none, no field
        // is added and the face is merely written back.
        if (type.toObject().value("invoiceType").toInt() != invoice.invoiceType) continue;
        for (const QJsonValue& field : type.toObject().value("invoiceFields").toArray()) {
            const QJsonObject entry = field.toObject();
            const QString key = entry.value("field").toString();
            // Sub-fields describe the rows of a list and must not appear as keys on the face
            // itself.
            if (!entry.value("parentField").toString().isEmpty()) continue;
            // Only an empty string counts as blank. A list, number or other non-text value is left
            // as it is.
            const bool blank = val.value(key).isString() && val.value(key).toString().isEmpty();
            if (val.contains(key) && !blank) continue;
            // A present but blank key reads 无, a missing one its caption: with the built-in VAT
            // fields, {"remarks":""} gets remarks 无, and the absent drawer becomes 开票人. Values
            // already filled in never reach this line, so a second run with those fields changes
            // nothing.
            val.insert(key, val.contains(key) ? QStringLiteral("无") : entry.value("fieldCn").toString());
        }
    }
    // Only the face text is replaced; the invoice's own members, such as amountTax, keep their
    // values even where the face gained a caption.
    invoice.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
}

// Fills the arrays only. The version texts come from the member initialisers in the header, so a
// change to a table here also needs a new version there, or programs holding the old copy will not
// fetch it. The scanners map starts empty.
ReferenceData ReferenceData::Defaults()
{
    ReferenceData data;
    // Built once and used for the five kinds that share the VAT layout; an edit to kVatFields
    // therefore reaches all of them.
    const QJsonArray vat = Fields(kVatFields, "invoiceLists");
    using namespace invoicekind;
    data.invoiceTypes = QJsonArray{InvoiceType(kVatSpecial, vat),
                                   InvoiceType(kFreightVatSpecial, vat),
                                   InvoiceType(kMotorVehicleSales, Fields(kMotorVehicleFields)),
                                   InvoiceType(kVatOrdinary, vat),
                                   InvoiceType(kVatElectronicOrdinary, vat),
                                   InvoiceType(kVatRoll, Fields(kRollFields, "invoiceLists", kRollLineFields)),
                                   InvoiceType(kVatElectronicToll, vat),
                                   InvoiceType(kUsedCarSales, Fields(kUsedCarFields)),
                                   InvoiceType(kRailwayTicket, Fields(kTrainFields)),
                                   InvoiceType(kBlockchain, Fields(kGeneralFields)),
                                   InvoiceType(kQuota, Fields(kQuotaFields)),
                                   InvoiceType(kTaxiReceipt, Fields(kTaxiFields)),
                                   InvoiceType(kCoachTicket, Fields(kGeneralFields)),
                                   InvoiceType(kAirItinerary, Fields(kAirFields, "flights", kFlightFields)),
                                   // Attachment records take their kind's fields from the attachment
                                   // dictionary; the lists of attachments show these columns.
                                   InvoiceType(kAttachment, Fields(kAttachmentFields))};
    // Attachment kinds have flat field lists without sub-fields. Their codes are a numbering of
    // their own, separate from the invoice kinds above.
    data.annexTypes = QJsonArray{
        AnnexType(1, Fields({{"contractName", "合同名称"}, {"contractNo", "合同编号"}, {"partyName", "对方单位"},
                             {"amount", "合同金额"}, {"signDate", "签订日期"}})),
        AnnexType(2, Fields({{"passengerName", "旅客姓名"}, {"travelDate", "出行日期"}, {"route", "行程"},
                             {"amount", "金额"}})),
        AnnexType(3, Fields({{"annexName", "附件名称"}, {"remarks", "备注"}}))};
    // Ids follow the table's order from 1, so invoiceType is 1 and repeatEntry 25. A column
    // inserted in the middle would renumber all those after it.
    int id = 1;
    for (const ColumnRow& row : kColumns)
        data.columns.append(QJsonObject{{"id", id++}, {"field", row.field}, {"fieldCn", row.fieldCn},
                                        {"category", row.category}, {"categoryCn", row.categoryCn},
                                        {"templateIsShow", row.views}});
    // The kind's code is wrapped in an object with a value member here, unlike the plain number in
    // the dictionaries, and the deductible share goes out as formulaResults.
    for (const TaxRateRow& rate : kTaxRates)
        data.taxRates.append(QJsonObject{{"invoiceType", QJsonObject{{"value", rate.invoiceType}}},
                                         {"proportion", rate.proportion},
                                         {"formulaResults", rate.deductible}});
    // The caption key is fieldcn in lower case here, not fieldCn as in the other arrays; JSON keys
    // are case-sensitive, so readers must keep the difference.
    data.taxFields = QJsonArray{QJsonObject{{"field", "proportion"}, {"fieldcn", "税率"}},
                                QJsonObject{{"field", "deductionTax"}, {"fieldcn", "可抵扣税额"}}};
    return data;
}

}  // namespace standin::model
