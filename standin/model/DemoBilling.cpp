#include "standin/model/DemoBilling.h"
#include "standin/model/InvoiceRecognition.h"

#include "foundation/AmountToChMoney.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/InvoiceCodeRegion.h"
#include "foundation/TicketTrip.h"
#include "standin/model/BillFigures.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/DemoPlaces.h"
#include "standin/model/InvoiceChecks.h"
#include "standin/model/InvoiceKinds.h"
#include "standin/model/ProgramRecord.h"
#include "standin/model/TravelBillTotal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QDate>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>

namespace standin::model {

namespace {

constexpr int kInvoiceCount = 300;
constexpr int kBillsPerCompany = 8;
const char* const kCashierMobile = "13900000005";

const char* const kSellers[] = {"上海示例办公用品有限公司", "北京云帆信息技术有限公司", "广州南粤酒店管理有限公司",
                                "杭州西子餐饮有限公司",     "深圳速达物流有限公司",     "成都天府文化传播有限公司",
                                "武汉长江印务有限公司",     "南京金陵商贸有限公司"};
// One seller and one kind of goods the demo black lists name, so some invoices are flagged.
const char* const kListedSeller = "深圳黑名单电子有限公司";
const char* const kListedGoods = "烟草制品";
const char* const kGoods[] = {"办公用品", "打印纸", "餐饮服务", "住宿服务", "咨询服务", "运输服务", "电子元件", "会议服务"};
const char* const kUnits[] = {"批", "箱", "次", "晚", "项", "次", "个", "次"};
// Goods are taxed 13 %, transport 9 %, other services 6 %.
const int kGoodsRates[] = {13, 13, 6, 6, 6, 9, 13, 6};

class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T, size_t N> const T& pick(const T (&items)[N]) { return items[between(0, int(N) - 1)]; }

private:
    std::mt19937 m_engine;
};

// What a fee type files: the invoice kinds, and for the VAT kinds among them the goods (indexes
// into kGoods; empty: any). A reviewer expects a trip to be a ticket and an office fee goods.
struct FeeTypeFit {
    const char* feeType;
    std::vector<int> kinds;
    std::vector<int> goods;
};

const std::vector<FeeTypeFit>& FeeTypeFits()
{
    using namespace invoicekind;
    static const std::vector<FeeTypeFit> fits{
        {"办公费", {kVatSpecial, kVatOrdinary, kVatElectronicOrdinary}, {0, 1, 6}},
        {"住宿费", {kVatOrdinary, kVatElectronicOrdinary}, {3}},
        {"业务招待费", {kVatOrdinary, kVatElectronicOrdinary}, {2}},
        {"交通费", {kTaxiReceipt, kCoachTicket, kVatElectronicToll, kVatElectronicOrdinary}, {5}},
        {"市内交通费", {kTaxiReceipt}, {}},
        {"其他费", {kVatOrdinary, kVatElectronicOrdinary, kQuota}, {4, 7}},
        {"差旅补贴", {kQuota}, {}},
        {"异地交通费", {kRailwayTicket, kAirItinerary}, {}},
    };
    return fits;
}

const FeeTypeFit& FitOf(const std::string& feeType)
{
    for (const FeeTypeFit& fit : FeeTypeFits())
        if (feeType == fit.feeType) return fit;
    return FitOf(kCatchAllFeeType.toStdString());
}

// Who sells what a fee type files, by the invoice's kind where the kind names the trade, in the
// city where it was bought: a reviewer expects lodging from a hotel of the town slept in, a train
// ticket from the railway, a taxi receipt from a taxi firm of the town, office supplies from a
// shop near the company.
std::string SellerNear(const DemoCity& city, const std::string& feeType, int kind, int invId)
{
    // A plane ticket's airline is the carrier its face names.
    return SellerIn(city, feeType, kind, kind == invoicekind::kAirItinerary ? invId / 5 : invId);
}

const DemoCity& CompanyCity(const ModelData& data, int orgId)
{
    const Company* company = data.companies.find(orgId);
    return CityOfCompanyAddress(company ? company->address : std::string());
}

// The fee type an invoice of that kind and those goods is filed under.
std::string FeeTypeOf(int kind, const std::vector<GoodsLine>& goods)
{
    using namespace invoicekind;
    if (kind == kRailwayTicket || kind == kAirItinerary) return kTripFeeType.toStdString();
    if (kind == kTaxiReceipt || kind == kCoachTicket || kind == kVatElectronicToll) return "市内交通费";
    if (!goods.empty() && IsVatKind(kind)) {
        for (const char* feeType : {"办公费", "住宿费", "业务招待费"}) {
            for (int which : FitOf(feeType).goods)
                if (goods.front().name == kGoods[which]) return feeType;
        }
    }
    return kCatchAllFeeType.toStdString();
}

std::string Two(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string Money(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

void EnsureClientCompanies(ModelData& data)
{
    const int agency = 100;
    // phone: the client company's telephone, in the form its dialog takes.
    struct Extra { int orgId; const char* name; const char* dutyNo; const char* address; const char* phone; int operatorUid; };
    const Extra extras[] = {{104, "成都锦程物流有限公司", "91510100MA6DEMO104", "成都市武侯区天府大道18号", "028-85000104", 1002},
                            {105, "武汉楚天建材有限公司", "91420100MA4DEMO105", "武汉市江汉区解放大道300号", "027-85000105", 1005}};
    for (const Extra& extra : extras) {
        if (data.companies.find(extra.orgId)) continue;
        Company company;
        company.orgId = extra.orgId;
        company.parentId = agency;
        company.setId = 200 + extra.orgId;
        company.orgName = extra.name;
        company.dutyNo = extra.dutyNo;
        company.address = extra.address;
        company.mobile = extra.phone;
        company.openingBank = "中国建设银行演示支行";
        company.accountNo = "6227" + std::to_string(extra.orgId) + "000000001";
        company.createTime = "2026-01-05 09:00:00";
        if (data.users.find(extra.operatorUid)) company.operators.insert(extra.operatorUid);
        data.companies.add(company);
        // The new company's settings follow those of the agency's first client.
        if (const SettingsSet* model = data.settingsSets.find(data.companies.find(101) ? data.companies.find(101)->setId : 0)) {
            SettingsSet copy = *model;
            copy.setId = company.setId;
            copy.orgId = company.orgId;
            data.settingsSets.add(copy);
        }
        data.companies.departmentNamed(extra.orgId, "综合部", company.createTime);
        data.companies.departmentNamed(extra.orgId, "业务部", company.createTime);
    }
}

std::vector<int> ClientCompanies(const ModelData& data)
{
    std::vector<int> ids;
    for (const Company* company : data.companies.all()) {
        if (company->parentId != 0) ids.push_back(company->orgId);
    }
    return ids;
}

// Users who capture for the company: its operators and its own staff, else the agency's first user.
std::vector<const User*> CapturersOf(const ModelData& data, int orgId)
{
    std::vector<const User*> found;
    const Company* company = data.companies.find(orgId);
    for (const User* user : data.users.all()) {
        if (user->orgId == orgId || (company && company->operators.count(user->uid))) found.push_back(user);
    }
    if (found.empty() && !data.users.all().empty()) found.push_back(data.users.all().front());
    return found;
}

// The names a company's black lists hold, so that some demo invoices hit them.
struct ListedNames {
    std::string seller = kListedSeller;
    std::string goods = kListedGoods;
};

ListedNames ListedNamesOf(const ModelData& data, int orgId)
{
    ListedNames names;
    const Company* company = data.companies.find(orgId);
    const SettingsSet* set = company ? data.settingsSets.find(company->setId) : nullptr;
    if (set) {
        const std::string seller = set->orgBlacklist.substr(0, set->orgBlacklist.find(','));
        const std::string goods = set->goodsBlacklist.substr(0, set->goodsBlacklist.find(','));
        if (!seller.empty()) names.seller = seller;
        if (!goods.empty()) names.goods = goods;
    }
    return names;
}

// The invoice kinds of the field dictionary; the built-in kinds when it has none.
std::vector<int> DictionaryKinds(const ModelData& data)
{
    std::vector<int> kinds;
    for (const QJsonValue& type : data.reference.invoiceTypes) {
        const int code = type.toObject().value("invoiceType").toInt();
        if (code > 0 && code != invoicekind::kAttachment) kinds.push_back(code);
    }
    return kinds.empty() ? InvoiceKindCodes() : kinds;
}

// The goods lines of a VAT kind: freight on the freight invoice, tolls on the toll invoice, small
// simply taxed sales on the roll, any goods elsewhere.
std::vector<GoodsLine> MakeGoods(Dice& dice, int kind, const ListedNames& listed, const std::vector<int>& choice)
{
    std::vector<GoodsLine> goods;
    const int lines = dice.between(1, 3);
    for (int i = 0; i < lines; ++i) {
        const int which = choice.empty() ? dice.between(0, 7) : choice[dice.between(0, int(choice.size()) - 1)];
        const bool onList = choice.empty() && dice.chance(3);
        std::string name = onList ? listed.goods : kGoods[which];
        std::string unit = kUnits[which];
        int rate = kGoodsRates[which];
        double amount = dice.between(2000, 300000) / 100.0;
        int quantity = 1;
        if (kind == invoicekind::kFreightVatSpecial) {
            name = "运输服务";
            unit = "次";
            rate = 9;
        } else if (kind == invoicekind::kVatElectronicToll) {
            name = "经营租赁通行费";
            unit = "次";
            rate = 3;
            amount = dice.between(500, 30000) / 100.0;
        } else if (kind == invoicekind::kVatRoll) {
            rate = 3;
            amount = dice.between(500, 50000) / 100.0;
        }
        if (!onList && (unit == "箱" || unit == "个")) quantity = dice.between(2, 20);
        goods.push_back(GoodsLine{name, unit, std::to_string(quantity), Money(amount / quantity), Money(amount),
                                  std::to_string(rate) + "%", Money(amount * rate / 100.0)});
    }
    return goods;
}

// Net and tax-inclusive amounts of a kind without goods lines, as such papers run.
std::pair<double, double> KindAmounts(Dice& dice, int kind)
{
    using namespace invoicekind;
    switch (kind) {
    case kMotorVehicleSales: {  // a company car, 13 % on top
        const double price = dice.between(80000, 300000);
        return {price, price * 1.13};
    }
    case kUsedCarSales: {
        const double price = dice.between(30000, 150000);
        return {price, price};
    }
    case kRailwayTicket: {
        const double fare = dice.between(4000, 80000) / 100.0;
        return {fare, fare};
    }
    case kQuota: {
        const double face = dice.pick<int>({10, 20, 50, 100});
        return {face, face};
    }
    case kTaxiReceipt: {
        const double fare = dice.between(1300, 15000) / 100.0;
        return {fare, fare};
    }
    case kAirItinerary: {  // fare, 50 of airport fund and a fuel surcharge
        const double fare = dice.between(40, 250) * 10.0;
        return {fare, fare + 50 + dice.pick<int>({0, 10, 20, 30})};
    }
    default: {
        const double total = dice.between(1000, 120000) / 100.0;
        return {total, total};
    }
    }
}

Invoice MakeInvoice(Dice& dice, int orgId, const User& capturer, int year, int month, const QDate& today,
                    const std::vector<int>& kinds, const ListedNames& listed, std::vector<GoodsLine>& goods,
                    const std::vector<int>& goodsChoice = {})
{
    Invoice invoice;
    invoice.orgId = orgId;
    invoice.uid = capturer.uid;
    invoice.depId = capturer.depId;
    invoice.inputer = capturer.name;
    invoice.invoiceType = kinds[dice.between(0, int(kinds.size()) - 1)];
    invoice.collectionType = dice.pick<int>({1, 2, 4, 5, 5, 6});
    const bool thisMonth = year == today.year() && month == today.month();
    const int day = std::min(dice.between(1, 28), thisMonth ? today.day() : 28);
    invoice.billingDate = std::to_string(year) + "-" + Two(month) + "-" + Two(day);
    // Captured a few days after it was issued, never after today.
    const int inputDay = std::min(thisMonth ? today.day() : 28, day + dice.between(0, 5));
    invoice.inputTime = std::to_string(year) + "-" + Two(month) + "-" + Two(inputDay) + " " +
                        Two(dice.between(8, 18)) + ":" + Two(dice.between(0, 59)) + ":" + Two(dice.between(0, 59));
    invoice.createTime = invoice.inputTime + ".0";
    invoice.invoiceCode = "0" + std::to_string(dice.between(31000000, 44999999)) + Two(dice.between(10, 99)) + "0";
    invoice.invoiceNumber = std::to_string(dice.between(10000000, 99999999));
    invoice.checkCode = std::to_string(dice.between(10000000, 99999999)) + std::to_string(dice.between(100000000, 999999999)) +
                        Two(dice.between(10, 99)) + "1";
    invoice.salesName = dice.chance(5) ? listed.seller : dice.pick(kSellers);
    invoice.purchaserName = "演示客户";  // replaced by the company name below
    goods.clear();
    if (IsVatKind(invoice.invoiceType)) {
        goods = MakeGoods(dice, invoice.invoiceType, listed, goodsChoice);
        double total = 0, tax = 0;
        for (const GoodsLine& line : goods) {
            invoice.commodityNames += (invoice.commodityNames.empty() ? "" : ",") + line.name;
            total += std::atof(line.amount.c_str());
            tax += std::atof(line.tax.c_str());
        }
        invoice.totalAmount = Money(total);
        invoice.amountTax = Money(total + tax);
    } else {
        const auto [net, gross] = KindAmounts(dice, invoice.invoiceType);
        invoice.totalAmount = Money(net);
        invoice.amountTax = Money(gross);
    }
    invoice.veragainState = dice.chance(5) ? 2 : 0;
    // The draw that once chose the fee type stays, so that the rest of the demo set comes out as
    // it always did.
    dice.between(0, 5);
    invoice.costType = FeeTypeOf(invoice.invoiceType, goods);
    invoice.trueAmount = invoice.amountTax;
    invoice.val = "";  // filled once the id is known
    return invoice;
}

// Billed on that day and captured the same day or a little later, never after today.
void Redate(Invoice& invoice, const QDate& billed, const QDate& today, Dice& dice)
{
    invoice.billingDate = billed.toString(Qt::ISODate).toStdString();
    const QDate input = std::min(billed.addDays(dice.between(0, 2)), std::max(billed, today));
    invoice.inputTime = input.toString(Qt::ISODate).toStdString() + " " + Two(dice.between(8, 18)) + ":" +
                        Two(dice.between(0, 59)) + ":" + Two(dice.between(0, 59));
    invoice.createTime = invoice.inputTime + ".0";
}

// What a ticket costs for its route, as the railway and the airlines price one: a train's fare
// by the length of the line (about a quarter longer than as the crow flies) and the seat, to half
// a yuan; a flight's discounted economy fare, the airport fund of each leg and a fuel surcharge.
// A route between towns the demo does not place keeps the amounts it had.
void PriceTicket(Invoice& ticket)
{
    const bool train = ticket.invoiceType == invoicekind::kRailwayTicket;
    if (!train && ticket.invoiceType != invoicekind::kAirItinerary) return;
    QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(ticket.val)).object();
    const QJsonArray flights = val.value("flights").toArray();
    const QJsonObject route = train ? val : flights.first().toObject();
    const double kilometres = KilometresBetween(route.value("from").toString(), route.value("to").toString());
    if (kilometres <= 0) return;
    double fare = 0, gross = 0;
    if (train) {
        const QString seat = val.value("seat").toString();
        const double perKilometre = seat == QStringLiteral("一等座") ? 0.74 : seat == QStringLiteral("硬卧") ? 0.27 : 0.46;
        fare = std::round(kilometres * 1.25 * perKilometre * 2) / 2;
        gross = fare;
    } else {
        const double discount = 0.5 + ticket.invId % 6 * 0.1;
        const int legs = std::max(1, int(flights.size()));
        fare = legs * std::max(200.0, std::round(kilometres * 0.75 * discount / 10) * 10);
        const double fund = 50.0 * legs;
        const double fuel = 10.0 * (ticket.invId % 4) * legs;
        gross = fare + fund + fuel;
        val.insert("totalAmount", QString::fromStdString(Money(fare)));
        val.insert("caacDevelopmentFund", QString::fromStdString(Money(fund)));
        val.insert("fuelSurcharge", QString::fromStdString(Money(fuel)));
    }
    if (ticket.trueAmount == ticket.amountTax) ticket.trueAmount = Money(gross);
    ticket.totalAmount = Money(fare);
    ticket.amountTax = Money(gross);
    val.insert("amountTax", QString::fromStdString(ticket.amountTax));
    val.insert("amountTaxCN", AmountToChMoney(gross));
    ticket.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
}

// A ticket of one leg between the two places, priced for it: the face and the travel leg the bill
// files it as.
void RouteTicket(Invoice& ticket, const QString& from, const QString& to)
{
    QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(ticket.val)).object();
    if (ticket.invoiceType == invoicekind::kRailwayTicket) {
        val.insert("from", from);
        val.insert("to", to);
    } else {
        QJsonObject flight = val.value("flights").toArray().first().toObject();
        flight.insert("from", from);
        flight.insert("to", to);
        val.insert("flights", QJsonArray{flight});
    }
    ticket.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
    PriceTicket(ticket);
    // The trip the ticket's face names, as the program reads it (an itinerary's stations are
    // those of its one leg).
    TravelAllopatry trip = TripOfTicket(ProgramRecordOf(ticket));
    trip.from = from;
    trip.to = to;
    ticket.allopatry = QJsonDocument(QJsonArray{TripObject(trip)}).toJson(QJsonDocument::Compact).toStdString();
}

// The billInfo of a travel bill: its trips, the other fees grouped by fee type and the subsidy,
// which a bill still being written may not have stored yet.
std::string TravelBillInfo(const std::vector<const Invoice*>& invoices, bool storedSubsidy, double subsidyPerDay)
{
    QJsonArray trips;
    double tripAmount = 0;
    std::vector<std::pair<std::string, std::pair<int, double>>> fees;  // fee type -> (count, amount)
    std::map<std::string, std::string> feeIds;
    int subsidyInvoices = 0;
    double subsidyInvoiceAmount = 0;
    for (const Invoice* invoice : invoices) {
        if (invoice->costType == kSubsidyFeeType.toStdString()) {
            ++subsidyInvoices;
            subsidyInvoiceAmount += std::atof(invoice->trueAmount.c_str());
            continue;
        }
        const QJsonArray legs = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->allopatry)).array();
        if (!legs.isEmpty()) {
            for (const QJsonValue& leg : legs) {
                trips.append(leg);
                tripAmount += leg.toObject().value("amount").toDouble();
            }
            continue;
        }
        auto group = std::find_if(fees.begin(), fees.end(), [&](const auto& fee) { return fee.first == invoice->costType; });
        if (group == fees.end()) {
            fees.push_back({invoice->costType, {0, 0.0}});
            group = fees.end() - 1;
        }
        group->second.first += 1;
        group->second.second += std::atof(invoice->trueAmount.c_str());
        std::string& ids = feeIds[invoice->costType];
        ids += (ids.empty() ? "" : ",") + std::to_string(invoice->invId);
    }
    QJsonArray feeList;
    int feeCount = 0;
    double feeAmount = 0;
    for (const auto& [type, figures] : fees) {
        feeList.append(QJsonObject{{"invIds", QString::fromStdString(feeIds[type])}, {"feeType", QString::fromStdString(type)},
                                   {"invCount", figures.first}, {"amount", figures.second}});
        feeCount += figures.first;
        feeAmount += figures.second;
    }
    const int days = TravelDays(invoices);
    const double subsidy = days * subsidyPerDay;
    QJsonObject info{
        {"allopatryCount", trips.size()}, {"allopatryAmount", tripAmount},
        {"subsidyCount", days},           {"subsidyAmount", subsidy},
        {"feeCount", feeCount},           {"feeAmount", feeAmount},
        {"allopatry", trips},
        {"fee", feeList},
    };
    if (storedSubsidy)
        info.insert("subsidy", QJsonObject{{"days", days}, {"amount", subsidy}, {"invCount", subsidyInvoices},
                                           {"invAmount", subsidyInvoiceAmount}});
    return QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString();
}

