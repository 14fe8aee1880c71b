#pragma once
// What a travel bill comes to, worked out as its reimbursement form works it out: the trips,
// the other fees and the travel subsidy.

#include "standin/model/ServiceModel.h"

#include <vector>

namespace standin::model {

// The per-day subsidy of a reimburser without the quota "差旅补贴/天".
inline constexpr double kDefaultSubsidyPerDay = 50.0;

// The reimburser's subsidy for a day of travel: the quota "差旅补贴/天", else the default.
double SubsidyPerDay(const ModelData& data, int uid);
// The days of travel the trips of the invoices span, from the first departure to the last
// arrival, both counted; 0 without trips.
int TravelDays(const std::vector<const Invoice*>& invoices);
// The total of a travel bill: the trips (the legs of its 异地交通费 invoices), its other fees
// (its invoices but those and the 差旅补贴 ones) and the subsidy: the one stored with the bill,
// else a day's subsidy for every day of travel; paid no further than the bill's 差旅补贴
// invoices where the company's settings ask for subsidy invoices.
double TravelBillTotal(const ModelData& data, const Bill& bill);

}  // namespace standin::model
