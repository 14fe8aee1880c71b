/*
 * Turns a travel bill's figures into compact JSON by building the nested parts first and adding
 * them to the outer object. Amounts typed as text pass through BareAmount and float figures
 * through SixDecimals, so that both can be written raw as JSON numbers. The trips have their own
 * builder, which also serves an invoice whose first amount changes. Totals are written from the
 * bill as they stand, not summed here.
 */
#include "reimburse/TravelBillInfoJson.h"

#include "invoiceface/LeadingNumber.h"
#include "invoiceface/TypedAmount.h"
#include "webservice/OrderedJsonWriter.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A real as "%f" writes it; a value that is no number counts as 0, so the text stays JSON.
std::string SixDecimals(float value)
{
    // 80.5 becomes 80.500000.
    return QString::asprintf("%f", std::isfinite(value) ? double(value) : 0.0).toStdString();
}

}  // namespace

std::string BareAmount(const QString& amount)
{
    // This is JSON's own number grammar: "12.50" and "-3e2" pass unchanged, while "+5", ".5", "1."
    // and "007" do not.
    static const QRegularExpression kJsonNumber(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    // A number too big for a double would not read back as one.
    if (kJsonNumber.match(amount).hasMatch() && std::isfinite(LeadingNumber(amount)))
        return amount.toStdString();
    return TwoDecimalAmountText(amount).toStdString();
}

OrderedJsonArray TravelLegsJson(const std::vector<TravelAllopatry>& legs)
{
    OrderedJsonArray trips;
    for (const TravelAllopatry& trip : legs) {
        trips.append(OrderedJsonObject()
                         .add("invId", trip.invId)
                         .add("leaveDate", trip.leaveDate)
                         .add("from", trip.from)
                         .add("arriveDate", trip.arriveDate)
                         .add("to", trip.to)
                         .add("vehicle", trip.vehicle)
                         .add("invCount", trip.invCount)
                         .addRaw("amount", BareAmount(trip.amount)));
    }
    return trips;
}

// The legs are taken by value, so the caller's trips keep their amount. Later trips go out with
// the amounts they had, and an empty list has no trip to take the new one.
QString TravelLegsWithAmount(std::vector<TravelAllopatry> legs, const QString& firstAmount)
{
    if (!legs.empty())
        legs.front().amount = firstAmount;
    return TravelLegsJson(legs).toQString();
}

QString BuildTravelBillInfoJson(const BillInfo& info)
{
    OrderedJsonObject subsidy;
    subsidy.addRaw("days", SixDecimals(info.subsidyDays))
        .addRaw("amount", SixDecimals(info.subsidyMoney))
        .add("invCount", info.subsidyInvCount)
        .addRaw("invAmount", SixDecimals(info.subsidyInvAmount));
    OrderedJsonArray fees;
    for (const TravelFee& fee : info.fee) {
        fees.append(OrderedJsonObject()
                        .add("invIds", fee.invIds)
                        .add("feeType", fee.feeType)
                        .add("invCount", fee.invCount)
                        .addRaw("amount", BareAmount(fee.amount)));
    }
    // The order of these calls is the order of the members in the text, so moving one changes what
    // the service receives.
    return OrderedJsonObject()
        .add("allopatry", TravelLegsJson(info.allopatry))
        .add("subsidy", subsidy)
        .add("fee", fees)
        .add("allopatryCount", info.allopatryCount)
        .addRaw("allopatryAmount", BareAmount(info.allopatryAmount))
        .add("subsidyCount", info.subsidyCount)
        .addRaw("subsidyAmount", BareAmount(info.subsidyAmount))
        .add("feeCount", info.feeCount)
        .addRaw("feeAmount", BareAmount(info.feeAmount))
        .toQString();
}