// Where an invoice was bought and what it buys: the city, the kinds to choose from (empty: those
// its fee type files) and, for lodging, the nights of the stay (0: one or two).
struct Purchase {
    const DemoCity* city = nullptr;
    std::vector<int> only;
    int nights = 0;
};

// The invoice was issued where it was bought: its code carries the city's region digits, and its
// face names the region the code gives (a quota invoice's province), a taxi's plate its town's; a
// ticket costs what its route does.
void PlaceFace(Invoice& invoice, const DemoCity& city)
{
    if (invoice.invoiceCode.size() == 12) invoice.invoiceCode.replace(1, 4, std::string(city.taxRegion).substr(0, 4));
    QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(invoice.val)).object();
    const QString region = RegionOfInvoiceCode(QString::fromStdString(invoice.invoiceCode));
    val.insert("invoiceCode", QString::fromStdString(invoice.invoiceCode));
    val.insert("administrativeDivisionName", region);
    if (invoice.invoiceType == invoicekind::kQuota) val.insert("province", region);
    if (val.contains("licensePlate")) {
        const QString plate = val.value("licensePlate").toString();
        val.insert("licensePlate", QString::fromUtf8(city.plate) + plate.mid(plate.indexOf(QStringLiteral("·"))));
    }
    invoice.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
    PriceTicket(invoice);
}

