// The fee summary a general bill is submitted with: fee names, amounts and invoice counts from
// the input go through the bill's fee rows into the summary text, which must stay a JSON object
// whose members come in the rows' order with the "amount,count" values. The same lines also make
// the trips and fee groups of a travel bill's billInfo, which must parse with its members in order,
// its texts as given and every amount a number, and the trips a transport invoice sends when its
// amount is edited.
//
// Input: lines of "fee name<TAB>true amount<TAB>invoices", one fee type each.
#include "foundation/CGlobalConfig.h"
#include "invoiceface/LeadingNumber.h"
#include "invoiceface/TypedAmount.h"
#include "platform/NetworkProbe.h"
#include "reimburse/ReimbFormFigures.h"
#include "reimburse/TravelBillInfoJson.h"
#include "webservice/OrderedJsonWriter.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <json/json.h>
#include <memory>

namespace {

void Fail()
{
    __builtin_trap();
}

// Each key follows the one before it in the text; from is where the search starts.
size_t KeysInOrder(const std::string& text, std::initializer_list<const char*> keys, size_t from)
{
    for (const char* key : keys) {
        const size_t at = text.find(std::string("\"") + key + "\":", from);
        if (at == std::string::npos)
            Fail();
        from = at + 1;
    }
    return from;
}

void CheckTravelBillInfo(const QList<QByteArray>& lines)
{
    BillInfo info;
    int invId = 0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        const QString text = QString::fromUtf8(parts.value(0));
        const QString amount = QString::fromUtf8(parts.value(1));
        TravelAllopatry trip;
        trip.invId = ++invId;
        trip.leaveDate = text;
        trip.from = text;
        trip.to = amount;
        trip.vehicle = QString::fromUtf8(parts.value(2));
        trip.invCount = parts.value(2).toInt();
        trip.amount = amount;
        info.allopatry.push_back(trip);
        TravelFee fee;
        fee.invIds = QString::number(invId);
        fee.feeType = text;
        fee.invCount = 1;
        fee.amount = amount;
        info.fee.push_back(fee);
        info.allopatryAmount = amount;
        info.subsidyAmount = text;
        info.feeAmount = QString::fromUtf8(parts.value(2));
        info.subsidyDays = parts.value(1).toFloat();
        info.subsidyMoney = parts.value(2).toFloat();
    }
    const std::string json = BuildTravelBillInfoJson(info).toStdString();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string error;
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &error) || !root.isObject())
        Fail();
    if (!root["allopatry"].isArray() || root["allopatry"].size() != info.allopatry.size() || !root["fee"].isArray() ||
        root["fee"].size() != info.fee.size())
        Fail();
    size_t position = KeysInOrder(json, {"allopatry"}, 0);
    for (Json::ArrayIndex i = 0; i < root["allopatry"].size(); ++i) {
        const Json::Value& trip = root["allopatry"][i];
        if (trip["from"].asString() != info.allopatry[i].from.toStdString() || !trip["amount"].isNumeric())
            Fail();
        position = KeysInOrder(json, {"invId", "leaveDate", "from", "arriveDate", "to", "vehicle", "invCount", "amount"},
                               position);
    }
    position = KeysInOrder(json, {"subsidy", "days", "amount", "invCount", "invAmount", "fee"}, position);
    for (Json::ArrayIndex i = 0; i < root["fee"].size(); ++i) {
        if (root["fee"][i]["feeType"].asString() != info.fee[i].feeType.toStdString() ||
            !root["fee"][i]["amount"].isNumeric())
            Fail();
        position = KeysInOrder(json, {"invIds", "feeType", "invCount", "amount"}, position);
    }
    KeysInOrder(json, {"allopatryCount", "allopatryAmount", "subsidyCount", "subsidyAmount", "feeCount", "feeAmount"},
                position);
    for (const char* amount : {"allopatryAmount", "subsidyAmount", "feeAmount"}) {
        if (!root[amount].isNumeric())
            Fail();
    }
    if (!root["subsidy"]["days"].isNumeric() || !root["subsidy"]["amount"].isNumeric())
        Fail();
}

