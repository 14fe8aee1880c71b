#include "standin/model/InvoiceKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace standin::model {

namespace {

QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

const std::map<int, std::string>& Names()
{
    static const std::map<int, std::string> names{
        {1, "增值税专用发票"},       {2, "货物运输业增值税专用发票"},
        {3, "机动车销售统一发票"},   {4, "增值税普通发票"},
        {10, "增值税电子普通发票"},  {11, "增值税普通发票(卷票)"},
        {14, "增值税电子普通发票(通行费)"}, {15, "二手车销售统一发票"},
        {20, "火车票"},              {21, "区块链电子发票"},
        {23, "通用定额发票"},        {25, "出租车票"},
        {27, "航空运输电子客票行程单"}, {kAttachmentType, "附件"},
    };
    return names;
}

}  // namespace

const std::vector<int>& InvoiceKindCodes()
{
    static const std::vector<int> codes{1, 2, 3, 4, 10, 11, 14, 15, 20, 23, 25, 27};
    return codes;
}

std::string InvoiceKindName(int code)
{
    const auto it = Names().find(code);
    return it == Names().end() ? "未知发票" : it->second;
}

std::string AnnexKindName(int code)
{
    switch (code) {
    case 1: return "合同";
    case 2: return "行程单";
    case 3: return "其他附件";
    default: return "";
    }
}

bool IsVatKind(int code)
{
    return code == 1 || code == 2 || code == 4 || code == 10 || code == 14 || code == 11;
}

std::string FaceFields(const Invoice& invoice, const std::vector<GoodsLine>& goods)
{
    QJsonObject val{
        {"invoiceCode", Q(invoice.invoiceCode)},
        {"invoiceNumber", Q(invoice.invoiceNumber)},
        {"billingDate", Q(invoice.billingDate)},
        {"amountTax", Q(invoice.amountTax)},
        {"administrativeDivisionName", QStringLiteral("北京")},
    };
    const int code = invoice.invoiceType;
    if (IsVatKind(code) || code == 3 || code == 15) {
        val.insert("checkCode", Q(invoice.checkCode));
        val.insert("machineCode", QStringLiteral("661616322140"));
        val.insert("purchaserName", Q(invoice.purchaserName));
        val.insert("purchaserTaxNo", QStringLiteral("91110108MA01A2B3C4"));
        val.insert("purchaserAddressPhone", QStringLiteral("北京市海淀区中关村大街1号 010-62345678"));
        val.insert("purchaserBank", QStringLiteral("工商银行中关村支行 0200001234567890123"));
        val.insert("salesName", Q(invoice.salesName));
        val.insert("salesTaxNo", QStringLiteral("91310115MA1K4D5E6F"));
        val.insert("salesAddressPhone", QStringLiteral("上海市浦东新区世纪大道100号 021-58881234"));
        val.insert("salesBankAndNo", QStringLiteral("建设银行浦东支行 31001234567890000001"));
        val.insert("totalAmount", Q(invoice.totalAmount));
        // Amounts that are no numbers count as 0 (toDouble never throws).
        val.insert("totalTax", QString::number(Q(invoice.amountTax).toDouble() - Q(invoice.totalAmount).toDouble(), 'f', 2));
        val.insert("remarks", QString());
        QJsonArray rows;
        for (const GoodsLine& line : goods) {
            rows.append(QJsonObject{{"commodityName", Q(line.name)}, {"specificationModel", QString()},
                                    {"unit", Q(line.unit)},          {"quantity", Q(line.quantity)},
                                    {"unitPrice", Q(line.unitPrice)}, {"amount", Q(line.amount)},
                                    {"taxRate", Q(line.taxRate)},    {"tax", Q(line.tax)}});
        }
        val.insert("invoiceLists", rows);
    }
    if (code == 3 || code == 15) {
        val.insert("vehicleType", QStringLiteral("轿车"));
        val.insert("brandModel", QStringLiteral("示例牌 SL7150"));
        val.insert("vehicleNo", QStringLiteral("LSVAA4182E2123456"));
    }
    if (code == kRailwayTicketType) {
        val.insert("number", Q(invoice.invoiceNumber));
        val.insert("trainNumber", QStringLiteral("G%1").arg(invoice.invId % 900 + 100));
        val.insert("from", QStringLiteral("北京南"));
        val.insert("to", QStringLiteral("上海虹桥"));
        val.insert("billingTime", QStringLiteral("08:30"));
        val.insert("seat", QStringLiteral("二等座"));
        val.insert("name", Q(invoice.inputer));
        val.insert("userCardNo", QStringLiteral("1101011990****1234"));
    }
    if (code == 27) {
        val.insert("name", Q(invoice.inputer));
        val.insert("userCardNo", QStringLiteral("1101011990****1234"));
        val.insert("totalAmount", Q(invoice.totalAmount));
        val.insert("fuelSurcharge", QStringLiteral("30.00"));
        val.insert("caacDevelopmentFund", QStringLiteral("50.00"));
        val.insert("insurance", QStringLiteral("0.00"));
        val.insert("eticketNumber", Q(invoice.invoiceNumber));
        val.insert("flights", QJsonArray{QJsonObject{{"from", QStringLiteral("北京首都")}, {"to", QStringLiteral("深圳宝安")},
                                                     {"flight", QStringLiteral("CA1301")}, {"date", Q(invoice.billingDate)},
                                                     {"time", QStringLiteral("09:00")}, {"seat", QStringLiteral("Y")}}});
    }
    if (code == 25) {
        val.insert("timeGeton", QStringLiteral("18:05"));
        val.insert("timeGetoff", QStringLiteral("18:41"));
        val.insert("mileage", QStringLiteral("12.4"));
    }
    if (code == 23) val.insert("province", QStringLiteral("北京市"));
    return QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace standin::model
