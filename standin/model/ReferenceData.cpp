#include "standin/model/ReferenceData.h"

#include <utility>
#include <vector>

namespace standin::model {

namespace {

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
    {"salesAddressPhone", "销售方地址、电话"}, {"salesBank", "销售方开户行及账号"}, {"totalAmount", "合计金额"},
    {"totalTax", "合计税额"},             {"amountTax", "价税合计"},           {"amountTaxCN", "价税合计(大写)"},
    {"remarks", "备注"},                  {"payee", "收款人"},                 {"reviewer", "复核"},
    {"drawer", "开票人"},                 {"invoiceLists", "货物或应税劳务明细"}};

const std::vector<FieldRow> kGoodsLineFields = {
    {"commodityName", "货物或应税劳务、服务名称"}, {"specificationModel", "规格型号"}, {"unit", "单位"},
    {"quantity", "数量"}, {"unitPrice", "单价"}, {"amount", "金额"}, {"taxRate", "税率"}, {"tax", "税额"}};

const std::vector<FieldRow> kTrainFields = {
    {"invoiceNumber", "车票号"}, {"billingDate", "乘车日期"}, {"leaveCity", "出发站"}, {"arriveCity", "到达站"},
    {"trainNumber", "车次"},     {"seatType", "席别"},        {"passengerName", "乘车人"}, {"amountTax", "票价"}};

QJsonArray Fields(const std::vector<FieldRow>& rows, const char* goodsParent = nullptr)
{
    QJsonArray fields;
    int sort = 1;
    for (const FieldRow& row : rows)
        fields.append(QJsonObject{{"field", row.field}, {"fieldCn", row.fieldCn}, {"isShow", true}, {"imperSort", sort++},
                                  {"parentField", ""}});
    if (goodsParent) {
        for (const FieldRow& row : kGoodsLineFields)
            fields.append(QJsonObject{{"field", row.field}, {"fieldCn", row.fieldCn}, {"isShow", true}, {"imperSort", 0},
                                      {"parentField", goodsParent}});
    }
    return fields;
}

QJsonObject Type(int code, const char* name, QJsonArray fields, const char* fieldsKey = "invoiceFields")
{
    return QJsonObject{{"invoiceType", code}, {"invoiceTypeCn", name}, {fieldsKey, fields}};
}

struct ColumnRow {
    const char* field;
    const char* fieldCn;
    int category;
    const char* categoryCn;
    const char* views;
};

// The local default list lacks the last two columns, so a first start shows how new columns arrive.
const std::vector<ColumnRow> kColumns = {
    {"invoiceType", "发票类型", 1, "发票信息", "11110"},      {"invoiceCode", "发票代码", 1, "发票信息", "11110"},
    {"invoiceNumber", "发票号码", 1, "发票信息", "11110"},    {"billingDate", "开票日期", 1, "发票信息", "11110"},
    {"purchaserName", "购方名称", 1, "发票信息", "11010"},    {"salesName", "销方名称", 1, "发票信息", "11110"},
    {"salesTaxNo", "销方税号", 1, "发票信息", "11010"},       {"commodityName", "货物名称", 1, "发票信息", "11110"},
    {"totalAmount", "金额", 2, "金额信息", "11110"},          {"totalTax", "税额", 2, "金额信息", "11110"},
    {"amountTax", "价税合计", 2, "金额信息", "11110"},        {"checkCode", "校验码", 1, "发票信息", "11000"},
    {"collectionType", "采集方式", 3, "录入信息", "11110"},   {"inputTime", "录入时间", 3, "录入信息", "11110"},
    {"userName", "录入人", 3, "录入信息", "01010"},           {"examineState", "审核状态", 4, "状态信息", "11110"},
    {"reimbursementState", "报销状态", 4, "状态信息", "01010"}, {"redChapter", "红章", 4, "状态信息", "11010"},
    {"repeatEntry", "重复录入", 4, "状态信息", "11010"}};

}  // namespace

ReferenceData ReferenceData::Defaults()
{
    ReferenceData data;
    data.invoiceTypes = QJsonArray{Type(1, "增值税专用发票", Fields(kVatFields, "invoiceLists")),
                                   Type(4, "增值税普通发票", Fields(kVatFields, "invoiceLists")),
                                   Type(10, "增值税电子普通发票", Fields(kVatFields, "invoiceLists")),
                                   Type(92, "火车票", Fields(kTrainFields))};
    data.annexTypes = QJsonArray{
        Type(1, "附件", Fields({{"annexName", "附件名称"}, {"remarks", "备注"}}), "annexeFields"),
        Type(2, "行程单", Fields({{"passengerName", "旅客姓名"}, {"travelDate", "出行日期"}, {"amount", "金额"}}),
             "annexeFields")};
    int id = 1;
    for (const ColumnRow& row : kColumns)
        data.columns.append(QJsonObject{{"id", id++}, {"field", row.field}, {"fieldCn", row.fieldCn},
                                        {"category", row.category}, {"categoryCn", row.categoryCn},
                                        {"templateIsShow", row.views}});
    const std::vector<std::pair<int, std::pair<const char*, const char*>>> rates = {
        {1, {"0.13", "0.1150"}}, {4, {"0.13", "0.1150"}}, {10, {"0.06", "0.0566"}}, {92, {"0.09", "0.0826"}}};
    for (const auto& [type, rate] : rates)
        data.taxRates.append(QJsonObject{{"invoiceType", QJsonObject{{"value", type}}},
                                         {"proportion", rate.first},
                                         {"formulaResults", rate.second}});
    data.taxFields = QJsonArray{QJsonObject{{"field", "proportion"}, {"fieldcn", "税率"}},
                                QJsonObject{{"field", "deductionTax"}, {"fieldcn", "可抵扣税额"}}};
    return data;
}

}  // namespace standin::model
