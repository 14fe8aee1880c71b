/*
 * Works out the trips of a transport invoice. TripsOfInvoice prefers the trips the invoice carries
 * and otherwise has TripOfTicket build one from the face. FaceValue is the shared lookup by key,
 * and an empty result means the face has no such value.
 */
#include "foundation/TicketTrip.h"

#include "foundation/BillInvoiceRules.h"

namespace {

// The face's first value under that key: a field of its own, else a cell of its first list row
// (an itinerary's flights).
QString FaceValue(const InvoiceInfo& invoice, const QString& key)
{
    // Two passes, so a filled field of its own wins even when a list holding the same key comes
    // earlier.
    for (const InvFieldInfo& field : invoice.val) {
        if (field.CloudName == key && !field.strValue.isEmpty())
            return field.strValue;
    }
    for (const InvFieldInfo& field : invoice.val) {
        for (const InvFieldDetail& cell : field.vecDetail) {
            if (cell.CloudName == key && !cell.strValue.isEmpty())
                return cell.strValue;
        }
    }
    return {};
}

QString VehicleOf(int invoiceTypeCode)
{
    switch (invoiceTypeCode) {
    case invoicekind::kRailwayTicket: return QStringLiteral("火车");
    case invoicekind::kAirItinerary: return QStringLiteral("飞机");
    case invoicekind::kCoachTicket: return QStringLiteral("汽车");
    case invoicekind::kTaxiReceipt: return QStringLiteral("出租车");
    default: return {};
    }
}

}  // namespace

TravelAllopatry TripOfTicket(const InvoiceInfo& invoice)
{
    TravelAllopatry trip;
    trip.invId = invoice.invId;
    // The invoice's own date text comes first; the face is asked only while the day is still
    // empty.
    QString day = invoice.invoiceTexts[InvoiceText::billingDate];
    if (day.isEmpty())
        day = FaceValue(invoice, QStringLiteral("billingDate"));
    if (day.isEmpty())
        day = FaceValue(invoice, QStringLiteral("date"));
    // A date with a time of day keeps only its day, as trips carry it.
    trip.leaveDate = day.section(QLatin1Char(' '), 0, 0);
    // One ticket names one day: "2024-05-01 08:15" gives 2024-05-01 for both leaving and arriving.
    trip.arriveDate = trip.leaveDate;
    trip.from = FaceValue(invoice, QStringLiteral("from"));
    trip.to = FaceValue(invoice, QStringLiteral("to"));
    trip.vehicle = VehicleOf(invoice.invoiceTypeCode);
    trip.invCount = 1;
    trip.amount = BillAmountText(invoice);
    return trip;
}

std::vector<TravelAllopatry> TripsOfInvoice(const InvoiceInfo& invoice)
{
    if (!invoice.allopatry.empty())
        return invoice.allopatry;
    return {TripOfTicket(invoice)};
}

QString DepartureTimeOf(const InvoiceInfo& invoice)
{
    // The order is the priority: the first key with a filled value wins.
    for (const char* key : {"billingTime", "time", "timeGeton"}) {
        const QString time = FaceValue(invoice, QString::fromLatin1(key));
        if (!time.isEmpty())
            return time;
    }
    return {};
}