// Makes the invoice one that its bill files under that fee type, billed on that day: a kind that
// fee type files (one of the purchase's when given) with fitting goods, amounts and face, sold
// in the purchase's city (the company's by default); a hotel bill is the stay, night by night.
// What the invoice is on the service stays: its id, picture and original file, voucher,
// attachments and the way it was captured.
void FileInvoice(ModelData& data, Dice& dice, Invoice& invoice, const Bill& bill, const std::string& feeType,
                 const QDate& billed, const QDate& today, const std::vector<int>& dictionaryKinds,
                 const Purchase& purchase = {})
{
    const FeeTypeFit& fit = FitOf(feeType);
    const std::vector<int>& only = purchase.only;
    std::vector<int> kinds;
    for (int kind : only.empty() ? fit.kinds : only) {
        if (std::find(dictionaryKinds.begin(), dictionaryKinds.end(), kind) != dictionaryKinds.end()) kinds.push_back(kind);
    }
    if (kinds.empty()) kinds = only.empty() ? fit.kinds : only;
    const User* owner = data.users.find(bill.uid);
    User capturer;
    capturer.uid = bill.uid;
    capturer.depId = owner ? owner->depId : invoice.depId;
    capturer.name = bill.userName;
    std::vector<GoodsLine> goods;
    Invoice filed = MakeInvoice(dice, bill.orgId, capturer, billed.year(), billed.month(), today, kinds,
                                ListedNamesOf(data, bill.orgId), goods, fit.goods);
    Redate(filed, billed, today, dice);
    if (feeType == "住宿费" && IsVatKind(filed.invoiceType)) {
        const int nights = purchase.nights > 0 ? purchase.nights : dice.between(1, 2);
        const double rate = dice.between(26, 68) * 10.0;
        const double amount = rate * nights;
        goods = {GoodsLine{"住宿服务", "晚", std::to_string(nights), Money(rate), Money(amount), "6%", Money(amount * 0.06)}};
        filed.commodityNames = goods.front().name;
        filed.totalAmount = Money(amount);
        filed.amountTax = Money(amount + std::atof(goods.front().tax.c_str()));
        filed.trueAmount = filed.amountTax;
    }
    filed.invId = invoice.invId;
    filed.bid = bill.bid;
    filed.imgPath = invoice.imgPath;
    filed.origFileName = invoice.origFileName;
    filed.voucherPath = invoice.voucherPath;
    filed.annexid = invoice.annexid;
    filed.collectionType = invoice.collectionType;
    filed.angle = invoice.angle;
    filed.purchaserName = data.companies.find(bill.orgId)->orgName;
    filed.costType = feeType;
    const DemoCity& city = purchase.city ? *purchase.city : CompanyCity(data, bill.orgId);
    // Drawn apart from the dice, so that the rest of the demo set comes out as it always did.
    filed.salesName = SellerNear(city, feeType, filed.invoiceType, filed.invId);
    invoice = filed;
    invoice.val = FaceFields(invoice, goods);
    PlaceFace(invoice, city);
    CompleteFaceFields(data.reference, invoice);
    RunChecks(invoice, data.invoices, RulesFor(data, bill.orgId, today), today.year());
}

