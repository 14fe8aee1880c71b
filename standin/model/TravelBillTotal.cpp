/*
 * Works out the fee rows of a travel bill from its invoices, its stored subsidy, the reimburser's
 * quota and the company's settings, and adds them up. TravelFeeRows does the main work: it picks
 * the bill's invoices, groups them by fee type, settles the subsidy and rounds each row.
 * TravelDays and SubsidyPerDay supply the subsidy when the bill stores none. Nothing is changed in
 * the model, and each call works the figures out anew.
 */
#include "standin/model/TravelBillTotal.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/FeeTypeChoices.h"
#include "standin/model/BillFigures.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/ProgramRecord.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace standin::model {

namespace {

const std::string kTripFee = kTripFeeType.toStdString();
const std::string kSubsidyFee = kSubsidyFeeType.toStdString();

QJsonObject JsonObject(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

}  // namespace

double SubsidyPerDay(const ModelData& data, int uid)
{
    const User* user = data.users.find(uid);
    const QJsonValue perDay = user ? JsonObject(user->quota).value("差旅补贴/天") : QJsonValue();
    // Going through a variant's string reads a quota given as text or as a number alike: "80" and
    // 80 both give 80. A quota object without the key gives the default of 50.
    return perDay.isUndefined() ? kDefaultSubsidyPerDay : perDay.toVariant().toString().toDouble();
}

int TravelDays(const std::vector<const Invoice*>& invoices)
{
    QDate first, last;
    for (const Invoice* invoice : invoices) {
        if (invoice->costType != kTripFee) continue;
        for (const TravelAllopatry& trip : TripsOf(*invoice)) {
            const QDate leave = QDate::fromString(trip.leaveDate, Qt::ISODate);
            const QDate arrive = QDate::fromString(trip.arriveDate, Qt::ISODate);
            // Each end is judged by itself, so a trip with an unreadable arrival can still set the
            // first day, and the other way round.
            if (leave.isValid() && (!first.isValid() || leave < first)) first = leave;
            if (arrive.isValid() && (!last.isValid() || arrive > last)) last = arrive;
        }
    }
    if (!first.isValid() || !last.isValid() || last < first) return 0;
    // daysTo leaves out the starting day, hence the 1: leaving on the 1st and arriving on the 3rd
    // gives 2 + 1 = 3 days.
    return int(first.daysTo(last)) + 1;
}

std::vector<TravelFeeRow> TravelFeeRows(const ModelData& data, const Bill& bill)
{
    std::vector<const Invoice*> invoices;
    for (const Invoice* invoice : data.invoices.all()) {
        if (invoice->bid == bill.bid && CountsInBill(invoice->invoiceType)) invoices.push_back(invoice);
    }
    if (invoices.empty()) return {};
    // Each row in whole cents as the form keeps its figures, so the rows add up to the total.
    const auto cents = [](double value) { return std::round(value * 100) / 100; };
    // Made before the loop, so both rows appear even when no invoice falls under them.
    TravelFeeRow trips{kTripFee, 0, 0};
    TravelFeeRow subsidy{kSubsidyFee, 0, 0};
    std::vector<TravelFeeRow> fees;
    double subsidyInvoices = 0;
    for (const Invoice* invoice : invoices) {
        // The fee type the program files the invoice under when none was chosen for it.
        const std::string feeType = FeeTypeOf(data, *invoice);
        if (feeType == kTripFee) {
            for (const TravelAllopatry& trip : TripsOf(*invoice)) {
                // A trip invoice counts by its legs: tickets and amounts come from each leg, not
                // from the invoice's reimbursed amount.
                trips.count += trip.invCount;
                trips.amount += trip.amount.toDouble();
            }
        } else if (feeType == kSubsidyFee) {
            ++subsidy.count;
            // Summed apart from the row's amount, as the invoices only serve as a ceiling further
            // down.
            subsidyInvoices += ReimbursedAmount(*invoice);
        } else {
            auto row = std::find_if(fees.begin(), fees.end(),
                                    [&](const TravelFeeRow& fee) { return fee.feeType == feeType; });
            // insert may move the vector's storage, so row is taken from its result. Appending
            // keeps the order in which types first appear.
            if (row == fees.end()) row = fees.insert(fees.end(), TravelFeeRow{feeType, 0, 0});
            ++row->count;
            row->amount += ReimbursedAmount(*invoice);
        }
    }
    const QJsonValue stored = JsonObject(bill.billInfo).value("subsidy");
    // A stored subsidy object wins even when its amount is 0. Without one, 3 days at 50 a day give
    // 150.
    subsidy.amount = stored.isObject() ? stored.toObject().value("amount").toDouble()
                                       : TravelDays(invoices) * SubsidyPerDay(data, bill.uid);
    const Company* company = data.companies.find(bill.orgId);
    const SettingsSet* settings = company ? data.settingsSets.find(company->setId) : nullptr;
    if (settings) {
        const auto ticket = settings->switches.find("subsidyTicket");
        // With the switch at 1, a subsidy of 150 backed by invoices of 120 is paid as 120, and as
        // 0 without subsidy invoices. A missing company, set or switch means no ceiling.
        if (ticket != settings->switches.end() && ticket->second == 1)
            subsidy.amount = std::min(subsidy.amount, subsidyInvoices);
    }

    std::vector<TravelFeeRow> rows{trips};
    rows.insert(rows.end(), fees.begin(), fees.end());
    rows.push_back(subsidy);
    // Rounded per row before any summing: two rows of 10.004 become 10.00 each and total 20.00,
    // where rounding their sum would show 20.01.
    for (TravelFeeRow& row : rows) row.amount = cents(row.amount);
    return rows;
}

double TravelBillTotal(const ModelData& data, const Bill& bill)
{
    double total = 0;
    for (const TravelFeeRow& row : TravelFeeRows(data, bill)) total += row.amount;
    return total;
}

}  // namespace standin::model
