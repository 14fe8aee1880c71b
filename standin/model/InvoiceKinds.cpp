/*
 * Names the invoice kinds and builds the JSON text of the fields an invoice or attachment shows on
 * its face. FaceFields starts an object with the fields common to all kinds, then hands it to one
 * helper chosen by the kind, which adds its own fields and may replace common ones. What the
 * invoice does not hold is either a fixed text or derived from its id, so the same invoice gives
 * the same face at each call. AttachmentFields works alike but draws on the owning invoice, which
 * keeps the two consistent.
 */
#include "standin/model/InvoiceKinds.h"

#include "foundation/AmountToChMoney.h"
#include "foundation/InvoiceCodeRegion.h"
#include "standin/model/DemoPlaces.h"
#include "standin/model/RecordText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace standin::model {

namespace {

// The one source for both names and codes: a kind added here also appears in InvoiceKindCodes.
// FaceFields needs its own case for it, or it gets the general fields.
const std::map<int, std::string>& Names()
{
    using namespace invoicekind;
    static const std::map<int, std::string> names{
        {kVatSpecial, "增值税专用发票"},
        {kFreightVatSpecial, "货物运输业增值税专用发票"},
        {kMotorVehicleSales, "机动车销售统一发票"},
        {kVatOrdinary, "增值税普通发票"},
        {kVatElectronicOrdinary, "增值税电子普通发票"},
        {kVatRoll, "增值税普通发票(卷票)"},
        {kVatElectronicToll, "增值税电子普通发票(通行费)"},
        {kUsedCarSales, "二手车销售统一发票"},
        {kRailwayTicket, "火车票"},
        {kBlockchain, "区块链电子发票"},
        {kQuota, "通用定额发票"},
        {kTaxiReceipt, "出租车票"},
        {kCoachTicket, "公路客运车票"},
        {kAirItinerary, "航空运输电子客票行程单"},
        {kAttachment, "附件"},
    };
    return names;
}

}  // namespace

// Codes come in ascending order, as the map is sorted by them. The attachment code is left out,
// though InvoiceKindName still knows it.
const std::vector<int>& InvoiceKindCodes()
{
    static const std::vector<int> codes = [] {
        std::vector<int> kinds;
        for (const auto& [code, name] : Names())
            if (code != invoicekind::kAttachment) kinds.push_back(code);
        return kinds;
    }();
    return codes;
}

// A code outside the table gets a general name, so callers need not check it first.
std::string InvoiceKindName(int code)
{
    const auto it = Names().find(code);
    return it == Names().end() ? "未知发票" : it->second;
}

// The codes are those AttachmentFields switches on; one outside 1 to 3 has no name here and gets
// only the general fields there.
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
    return invoicekind::IsVatForm(code) || code == invoicekind::kVatRoll;
}