// A new invoice record of the bill with its picture; FileInvoice gives it its contents.
Invoice* NewBillInvoice(ModelData& data, const Bill& bill)
{
    Invoice invoice;
    invoice.orgId = bill.orgId;
    invoice.uid = bill.uid;
    invoice.bid = bill.bid;
    invoice.collectionType = 5;
    Invoice* stored = data.invoices.find(data.invoices.add(invoice));
    stored->imgPath = "invoiceimg/" + std::to_string(bill.orgId) + "/" + std::to_string(stored->invId) + ".jpg";
    stored->origFileName = "IMG_" + std::to_string(stored->invId) + ".jpg";
    return stored;
}

// The last day of the bill's month that has come.
int LastDayOf(const Bill& bill, const QDate& today)
{
    const QDate first(bill.year, bill.month, 1);
    return bill.year == today.year() && bill.month == today.month() ? today.day() : first.daysInMonth();
}

// A general bill's invoices, each of the fee type of its place (and 其他费, which every form
// has, so the form counts several), billed in the bill's month.
void FileExpenseInvoices(ModelData& data, Dice& dice, const Bill& bill, const std::vector<Invoice*>& held,
                         const QDate& today, const std::vector<int>& kinds)
{
    const char* const feeTypes[] = {"办公费", "住宿费", "交通费", "其他费"};
    for (size_t k = 0; k < held.size(); ++k) {
        const QDate billed(bill.year, bill.month, dice.between(1, LastDayOf(bill, today)));
        FileInvoice(data, dice, *held[k], bill, feeTypes[k % std::size(feeTypes)], billed, today, kinds);
    }
}

// A travel bill's invoices: one trip of a few days in the bill's month from the company's city to
// another and back, out by train or plane on its first day and back on its last, the hotel of
// the town visited paid on leaving, a subsidy receipt and taxis there on the way. A trip of two
// tickets may be a day's.
void FileTripInvoices(ModelData& data, Dice& dice, const Bill& bill, const std::vector<Invoice*>& held,
                      const QDate& today, const std::vector<int>& kinds)
{
    if (held.empty()) return;
    const int lastDay = LastDayOf(bill, today);
    const int firstDay = dice.between(1, std::max(1, lastDay - 3));
    const QDate leave(bill.year, bill.month, firstDay);
    const int days = dice.between(1, 3);
    const QDate back(bill.year, bill.month, held.size() > 2 ? std::min(lastDay, firstDay + days) : firstDay);
    const auto during = [&] { return leave.addDays(dice.between(0, int(leave.daysTo(back)))); };
    const DemoCity& home = CompanyCity(data, bill.orgId);
    // A city without an airport travels by train.
    const bool byAir = !dice.chance(50) && *home.airport;
    const std::vector<int> ticket{byAir ? invoicekind::kAirItinerary : invoicekind::kRailwayTicket};
    std::vector<const DemoCity*> destinations;
    for (const DemoCity& city : DemoCities())
        if (std::string(city.name) != home.name && (!byAir || *city.airport)) destinations.push_back(&city);
    const DemoCity& away = *destinations[size_t(dice.between(0, int(destinations.size()) - 1))];
    const auto stop = [byAir](const DemoCity& city) { return QString::fromUtf8(byAir ? city.airport : city.station); };

    Invoice& outward = *held[0];
    FileInvoice(data, dice, outward, bill, kTripFeeType.toStdString(), leave, today, kinds, {&home, ticket, 0});
    RouteTicket(outward, stop(home), stop(away));
    for (size_t k = 1; k < held.size(); ++k) {
        if (k == 1) {
            FileInvoice(data, dice, *held[k], bill, kTripFeeType.toStdString(), back, today, kinds, {&away, ticket, 0});
            RouteTicket(*held[k], stop(away), stop(home));
        } else if (k == 2 && leave < back) {
            FileInvoice(data, dice, *held[k], bill, "住宿费", back, today, kinds, {&away, {}, int(leave.daysTo(back))});
        } else if (k == 3) {
            FileInvoice(data, dice, *held[k], bill, kSubsidyFeeType.toStdString(), during(), today, kinds, {&away, {}, 0});
        } else {
            FileInvoice(data, dice, *held[k], bill, "市内交通费", during(), today, kinds, {&away, {}, 0});
        }
    }
}