// The trips a transport invoice sends when its amount changes: arbitrary texts and amounts, the
// typed amount as the commit makes it a number. The text parses as an array of the trips in their
// order, each with its members in order, its texts as given and a number for every amount.
void CheckTravelLegs(const QList<QByteArray>& lines)
{
    std::vector<TravelAllopatry> legs;
    QString typed;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        TravelAllopatry leg;
        leg.invId = parts.value(2).toInt();
        leg.leaveDate = QString::fromUtf8(parts.value(0));
        leg.from = QString::fromUtf8(parts.value(1));
        leg.arriveDate = QString::fromUtf8(parts.value(2));
        leg.to = QString::fromUtf8(parts.value(0)).repeated(2);
        leg.vehicle = QString::fromUtf8(parts.value(1)).left(3);
        leg.invCount = parts.value(1).toInt();
        leg.amount = QString::fromUtf8(parts.value(1));
        legs.push_back(leg);
        typed = QString::fromUtf8(parts.value(2));
    }
    const QString firstAmount = TypedAmountText(typed);
    const std::string json = TravelLegsWithAmount(legs, firstAmount).toStdString();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string error;
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &error) || !root.isArray() ||
        root.size() != legs.size())
        Fail();
    size_t position = 0;
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& leg = root[i];
        const TravelAllopatry& given = legs[i];
        if (leg["invId"].asInt() != given.invId || leg["invCount"].asInt() != given.invCount ||
            leg["leaveDate"].asString() != given.leaveDate.toStdString() || leg["from"].asString() != given.from.toStdString() ||
            leg["arriveDate"].asString() != given.arriveDate.toStdString() || leg["to"].asString() != given.to.toStdString() ||
            leg["vehicle"].asString() != given.vehicle.toStdString() || !leg["amount"].isNumeric())
            Fail();
        position = KeysInOrder(json, {"invId", "leaveDate", "from", "arriveDate", "to", "vehicle", "invCount", "amount"},
                               position);
    }
    if (!legs.empty() && root[0]["amount"].asDouble() != LeadingNumber(firstAmount))
        Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No request leaves the process: the web object answers off line at once.
    static const bool offline = (platform::SetNetworkProbe([] { return false; }), true);
    (void)offline;

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckTravelBillInfo(bytes.split('\n'));
    CheckTravelLegs(bytes.split('\n'));
    theConfig.m_vecFeeType.clear();
    ReimbBillInfo bill;
    bill.reimbursementTypeCode = kGeneralReimbursementType;
    int invId = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        const QString name = QString::fromUtf8(parts.value(0));
        theConfig.m_vecFeeType.push_back(FeeTypeInfo{name, {}});
        const int invoices = parts.size() > 2 ? parts[2].toInt() % 5 : 1;
        for (int i = 0; i < invoices; ++i) {
            InvoiceInfo invoice;
            invoice.invId = ++invId;
            invoice.costType = name;
            invoice.trueAmount = QString::fromUtf8(parts.value(1));
            bill.invoices.push_back(invoice);
        }
    }

    // The summary needs nothing the service gives: no companies, and a general bill has no subsidy.
    ReimbFormFigures figures;
    figures.SetBill(bill, ReimbFormFigures::ServiceData{});
    const std::string summary = figures.BuildCostJson().toStdString();

    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string error;
    if (!reader->parse(summary.data(), summary.data() + summary.size(), &root, &error) || !root.isObject())
        Fail();

    // Every row's member stands in the rows' order, "合计" last; a name's value is its row's, unless
    // a later row of the same name replaced it.
    size_t position = 0;
    const auto& rows = figures.FeeRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i].feeType.toStdString();
        const std::string member = JsonQuotedString(name) + ":";
        const size_t at = summary.find(member, position);
        if (at == std::string::npos)
            Fail();
        position = at + member.size();
        bool lastOfName = name != "合计";
        for (size_t j = i + 1; j < rows.size(); ++j)
            lastOfName = lastOfName && rows[j].feeType != rows[i].feeType;
        const std::string value = QString::asprintf("%.2f,%d", rows[i].amount, rows[i].invCount).toStdString();
        if (lastOfName && root[name].asString() != value)
            Fail();
    }
    if (summary.find("\"合计\":", position) == std::string::npos)
        Fail();
    return 0;
}