namespace {

struct CityPair {
    const char* from;
    const char* to;
};

// Used for the train ticket's face and for the itinerary attached to an invoice. The places here
// and in kAirports begin with towns KilometresBetween knows; another town must be added there too,
// or its distance is 0.
const CityPair kRailwayTrips[] = {{"北京南", "上海虹桥"}, {"广州南", "深圳北"}, {"杭州东", "南京南"},
                                  {"成都东", "重庆北"},   {"武汉", "长沙南"},     {"上海虹桥", "杭州东"}};
// 二等座 stands twice, so it comes up for half of the indexes.
const char* const kSeats[] = {"二等座", "一等座", "二等座", "硬卧"};
const CityPair kAirports[] = {{"北京首都", "深圳宝安"}, {"上海虹桥", "成都天府"}, {"广州白云", "杭州萧山"},
                              {"武汉天河", "北京大兴"}, {"南京禄口", "西安咸阳"}};
// Same order as the airlines in SellerIn. AddAirFields picks by invId / 5, so the flight matches
// the seller when SellerIn was given an n that falls on the same entry.
const char* const kCarriers[] = {"CA", "MU", "CZ", "HU"};
// Runs parallel to kPlatePrefixes: one index picks the city and its plate, so both lists must keep
// the same length and order.
const char* const kTaxiCities[] = {"北京", "上海", "广州", "深圳", "杭州", "成都"};
const char* const kPlatePrefixes[] = {"京B", "沪F", "粤A", "粤B", "浙A", "川A"};

// Wraps an index of any size into the list. A negative one becomes a large unsigned number first
// and so stays in bounds as well.
template <class T, size_t N>
const T& Nth(const T (&items)[N], int n)
{
    return items[size_t(n) % N];
}

// Gives the same digits for the same seed, for instance 173 for seed 1 and count 3. A shorter
// result is the beginning of a longer one from the same seed, which is why callers shift the id
// for numbers that should look unrelated.
QString Digits(int seed, int count)
{
    QString text;
    unsigned value = unsigned(seed) * 2654435761u;
    for (int i = 0; i < count; ++i) {
        text += QChar('0' + value % 10);
        // The added term keeps digits coming once division has used up the value; without it long
        // numbers would end in zeros.
        value = value / 10 + unsigned(i + 7) * 40503u;
    }
    return text;
}

double Number(const std::string& text)
{
    // Amounts that are no numbers count as 0 (toDouble never throws).
    return QString::fromStdString(text).toDouble();
}

// Fixed notation with two decimals, so 1234.5 reads 1234.50 and large sums never turn into
// exponents.
QString Money(double value)
{
    return QString::number(value, 'f', 2);
}

// Keeps the order of the lines and passes their texts on unchanged, without recomputing amounts or
// tax.
QJsonArray GoodsRows(const std::vector<GoodsLine>& goods)
{
    QJsonArray rows;
    for (const GoodsLine& line : goods) {
        rows.append(QJsonObject{{"commodityName", Q(line.name)}, {"specificationModel", QString()},
                                {"unit", Q(line.unit)},          {"quantity", Q(line.quantity)},
                                {"unitPrice", Q(line.unitPrice)}, {"amount", Q(line.amount)},
                                {"taxRate", Q(line.taxRate)},    {"tax", Q(line.tax)}});
    }
    return rows;
}

// The purchaser's tax number is fixed whatever the purchaser's name, while the seller's follows
// from the name and so agrees on all invoices of one seller.
void AddParties(QJsonObject& val, const Invoice& invoice)
{
    val.insert("purchaserName", Q(invoice.purchaserName));
    val.insert("purchaserTaxNo", QStringLiteral("91110108MA01A2B3C4"));
    val.insert("salesName", Q(invoice.salesName));
    val.insert("salesTaxNo", ParticularsOf(invoice.salesName).taxNo);
}

void AddVatFields(QJsonObject& val, const Invoice& invoice, const std::vector<GoodsLine>& goods)
{
    AddParties(val, invoice);
    val.insert("checkCode", Q(invoice.checkCode));
    val.insert("machineCode", QStringLiteral("6616") + Digits(invoice.invId, 8));
    val.insert("purchaserAddressPhone", QStringLiteral("北京市海淀区中关村大街1号 010-62345678"));
    val.insert("purchaserBank", QStringLiteral("工商银行中关村支行 0200001234567890123"));
    const SellerParticulars seller = ParticularsOf(invoice.salesName);
    val.insert("salesAddressPhone", seller.address + QLatin1Char(' ') + seller.phone);
    val.insert("salesBankAndNo", seller.bank + QLatin1Char(' ') + seller.account);
    val.insert("totalAmount", Q(invoice.totalAmount));
    // The tax is not taken from the goods lines but is the difference of the two totals: 106.00
    // with tax and 100.00 without give 6.00. Changing one total alone therefore shifts the tax.
    val.insert("totalTax", Money(Number(invoice.amountTax) - Number(invoice.totalAmount)));
    val.insert("remarks", QString());
    val.insert("payee", QStringLiteral("刘芳"));
    val.insert("drawer", QStringLiteral("张伟"));
    val.insert("invoiceLists", GoodsRows(goods));
}

void AddRollFields(QJsonObject& val, const Invoice& invoice, const std::vector<GoodsLine>& goods)
{
    AddParties(val, invoice);
    val.insert("checkCode", Q(invoice.checkCode));
    val.insert("machineCode", QStringLiteral("4990") + Digits(invoice.invId, 8));
    val.insert("receivingClerk", QStringLiteral("李娜"));
    // The roll prints tax-inclusive line amounts.
    QJsonArray rows;
    for (const GoodsLine& line : goods) {
        // A line of 2 pieces with amount 100 and tax 6 becomes 106.00 at 53.00 each.
        const double gross = Number(line.amount) + Number(line.tax);
        // A blank, zero or unreadable quantity counts as 1 for the unit price, which avoids
        // dividing by zero. The quantity shown stays as it was given.
        const double quantity = std::max(1.0, Number(line.quantity));
        rows.append(QJsonObject{{"commodityName", Q(line.name)}, {"quantity", Q(line.quantity)},
                                {"unitPrice", Money(gross / quantity)}, {"amount", Money(gross)}});
    }
    val.insert("invoiceLists", rows);
}

void AddMotorVehicleFields(QJsonObject& val, const Invoice& invoice)
{
    AddParties(val, invoice);
    const double total = Number(invoice.totalAmount);
    val.insert("machineCode", Q(invoice.invoiceNumber));
    val.insert("idCardNo", QStringLiteral("91110108MA01A2B3C4"));
    val.insert("vehicleType", QStringLiteral("小型轿车"));
    val.insert("brandModel", QStringLiteral("云驰牌YC7152B"));
    val.insert("originPlace", QStringLiteral("湖北省武汉市"));
    val.insert("certificateNo", QStringLiteral("WCH0") + Digits(invoice.invId, 10));
    val.insert("importCertificateNo", QString());
    val.insert("inspectionListNo", QString());
    // The ids are shifted by 1 and 2 so that engine and vehicle numbers do not repeat the digits
    // of the certificate number.
    val.insert("engineNo", QStringLiteral("E4T15") + Digits(invoice.invId + 1, 6));
    val.insert("vehicleNo", QStringLiteral("LYC7A4182") + Digits(invoice.invId + 2, 8));
    const SellerParticulars seller = ParticularsOf(invoice.salesName);
    val.insert("salesPhone", seller.phone);
    val.insert("salesBankNo", seller.account);
    val.insert("salesAddress", seller.address);
    val.insert("salesBank", seller.bank);
    val.insert("taxRate", QStringLiteral("13%"));
    // Written anew through Money, so the amount has two decimals like the tax below; an amount
    // that is no number shows as 0.00.
    val.insert("totalAmount", Money(total));
    val.insert("totalTax", Money(Number(invoice.amountTax) - total));
    val.insert("taxAuthorityName", QStringLiteral("国家税务总局武汉市江汉区税务局"));
    val.insert("taxAuthorityNo", QStringLiteral("14201030000"));
    val.insert("paymentVoucherNo", QString());
    val.insert("tonnage", QString());
    val.insert("passengersLimited", QStringLiteral("5"));
}

// Adds no amounts of its own: the price is the amountTax that FaceFields has already set. Auction
// house and market are the same on each invoice, and only seller, plate and the numbers vary.
void AddUsedCarFields(QJsonObject& val, const Invoice& invoice)
{
    AddParties(val, invoice);
    val.insert("machineCode", QStringLiteral("5210") + Digits(invoice.invId, 8));
    val.insert("purchaserAddress", QStringLiteral("北京市海淀区中关村大街1号"));
    val.insert("purchaserPhone", QStringLiteral("010-62345678"));
    const SellerParticulars seller = ParticularsOf(invoice.salesName);
    val.insert("salesAddress", seller.address);
    val.insert("salesPhone", seller.phone);
    val.insert("carNumber", QStringLiteral("京N") + Digits(invoice.invId, 5));
    val.insert("registrationNumber", QStringLiteral("1100") + Digits(invoice.invId + 3, 8));
    val.insert("vehicleType", QStringLiteral("小型轿车"));
    val.insert("vehicleNo", QStringLiteral("LSV2A2188") + Digits(invoice.invId + 4, 8));
    val.insert("brandModel", QStringLiteral("示远牌SY7201"));
    val.insert("vehiclePlaceName", QStringLiteral("北京市公安局公安交通管理局车辆管理所"));
    val.insert("auctionName", QStringLiteral("北京恒通二手车经纪有限公司"));
    val.insert("auctionAddress", QStringLiteral("北京市丰台区花乡二手车交易市场8号"));
    val.insert("auctionTaxNo", QStringLiteral("91110106MA0DEMO215"));
    val.insert("auctionbank", QStringLiteral("农业银行花乡支行 11220101040001234"));
    val.insert("usedCarName", QStringLiteral("北京花乡二手车交易市场"));
    val.insert("usedCarTaxNo", QStringLiteral("91110106MA0DEMO216"));
    val.insert("usedCarAddress", QStringLiteral("北京市丰台区花乡四合庄"));
    val.insert("usedCarPhone", QStringLiteral("010-63701234"));
    val.insert("usedCarbank", QStringLiteral("工商银行丰台支行 0200012345678901"));
    val.insert("remarks", QString());
}

// Route, train, time and seat follow from the id. Invoice 30 gives G130 from 北京南 to 上海虹桥 at 11:30
// in 二等座.
void AddTrainFields(QJsonObject& val, const Invoice& invoice)
{
    const CityPair& trip = Nth(kRailwayTrips, invoice.invId);
    val.insert("number", QStringLiteral("E") + Digits(invoice.invId, 6));
    val.insert("trainNumber", QStringLiteral("G%1").arg(invoice.invId % 900 + 100));
    val.insert("from", QString::fromUtf8(trip.from));
    val.insert("to", QString::fromUtf8(trip.to));
    // Departures fall between 07:00 and 19:45 on the quarter hour; both parts are padded to two
    // digits.
    val.insert("billingTime", QStringLiteral("%1:%2").arg(7 + invoice.invId % 13, 2, 10, QChar('0')).arg(invoice.invId % 4 * 15, 2, 10, QChar('0')));
    // Divided by 7 so that the seat changes more slowly than the route and a route is not tied to
    // one class.
    val.insert("seat", QString::fromUtf8(Nth(kSeats, invoice.invId / 7)));
    val.insert("name", Q(invoice.inputer));
    val.insert("userCardNo", QStringLiteral("1101011990****") + Digits(invoice.invId, 4));
}

void AddAirFields(QJsonObject& val, const Invoice& invoice)
{
    const double fare = Number(invoice.totalAmount);
    const double fund = 50;
    val.insert("name", Q(invoice.inputer));
    val.insert("userCardNo", QStringLiteral("1101011990****") + Digits(invoice.invId, 4));
    val.insert("eticketNumber", QStringLiteral("999-") + Digits(invoice.invId, 10));
    val.insert("checkCode", Digits(invoice.invId + 5, 4));
    val.insert("printNumber", Digits(invoice.invId + 6, 10));
    val.insert("internationalFlag", QStringLiteral("国内"));
    val.insert("issueBy", QStringLiteral("北京云程航空服务有限公司"));
    val.insert("agentcode", QStringLiteral("BJS") + Digits(invoice.invId + 7, 6));
    val.insert("totalAmount", Money(fare));
    val.insert("caacDevelopmentFund", Money(fund));
    // The surcharge is what remains of the total, so that the parts add up: 1110 in all with a
    // fare of 1000 and the fund of 50 leaves 60.00. A total below fare and fund gives 0.00 instead
    // of a negative amount.
    val.insert("fuelSurcharge", Money(std::max(0.0, Number(invoice.amountTax) - fare - fund)));
    val.insert("tax", Money(0));
    val.insert("insurance", Money(0));
    // One leg, or an outward and a return leg.
    const CityPair& route = Nth(kAirports, invoice.invId);
    const QString carrier = QString::fromUtf8(Nth(kCarriers, invoice.invId / 5));
    const QString date = Q(invoice.billingDate);
    QJsonArray flights{QJsonObject{{"from", QString::fromUtf8(route.from)}, {"to", QString::fromUtf8(route.to)},
                                   {"carrier", carrier}, {"flightNumber", carrier + QString::number(1100 + invoice.invId % 800)},
                                   {"seat", QStringLiteral("Y")}, {"date", date}, {"time", QStringLiteral("09:05")}}};
    // An id divisible by three adds the way back on the same day, with the places swapped and the
    // flight number one higher. Invoice 6 flies MU1106 from 上海虹桥 to 成都天府 and returns on MU1107.
    if (invoice.invId % 3 == 0)
        flights.append(QJsonObject{{"from", QString::fromUtf8(route.to)}, {"to", QString::fromUtf8(route.from)},
                                   {"carrier", carrier}, {"flightNumber", carrier + QString::number(1101 + invoice.invId % 800)},
                                   {"seat", QStringLiteral("Y")}, {"date", date}, {"time", QStringLiteral("19:40")}});
    val.insert("flights", flights);
}

void AddTaxiFields(QJsonObject& val, const Invoice& invoice)
{
    // The city comes from the id, not from the invoice code, and replaces the
    // administrativeDivisionName that FaceFields took from the code.
    const int city = invoice.invId % int(std::size(kTaxiCities));
    val.insert("administrativeDivisionName", QString::fromUtf8(kTaxiCities[city]));
    val.insert("licensePlate", QString::fromUtf8(kPlatePrefixes[city]) + QStringLiteral("·T") + Digits(invoice.invId, 4));
    // Boarding falls between 08:00 and 19:59. The factor 37 spreads neighbouring ids over the day:
    // invoice 10 boards 370 minutes after eight, at 14:10.
    const int onMinutes = 8 * 60 + invoice.invId * 37 % (12 * 60);
    // About two minutes a kilometre through town.
    const double kilometres = std::max(1.0, (Number(invoice.amountTax) - 13) / 2.3);
    // Five minutes are added to the driving time, so 10 km take 25 minutes and a ride from 14:10
    // ends at 14:35.
    const int offMinutes = onMinutes + 5 + int(kilometres * 2);
    const auto clock = [](int minutes) {
        // The hour wraps at 24, so a long ride ending after midnight still shows a valid time.
        return QStringLiteral("%1:%2").arg(minutes / 60 % 24, 2, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
    };
    val.insert("timeGeton", clock(onMinutes));
    val.insert("timeGetoff", clock(offMinutes));
    val.insert("mileage", QString::number(kilometres, 'f', 1));
}

// Serves the kinds without a case in FaceFields, such as blockchain invoices and coach tickets,
// and codes the name table does not know. The kind's code is included as text.
void AddGeneralFields(QJsonObject& val, const Invoice& invoice)
{
    val.insert("invoiceType", QString::number(invoice.invoiceType));
    val.insert("salesName", Q(invoice.salesName));
    val.insert("purchaserName", Q(invoice.purchaserName));
    val.insert("totalAmount", Q(invoice.totalAmount));
    val.insert("remarks", QString());
}

}  // namespace

std::string FaceFields(const Invoice& invoice, const std::vector<GoodsLine>& goods)
{
    // Set before the kind's helper runs, since inserting an existing key replaces its value: the
    // taxi helper depends on this order for its city.
    QJsonObject val{
        {"invoiceCode", Q(invoice.invoiceCode)},
        {"invoiceNumber", Q(invoice.invoiceNumber)},
        {"billingDate", Q(invoice.billingDate)},
        {"amountTax", Q(invoice.amountTax)},
        {"amountTaxCN", AmountToChMoney(Number(invoice.amountTax))},
        {"administrativeDivisionName", RegionOfInvoiceCode(Q(invoice.invoiceCode))},
    };
    using namespace invoicekind;
    switch (invoice.invoiceType) {
    case kVatSpecial:
    case kFreightVatSpecial:
    case kVatOrdinary:
    case kVatElectronicOrdinary:
    case kVatElectronicToll: AddVatFields(val, invoice, goods); break;
    case kVatRoll: AddRollFields(val, invoice, goods); break;
    case kMotorVehicleSales: AddMotorVehicleFields(val, invoice); break;
    case kUsedCarSales: AddUsedCarFields(val, invoice); break;
    case kRailwayTicket: AddTrainFields(val, invoice); break;
    // A quota invoice needs just the region besides the common fields, under a second key.
    case kQuota: val.insert("province", RegionOfInvoiceCode(Q(invoice.invoiceCode))); break;
    case kTaxiReceipt: AddTaxiFields(val, invoice); break;
    case kAirItinerary: AddAirFields(val, invoice); break;
    default: AddGeneralFields(val, invoice); break;
    }
    return QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
}

std::string AttachmentFields(const Invoice& attachment, const Invoice& owner)
{
    QJsonObject val;
    switch (attachment.annexType) {
    case 1:
        // The contract number joins the year and id of the owner: invoice 57 of 2024 gives
        // HT-2024-57. An owner without a date leaves the year blank.
        val = QJsonObject{{"contractName", Q(owner.costType) + QStringLiteral("服务合同")},
                          {"contractNo", QStringLiteral("HT-%1-%2").arg(Q(owner.billingDate.substr(0, 4))).arg(owner.invId)},
                          {"partyName", Q(owner.salesName)},
                          {"amount", Q(owner.amountTax)},
                          {"signDate", Q(owner.billingDate)}};
        break;
    case 2: {
        // Picks by the owner's id exactly as AddTrainFields does, so the itinerary attached to a
        // train ticket shows the same route as the ticket.
        const CityPair& trip = Nth(kRailwayTrips, owner.invId);
        val = QJsonObject{{"passengerName", Q(owner.inputer)},
                          {"travelDate", Q(owner.billingDate)},
                          {"route", QString::fromUtf8(trip.from) + QStringLiteral("—") + QString::fromUtf8(trip.to)},
                          {"amount", Q(owner.amountTax)}};
        break;
    }
    default: val = QJsonObject{{"remarks", QString()}}; break;
    }
    // Every kind shows the file's own name, its ending too: a photo, a PDF and an OFD of one
    // receipt are often named alike and would read the same.
    val.insert("annexName", Q(attachment.origFileName));
    return QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace standin::model