// A bill's invoices made to fit it. A trip goes there and back: a travel bill that holds a single
// invoice gets a second of its own for the ticket home.
void FileBillInvoices(ModelData& data, unsigned seed, const Bill& bill, std::vector<Invoice*>& held,
                      const QDate& today, const std::vector<int>& kinds)
{
    // From dice of its own, so that each bill stays as it is when another one changes.
    Dice own(seed + unsigned(bill.bid));
    if (bill.type == kTravelBill) {
        if (held.size() == 1) held.push_back(NewBillInvoice(data, bill));
        FileTripInvoices(data, own, bill, held, today, kinds);
    } else {
        FileExpenseInvoices(data, own, bill, held, today, kinds);
    }
}

// The cashier keeps one travel and one general bill still being written in the current month
// (the seeding put them there), so that "我的报销单" opens on a month with bills to fill; their
// invoices are checked and complete, so that they can be submitted.
void CompleteCashierDrafts(ModelData& data, unsigned seed, const QDate& today, const std::vector<int>& kinds)
{
    const User* cashier = data.users.findByMobile(kCashierMobile);
    if (!cashier) return;
    for (const Bill* draft : data.bills.all()) {
        if (draft->uid != cashier->uid || draft->state != kNotSubmitted || draft->year != today.year() ||
            draft->month != today.month())
            continue;
        std::vector<Invoice*> held;
        for (Invoice* invoice : data.invoices.all())
            if (invoice->bid == draft->bid && invoice->invoiceType != invoicekind::kAttachment) held.push_back(invoice);
        // A draft the seeding left empty takes a few of its company's free invoices.
        if (held.empty()) {
            for (Invoice* invoice : data.invoices.all()) {
                if (held.size() == 3) break;
                if (invoice->bid || invoice->orgId != draft->orgId || invoice->invoiceType == invoicekind::kAttachment) continue;
                invoice->bid = draft->bid;
                invoice->uid = draft->uid;
                invoice->inputer = draft->userName;
                held.push_back(invoice);
            }
            FileBillInvoices(data, seed, *draft, held, today, kinds);
            if (draft->type == kTravelBill) {
                Bill* stored = data.bills.find(draft->bid);
                const std::vector<const Invoice*> mine(held.begin(), held.end());
                stored->billInfo = TravelBillInfo(mine, draft->orgId % 2 == 0, SubsidyPerDay(data, draft->uid));
            }
        }
        for (Invoice* invoice : held) {
            invoice->examineState = kCheckPassed;
            invoice->rejectInfo.clear();
            CompleteFaceFields(data.reference, *invoice);
        }
    }
}

// What a bill's print choice offers apart: verification vouchers (the first invoice of every
// third bill carries a voucher of the tax office, a PDF like most of them) and electronic invoices stored as PDF or OFD files (one
// electronic invoice of a bill is kept as its PDF when chance gave none).
void GiveBillsVouchersAndAnElectronicPdf(const std::vector<Invoice*>& pool)
{
    std::set<int> billsSeen;
    for (Invoice* invoice : pool) {
        if (!invoice->bid || !billsSeen.insert(invoice->bid).second) continue;
        if (invoice->bid % 3 == 0 && invoice->voucherPath.empty())
            invoice->voucherPath = "invoiceimg/voucher/" + std::to_string(invoice->orgId) + "/" + std::to_string(invoice->invId) + ".pdf";
    }

    Invoice* first = nullptr;
    for (Invoice* invoice : pool) {
        if (!invoice->bid || invoice->invoiceType != invoicekind::kVatElectronicOrdinary) continue;
        if (invoice->imgPath.ends_with(".pdf")) return;
        if (!first) first = invoice;
    }
    if (!first) return;
    first->imgPath = "invoiceimg/" + std::to_string(first->orgId) + "/" + std::to_string(first->invId) + ".pdf";
    first->origFileName = "发票" + first->invoiceNumber + ".pdf";
}

// Sets every check passed, then the given ones.
void SetChecks(Invoice& invoice, int state, const std::map<std::string, std::pair<int, std::string>>& outcomes)
{
    for (auto& [key, code] : invoice.checks) {
        if (code != kCheckOk) invoice.checkMessages[key] = "检测通过";
        code = kCheckOk;
    }
    for (const auto& [key, outcome] : outcomes) {
        invoice.checks[key] = outcome.first;
        invoice.checkMessages[key] = outcome.second;
    }
    invoice.examineState = state;
    invoice.pendingPolls = 0;
}

// Every demo user finds purchase invoices still to put in on the purchase page, in each check
// state a user works through: failed with a failed check, passed, for manual review and
// suspected wrong, the last two with warnings the user may accept.
void GiveDemoUsersPurchases(ModelData& data, const std::vector<Invoice*>& pool)
{
    const std::pair<int, std::map<std::string, std::pair<int, std::string>>> kinds[] = {
        {kCheckFailed, {{"autoVer", {kCheckWarning, "查验失败:发票信息与税务系统不一致"}}}},
        {kCheckPassed, {}},
        {kManualReview, {{"checkCrossYear", {kCheckAcceptable, "跨年发票"}}}},
        {kSuspectedWrong, {{"repeatEntry", {kCheckAcceptable, "发票已录入过"}},
                           {"orgBlacklist", {kCheckAcceptable, "销方在企业黑名单中"}}}},
    };
    std::set<const Invoice*> given;
    for (const DemoAccount& account : DemoAccounts()) {
        const User* user = data.users.findByMobile(account.mobile);
        if (!user) continue;
        for (const auto& [state, outcomes] : kinds) {
            // One of the user's own companies where there is one, else any company's.
            Invoice* chosen = nullptr;
            for (Invoice* invoice : pool) {
                if (invoice->bid || given.count(invoice)) continue;
                if (!chosen) chosen = invoice;
                if (invoice->orgId == user->orgId) {
                    chosen = invoice;
                    break;
                }
            }
            if (!chosen) return;
            given.insert(chosen);
            chosen->uid = user->uid;
            chosen->inputer = user->name;
            chosen->purchase = true;
            chosen->putIn = false;
            SetChecks(*chosen, state, outcomes);
        }
    }
}

