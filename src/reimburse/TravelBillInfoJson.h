#pragma once
// The billInfo text a travel bill carries when it is submitted: its trips, subsidy and fee groups
// and their totals, one compact line with the members in the service's order. Counts are
// integers, the subsidy figures reals with six decimals, the amounts bare numbers.

#include "foundation/ReimbBillInfo.h"
#include "webservice/OrderedJsonWriter.h"

#include <QString>

QString BuildTravelBillInfoJson(const BillInfo& info);

// The trips as the service stores them: one object per trip in their order, members invId,
// leaveDate, from, arriveDate, to, vehicle, invCount and amount (a bare number).
OrderedJsonArray TravelLegsJson(const std::vector<TravelAllopatry>& legs);
// The trips of a transport invoice whose amount changes: the first trip takes the new amount.
QString TravelLegsWithAmount(std::vector<TravelAllopatry> legs, const QString& firstAmount);

// An amount text as a bare JSON number: unchanged when it is one; otherwise the number it starts
// with, to two decimals ("" and numbers out of a double's range give 0.00).
std::string BareAmount(const QString& amount);
