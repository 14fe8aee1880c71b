// The travel figures of a bill that is not yet submitted, recomputed from its invoices.

#include "reimburse/ReimbFormFigures.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/ProfileIni.h"
#include "foundation/TicketTrip.h"
#include "invoiceface/LeadingNumber.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

QString Money(double amount)
{
    return QString::asprintf("%.2f", amount);
}

// "year-month-day" as the trips carry it; nothing when the text has fewer than three parts or
// names no real day.
std::optional<QDate> TripDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 3)
        return std::nullopt;
    const QDate date(ProfileIni::LeadingInt(parts[0]), ProfileIni::LeadingInt(parts[1]),
                     ProfileIni::LeadingInt(parts[2]));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// A trip with what orders it among the bill's trips: its day, then its time of departure (the
// trip's own, else the one its ticket's face gives).
struct TimedTrip
{
    TravelAllopatry trip;
    QDate day;
    QString time;
};

TimedTrip Timed(const TravelAllopatry& trip, const InvoiceInfo& invoice)
{
    const QString ownTime = trip.leaveDate.section(QLatin1Char(' '), 1).trimmed();
    return {trip, TripDate(trip.leaveDate).value_or(QDate()), ownTime.isEmpty() ? DepartureTimeOf(invoice) : ownTime};
}

// In the order travelled; trips without a day last, each group as it came.
void SortAsTravelled(std::vector<TimedTrip>& trips)
{
    std::stable_sort(trips.begin(), trips.end(), [](const TimedTrip& a, const TimedTrip& b) {
        if (a.day.isValid() != b.day.isValid())
            return a.day.isValid();
        if (a.day != b.day)
            return a.day < b.day;
        return a.time < b.time;
    });
}

}  // namespace

void ReimbFormFigures::BuildTravelFigures()
{
    const BillInfo& stored = m_bill.billInfo;
    BillInfo figures;
    figures.allopatryAmount = QStringLiteral("0");
    figures.subsidyAmount = QStringLiteral("0");
    figures.feeAmount = QStringLiteral("0");
    figures.subsidyDays = stored.subsidyDays;
    figures.subsidyMoney = stored.subsidyMoney;
    // Whether the service holds subsidy figures for the bill stays known, so taking the copy in
    // again keeps figures a user typed in.
    figures.hasSubsidy = stored.hasSubsidy;

    QDate earliestLeave(2100, 1, 1);
    QDate latestArrive(1990, 1, 1);
    std::vector<TimedTrip> trips;
    for (const InvoiceInfo& invoice : m_bill.invoices) {
        const QString feeType = FeeTypeOf(invoice);
        const QString amount = BillAmountText(invoice);
        if (feeType == kTripFeeType) {
            for (const TravelAllopatry& trip : TripsOfInvoice(invoice)) {
                trips.push_back(Timed(trip, invoice));
                figures.allopatryCount += trip.invCount;
                figures.allopatryAmount = Money(LeadingNumber(trip.amount) + LeadingNumber(figures.allopatryAmount));
                if (const auto leave = TripDate(trip.leaveDate); leave && *leave < earliestLeave)
                    earliestLeave = *leave;
                if (const auto arrive = TripDate(trip.arriveDate); arrive && *arrive > latestArrive)
                    latestArrive = *arrive;
            }
        } else if (feeType == kSubsidyFeeType) {
            figures.subsidyInvCount += 1;
            figures.subsidyInvAmount += static_cast<float>(LeadingNumber(amount));
        } else {
            const QString invId = QString::number(invoice.invId);
            auto group = std::find_if(figures.fee.begin(), figures.fee.end(),
                                      [&](const TravelFee& fee) { return fee.feeType == feeType; });
            if (group != figures.fee.end()) {
                group->invCount += 1;
                group->amount = Money(LeadingNumber(group->amount) + LeadingNumber(amount));
                group->invIds += QLatin1Char(',') + invId;
            } else {
                TravelFee fee;
                fee.invIds = invId;
                fee.feeType = feeType;
                fee.invCount = 1;
                fee.amount = Money(LeadingNumber(amount));
                figures.fee.push_back(fee);
            }
        }
    }
    SortAsTravelled(trips);
    for (const TimedTrip& timed : trips)
        figures.allopatry.push_back(timed.trip);
    for (const TravelFee& fee : figures.fee) {
        figures.feeCount += fee.invCount;
        figures.feeAmount = Money(LeadingNumber(fee.amount) + LeadingNumber(figures.feeAmount));
    }

    if (!stored.hasSubsidy) {
        const int span = theCommonTool.GetDaySpan(earliestLeave, latestArrive);
        figures.subsidyDays = static_cast<float>(span >= 0 ? span + 1 : 0);
        figures.subsidyMoney = static_cast<float>(figures.subsidyDays * m_dSubsidyPerDay);
    }
    // With subsidy tickets on, the subsidy is paid only against 差旅补贴 invoices.
    const double payable = theConfig.m_InvoiceSetups.subsidyTicket == 1
                               ? std::min<double>(figures.subsidyMoney, figures.subsidyInvAmount)
                               : figures.subsidyMoney;
    figures.subsidyAmount = Money(payable);
    m_bill.billInfo = figures;
}