// The finance user's first company holds one general bill of this month waiting for review whose
// paper was never scanned: three invoices of its own and no scanned page, where 扫描审核 starts
// from an empty paper side. Its invoices come from dice of their own, so the rest of the demo set
// stays as it was.
void AddBillAwaitingItsPaper(ModelData& data, const QDate& today)
{
    constexpr int kCompany = 104;
    if (!data.companies.find(kCompany)) return;
    const std::vector<const User*> capturers = CapturersOf(data, kCompany);
    if (capturers.empty()) return;
    const User& owner = *capturers.front();
    Dice dice(kDemoSeed + kCompany);

    Bill bill;
    bill.orgId = kCompany;
    bill.uid = owner.uid;
    bill.userName = owner.name;
    bill.subId = owner.uid;
    bill.subName = owner.name;
    bill.type = kGeneralBill;
    bill.state = kWaiting;
    bill.year = today.year();
    bill.month = today.month();
    bill.billName = std::to_string(bill.year) + "年" + std::to_string(bill.month) + "月费用报销";
    bill.subject = "办公采购";
    bill.business = "演示业务";
    bill.department = "综合部";
    bill.createTime = std::to_string(bill.year) + "-" + Two(bill.month) + "-" + Two(today.day()) + " 09:00:00";
    bill.billTime = bill.timeNode();
    bill.payee = owner.name;
    bill.openingBank = "中国工商银行演示支行";
    bill.accountNo = "6222020000" + std::to_string(owner.uid);
    const int bid = data.bills.add(bill);

    const char* const costTypes[] = {"办公费", "交通费", "其他费"};
    for (const char* costType : costTypes) {
        std::vector<GoodsLine> goods;
        Invoice invoice = MakeInvoice(dice, kCompany, owner, bill.year, bill.month, today, {invoicekind::kVatElectronicOrdinary},
                                      ListedNamesOf(data, kCompany), goods, FitOf(costType).goods);
        invoice.purchaserName = data.companies.find(kCompany)->orgName;
        invoice.bid = bid;
        invoice.costType = costType;
        const int id = data.invoices.add(invoice);
        Invoice* stored = data.invoices.find(id);
        stored->imgPath = "invoiceimg/" + std::to_string(kCompany) + "/" + std::to_string(id) + ".jpg";
        stored->origFileName = "IMG_" + std::to_string(id) + ".jpg";
        stored->salesName = SellerNear(CompanyCity(data, kCompany), costType, stored->invoiceType, id);
        stored->val = FaceFields(*stored, goods);
        PlaceFace(*stored, CompanyCity(data, kCompany));
        CompleteFaceFields(data.reference, *stored);
        RunChecks(*stored, data.invoices, RulesFor(data, kCompany, today), today.year());
        SetChecks(*stored, kCheckPassed, {});
    }
}

// A client company's bills are its own people's: a bill the agency's staff filed for the company
// names one of the company's staff as its reimburser (in turns) and pays that person, drafts
// included: a draft without payee data would show the signed-in agency employee as its payee.
// Who entered the bill stays, so it stays among that person's bills.
void NameCompanyStaffAsReimbursers(ModelData& data)
{
    const auto signsIn = [](const User& user) {
        return std::any_of(DemoAccounts().begin(), DemoAccounts().end(),
                           [&](const DemoAccount& account) { return account.mobile == user.mobile; });
    };
    std::map<int, std::vector<const User*>> staffOf;
    for (const User* user : data.users.all()) {
        if (!signsIn(*user)) staffOf[user->orgId].push_back(user);
    }
    std::map<int, size_t> turns;
    for (const Bill* listed : data.bills.all()) {
        const User* reimburser = data.users.find(listed->uid);
        if (reimburser && reimburser->orgId == listed->orgId) continue;
        const std::vector<const User*>& staff = staffOf[listed->orgId];
        if (staff.empty()) continue;
        const User& person = *staff[turns[listed->orgId]++ % staff.size()];
        Bill* bill = data.bills.find(listed->bid);
        bill->uid = person.uid;
        bill->userName = person.name;
        const Department* department = data.companies.department(person.depId);
        if (department) bill->department = department->name;
        PayReimburser(*bill, person);
    }
}

// An attachment record of the owner's, uploaded as fileName and stored with that ending (by
// default one of every kind the service keeps, by its id: pictures, PDF and OFD files); its id.
int AddAttachment(ModelData& data, Invoice& owner, int annexType, const std::string& fileName, const char* ending)
{
    Invoice attachment;
    attachment.orgId = owner.orgId;
    attachment.uid = owner.uid;
    attachment.bid = owner.bid;
    attachment.purchase = owner.purchase;
    attachment.putIn = owner.putIn;
    attachment.invoiceType = invoicekind::kAttachment;
    attachment.annexType = annexType;
    attachment.examineState = kCheckPassed;
    attachment.inputTime = owner.inputTime;
    attachment.createTime = owner.createTime;
    attachment.inputer = owner.inputer;
    attachment.origFileName = fileName;
    attachment.val = AttachmentFields(attachment, owner);
    const int id = data.invoices.add(attachment);
    static const char* const kEndings[] = {".jpg", ".pdf", ".png", ".jpeg", ".ofd"};
    if (!ending) ending = kEndings[id % 5];
    Invoice* stored = data.invoices.find(id);
    const std::string stem = "invoiceimg/annex/" + std::to_string(owner.orgId) + "/" + std::to_string(id);
    stored->imgPath = stem + ending;
    // The service keeps an OFD with the picture it renders of it, "a.ofd,a.jpg".
    if (std::string(ending) == ".ofd") stored->imgPath += "," + stem + ".jpg";
    stored->origFileName = fileName.substr(0, fileName.rfind('.')) + ending;
    data.invoices.appendAttachment(owner.invId, id);
    return id;
}

// The newest bill of the second client company that waits for review holds an invoice of every
// kind the review dialog shows: one stored as its PDF, one suspected wrong with a warning the
// reviewer may release, one with two attachments (a picture and a PDF).
void GiveAReviewBillEveryKindOfInvoice(ModelData& data)
{
    constexpr int kCompany = 102;
    const Bill* newest = nullptr;
    for (const Bill* bill : data.bills.all()) {
        if (bill->orgId != kCompany || bill->state != kWaiting) continue;
        if (!newest || std::pair(bill->year, bill->month) > std::pair(newest->year, newest->month)) newest = bill;
    }
    if (!newest) return;
    std::vector<Invoice*> invoices;
    for (Invoice* invoice : data.invoices.all()) {
        if (invoice->bid == newest->bid && invoice->invoiceType != invoicekind::kAttachment) invoices.push_back(invoice);
    }
    if (invoices.empty()) return;

    // The first is stored as its PDF, the second suspected; the last carries the attachments,
    // whose records the service lists after it.
    Invoice& pdf = *invoices[0];
    pdf.imgPath = "invoiceimg/" + std::to_string(pdf.orgId) + "/" + std::to_string(pdf.invId) + ".pdf";
    pdf.origFileName = "发票" + pdf.invoiceNumber + ".pdf";

    Invoice& suspected = *invoices[1 % invoices.size()];
    // The warning names the invoice's own amount and a limit below it.
    const double face = std::atof(suspected.amountTax.c_str());
    SetChecks(suspected, kSuspectedWrong,
              {{"falsePrint", {kCheckAcceptable, "疑似错票，票面金额" + Money(face) + "元，超出限额" + Money(std::floor(face * 0.8)) + "元"}}});

    Invoice& annexed = *invoices[2 % invoices.size()];
    const int existing = annexed.annexid.empty() ? 0 : int(std::count(annexed.annexid.begin(), annexed.annexid.end(), ',')) + 1;
    if (existing < 1) AddAttachment(data, annexed, 1, "合同扫描件.jpg", ".jpg");
    if (existing < 2) AddAttachment(data, annexed, 2, "说明.pdf", ".pdf");
}

QJsonObject FaceOf(const Invoice& invoice)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(invoice.val)).object();
}

void SetFace(Invoice& invoice, const QJsonObject& val)
{
    invoice.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
}

