#pragma once
// What a travel bill comes to, worked out as its reimbursement form works it out: the trips,
// the other fees and the travel subsidy.

#include "standin/model/ServiceModel.h"

#include <string>
#include <vector>

namespace standin::model {

// The per-day subsidy of a reimburser without the quota "差旅补贴/天".
inline constexpr double kDefaultSubsidyPerDay = 50.0;

// The reimburser's subsidy for a day of travel: the quota "差旅补贴/天", else the default.
double SubsidyPerDay(const ModelData& data, int uid);
// The days of travel the trips of the invoices span, from the first departure to the last
// arrival, both counted; 0 without trips.
int TravelDays(const std::vector<const Invoice*>& invoices);
// One row of a travel bill's fees: a fee type, how many invoices (or trip tickets) it holds and
// what it comes to, in whole cents.
struct TravelFeeRow {
    std::string feeType;
    int count = 0;
    double amount = 0;
};

// The fees of a travel bill as its form groups them: the trips (the legs of its 异地交通费
// invoices), its other fees by type in the order its invoices first name them (its invoices but
// those and the 差旅补贴 ones), then the subsidy (差旅补贴, counting its subsidy invoices): the one
// stored with the bill, else a day's subsidy for every day of travel; paid no further than the
// bill's 差旅补贴 invoices where the company's settings ask for subsidy invoices. The trips and
// the subsidy have a row whenever the bill has any invoice.
std::vector<TravelFeeRow> TravelFeeRows(const ModelData& data, const Bill& bill);
// The total of a travel bill: the sum of its fee rows.
double TravelBillTotal(const ModelData& data, const Bill& bill);

}  // namespace standin::model