// The passenger on a bill's tickets is the person the bill is for, who travelled: its reimburser,
// also once the bill was given to one of its company's people. An itinerary attached to a ticket
// names that person and the ticket's leg.
void NameTravellersOnTickets(ModelData& data)
{
    for (Invoice* invoice : data.invoices.all()) {
        const Bill* bill = invoice->bid ? data.bills.find(invoice->bid) : nullptr;
        if (!bill || (invoice->invoiceType != invoicekind::kRailwayTicket && invoice->invoiceType != invoicekind::kAirItinerary)) continue;
        QJsonObject val = FaceOf(*invoice);
        val.insert("name", QString::fromStdString(bill->userName));
        SetFace(*invoice, val);
        const QJsonObject leg = QJsonDocument::fromJson(QByteArray::fromStdString(invoice->allopatry)).array().first().toObject();
        std::string ids = invoice->annexid;
        for (size_t start = 0; start < ids.size();) {
            const size_t end = std::min(ids.find(',', start), ids.size());
            Invoice* attachment = data.invoices.find(std::atoi(ids.substr(start, end - start).c_str()));
            start = end + 1;
            if (!attachment || attachment->annexType != 2) continue;
            QJsonObject itinerary = FaceOf(*attachment);
            itinerary.insert("passengerName", QString::fromStdString(bill->userName));
            if (!leg.isEmpty()) {
                itinerary.insert("travelDate", leg.value("leaveDate").toString());
                itinerary.insert("route", leg.value("from").toString() + QStringLiteral("—") + leg.value("to").toString());
            }
            SetFace(*attachment, itinerary);
        }
    }
}

// A bill is dated on or after the invoices it holds: their billing and their capture.
void DateBillsAfterTheirInvoices(ModelData& data)
{
    std::map<int, std::string> latest;  // bid -> yyyy-MM-dd
    for (const Invoice* invoice : data.invoices.all()) {
        if (!invoice->bid) continue;
        std::string& date = latest[invoice->bid];
        date = std::max({date, invoice->billingDate.substr(0, 10), invoice->inputTime.substr(0, 10)});
    }
    for (const auto& [bid, date] : latest) {
        Bill* bill = data.bills.find(bid);
        if (bill && bill->createTime.substr(0, 10) < date) bill->createTime = date + " 19:00:00";
    }
}

// A company's bills of one month have names of their own: a second one of a name is numbered.
void NameBillsApart(ModelData& data)
{
    std::map<std::tuple<int, int, int, std::string>, int> seen;
    for (const Bill* listed : data.bills.all()) {
        const int n = ++seen[{listed->orgId, listed->year, listed->month, listed->billName}];
        if (n > 1) data.bills.find(listed->bid)->billName += "（" + std::to_string(n) + "）";
    }
}

// An invoice's face names its buyer as the buyer is registered: the company's tax number,
// address, telephone and bank.
void GiveInvoicesTheirPurchaser(ModelData& data)
{
    for (Invoice* invoice : data.invoices.all()) {
        if (!data.companies.find(invoice->orgId) || invoice->invoiceType == invoicekind::kAttachment) continue;
        QJsonObject val = FaceOf(*invoice);
        GiveFaceItsPurchaser(data, *invoice, val);
        SetFace(*invoice, val);
    }
}

}  // namespace

void SeedDemoBilling(ModelData& data, unsigned seed, const QDate& today)
{
    const int currentYear = today.year();
    const int currentMonth = today.month();
    Dice dice(seed);
    EnsureClientCompanies(data);
    const std::vector<int> companies = ClientCompanies(data);
    // Invoices need companies and people who capture them.
    if (companies.empty() || data.users.all().empty()) return;
    data.checkRules.sellerBlacklist.insert(kListedSeller);
    data.checkRules.goodsBlacklist.insert(kListedGoods);
    const std::vector<int> kinds = DictionaryKinds(data);

    // Invoices over the last two years, month by month.
    std::vector<int> created;
    bool jpgVoucherGiven = false;
    for (int n = 0; n < kInvoiceCount; ++n) {
        const int orgId = companies[n % companies.size()];
        const std::vector<const User*> capturers = CapturersOf(data, orgId);
        const User& capturer = *capturers[dice.between(0, int(capturers.size()) - 1)];
        const int monthsBack = dice.between(0, 11 + currentMonth);
        int year = currentYear;
        int month = currentMonth - monthsBack;
        while (month < 1) {
            month += 12;
            --year;
        }
        std::vector<GoodsLine> goods;
        Invoice invoice = MakeInvoice(dice, orgId, capturer, year, month, today, kinds, ListedNamesOf(data, orgId), goods);
        invoice.purchaserName = data.companies.find(orgId)->orgName;
        // A few invoices entered twice.
        if (!created.empty() && dice.chance(3)) {
            const Invoice* earlier = data.invoices.find(created[dice.between(0, int(created.size()) - 1)]);
            if (earlier->orgId == orgId) {
                invoice.invoiceCode = earlier->invoiceCode;
                invoice.invoiceNumber = earlier->invoiceNumber;
            }
        }
        const int id = data.invoices.add(invoice);
        Invoice* stored = data.invoices.find(id);
        const std::string folder = "invoiceimg/" + std::to_string(orgId) + "/";
        stored->imgPath = folder + std::to_string(id) + ".jpg";
        const int original = dice.between(1, 10);
        if (original == 1) {
            stored->origFileName = "发票" + stored->invoiceNumber + ".pdf";
            // Every other PDF invoice is stored as the PDF itself.
            if (id % 2 == 0) stored->imgPath = folder + std::to_string(id) + ".pdf";
        } else if (original == 2) {
            stored->origFileName = "发票" + stored->invoiceNumber + ".ofd";
            // Every other OFD invoice keeps a PDF rendition instead of a picture.
            const char* rendition = id % 2 == 0 ? ".pdf" : ".jpg";
            stored->imgPath = folder + std::to_string(id) + ".ofd," + folder + std::to_string(id) + rendition;
        } else {
            stored->origFileName = "IMG_" + std::to_string(id) + ".jpg";
        }
        // Some invoices carry the verification voucher of the tax office: a PDF, the first one a picture.
        if (id % 5 == 0) {
            stored->voucherPath = "invoiceimg/voucher/" + std::to_string(orgId) + "/" + std::to_string(id) + (jpgVoucherGiven ? ".pdf" : ".jpg");
            jpgVoucherGiven = true;
        }
        // Bought near the company, but from the seller the black list names.
        if (stored->salesName != ListedNamesOf(data, orgId).seller)
            stored->salesName = SellerNear(CompanyCity(data, orgId), stored->costType, stored->invoiceType, id);
        stored->val = FaceFields(*stored, goods);
        CompleteFaceFields(data.reference, *stored);
        PlaceFace(*stored, CompanyCity(data, orgId));
        RunChecks(*stored, data.invoices, RulesFor(data, orgId, today), currentYear);
        created.push_back(id);
    }

    // Bills of both types in every state; each takes a few of its company's invoices.
    const int states[] = {kNotSubmitted, kWaiting, kRejected, kPassed};
    int rejections = 0;
    std::set<int> cashierDrafts;  // bill types
    std::vector<Invoice*> pool;
    for (int id : created) pool.push_back(data.invoices.find(id));
    for (int orgId : companies) {
        const std::vector<const User*> capturers = CapturersOf(data, orgId);
        for (int b = 0; b < kBillsPerCompany; ++b) {
            // The company's own staff owns its first bill, so an employee finds one to fill.
            const User* owner = capturers[dice.between(0, int(capturers.size()) - 1)];
            if (b == 0) {
                for (const User* user : capturers) {
                    if (user->orgId == orgId) owner = user;
                }
            }
            Bill bill;
            bill.orgId = orgId;
            bill.uid = owner->uid;
            bill.userName = owner->name;
            bill.subId = owner->uid;
            bill.subName = owner->name;
            bill.type = b % 2 == 0 ? kTravelBill : kGeneralBill;
            bill.state = states[(b + b / 2) % 4];  // both types in every state
            const int monthsBack = dice.between(0, 11 + currentMonth);
            bill.year = currentYear;
            bill.month = currentMonth - monthsBack;
            while (bill.month < 1) {
                bill.month += 12;
                --bill.year;
            }
            // The cashier keeps one travel and one general bill still being written in the
            // current month, so that "我的报销单" opens on a month with bills to fill.
            const std::string drawnMonth = std::to_string(bill.year) + "-" + Two(bill.month);
            if (bill.state == kNotSubmitted && owner->mobile == kCashierMobile && !cashierDrafts.count(bill.type)) {
                cashierDrafts.insert(bill.type);
                bill.year = currentYear;
                bill.month = currentMonth;
            }
            const Department* department = owner->depId ? data.companies.department(owner->depId) : nullptr;
            bill.department = department ? department->name : "综合部";
            bill.billName = std::to_string(bill.year) + "年" + std::to_string(bill.month) + "月" +
                            (bill.type == kTravelBill ? "差旅费报销" : "费用报销");
            bill.subject = bill.type == kTravelBill ? "客户拜访" : "日常运营";
            bill.business = "演示业务";
            const bool thisMonth = bill.year == currentYear && bill.month == currentMonth;
            bill.createTime = std::to_string(bill.year) + "-" + Two(bill.month) + "-" +
                              Two(std::min(dice.between(1, 28), thisMonth ? today.day() : 28)) + " 10:00:00";
            bill.billTime = bill.timeNode();
            // Bills still being written in every other company have no payee data yet, so the
            // form shows the signed-in user's.
            if (bill.state != kNotSubmitted || orgId % 2 == 0) {
                bill.payee = owner->name;
                bill.openingBank = "中国工商银行演示支行";
                bill.accountNo = "6222020000" + std::to_string(owner->uid);
            }
            // A rejection leaves its reasons as JSON; the first one quotes a path and a sum.
            if (bill.state == kRejected) {
                bill.errorInfo = rejections++ == 0 ? R"({"fee":{},"bill":"发票金额/报销金额不符：请按1+1张补齐"})"
                                                   : R"({"fee":{},"bill":"发票金额与报销金额不符"})";
            }
            if (bill.state == kPassed || bill.state == kRejected) {
                bill.operatorId = 1002;
                bill.operatorName = data.users.find(1002) ? data.users.find(1002)->name : "";
                bill.examineCount = 1;
            }
            const int bid = data.bills.add(bill);
            const int count = dice.between(2, 5);
            // A bill holds invoices its company captured in its month, else before it, never
            // after; each is then made one its bill files under the fee type of its place.
            std::vector<Invoice*> held;
            for (const bool sameMonth : {true, false}) {
                for (Invoice* invoice : pool) {
                    if (int(held.size()) == count) break;
                    const std::string billed = invoice->billingDate.substr(0, 7);
                    if (invoice->orgId != orgId || invoice->bid || billed > drawnMonth) continue;
                    if (sameMonth != (billed == drawnMonth)) continue;
                    invoice->bid = bid;
                    invoice->uid = owner->uid;
                    invoice->inputer = owner->name;
                    // A trip once drew its places and vehicle here; the draws stay, so that the
                    // later bills come out as they always did.
                    if (bill.type == kTravelBill && held.size() != 1 && held.size() != 2) {
                        for (int draw = 0; draw < 3; ++draw) dice.between(0, 7);
                    }
                    held.push_back(invoice);
                }
            }
            // A bill that went to review holds invoices: where the company captured none early
            // enough, the bill has two of its own.
            if (held.empty() && bill.state != kNotSubmitted) {
                for (int made = 0; made < 2; ++made) held.push_back(NewBillInvoice(data, *data.bills.find(bid)));
            }
            FileBillInvoices(data, seed, *data.bills.find(bid), held, today, kinds);
            if (bill.state == kRejected && !held.empty()) held.front()->rejectInfo = "请补充行程说明";
            const std::vector<const Invoice*> mine(held.begin(), held.end());
            Bill* stored = data.bills.find(bid);
            if (stored->type == kTravelBill) {
                // Every other company's bill still being written has no stored subsidy yet.
                const bool storedSubsidy = stored->state != kNotSubmitted || orgId % 2 == 0;
                stored->billInfo = TravelBillInfo(mine, storedSubsidy, SubsidyPerDay(data, stored->uid));
                stored->subsidy = "客户拜访";
            }
        }
    }

    CompleteCashierDrafts(data, seed, today, kinds);
    GiveBillsVouchersAndAnElectronicPdf(pool);

    // The rest: purchase invoices; most of them are already put into the companies' records.
    for (Invoice* invoice : pool) {
        if (invoice->bid) continue;
        invoice->purchase = true;
        invoice->putIn = !dice.chance(15);
    }

    GiveDemoUsersPurchases(data, pool);

    // Attachments for some invoices, and scanned pages for the bills waiting for review.
    for (Invoice* invoice : pool) {
        if (!dice.chance(10)) continue;
        const int count = dice.between(1, 2);
        for (int a = 0; a < count; ++a) {
            const int annexType = dice.between(1, 3);
            AddAttachment(data, *invoice, annexType, a == 0 ? "合同扫描件.jpg" : "说明.png", nullptr);
        }
    }
    GiveAReviewBillEveryKindOfInvoice(data);
    for (const Bill* bill : data.bills.all()) {
        if (bill->state != kWaiting) continue;
        for (const Invoice* invoice : data.invoices.all()) {
            if (invoice->bid != bill->bid || invoice->invoiceType == invoicekind::kAttachment) continue;
            ScanPage page;
            page.bid = bill->bid;
            page.PairWith(*invoice);
            page.batchNo = "B" + std::to_string(bill->bid);
            page.createTime = invoice->inputTime;
            const int id = data.scans.add(page);
            std::string picture = invoice->imgPath.substr(invoice->imgPath.rfind(',') + 1);
            if (picture.ends_with(".pdf")) picture.replace(picture.size() - 3, 3, "jpg");  // drawn beside the PDF
            data.scans.find(id)->imgPath = picture;
            (void)id;
        }
    }

    AddBillAwaitingItsPaper(data, today);
    SeedClientStaff(data);
    NameCompanyStaffAsReimbursers(data);
    NameTravellersOnTickets(data);
    DateBillsAfterTheirInvoices(data);
    NameBillsApart(data);
    GiveInvoicesTheirPurchaser(data);

    // Every demo bill counts and sums its invoices as the submission would have sent them, and one
    // that was submitted keeps its company's payee setting.
    const std::map<int, BillFigures> counted = FiguresOfBills(data.invoices);
    for (const Bill* bill : data.bills.all()) {
        Bill* stored = data.bills.find(bill->bid);
        stored->payeeSwitch = stored->state != kNotSubmitted && CarriesPayeeData(data, stored->orgId);
        const BillFigures figures = FiguresIn(counted, stored->bid);
        stored->invSum = figures.count;
        // A travel bill comes to what its form shows: trips, fees and subsidy.
        stored->totalAcount = stored->type == kTravelBill ? Money(TravelBillTotal(data, *stored)) : figures.total;
        stored->totalAcountCn = stored->state == kNotSubmitted ? "" : AmountToChMoney(std::atof(stored->totalAcount.c_str())).toStdString();
    }
}

}  // namespace standin::model
