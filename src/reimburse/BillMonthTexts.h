#pragma once
// The texts of the bill navigator's month tree and the order in which a month's bills are shown.
// The service joins the months of a company with "#" ("2021-6#2021-7") and names a month by its
// year and month joined with "-".

#include "foundation/ReimbBillInfo.h"

#include <QString>
#include <vector>

// The month texts in the order the service sent them; none for an empty text. Empty pieces
// (as between "##") are kept.
std::vector<QString> SplitBillMonths(const QString& timeLinked);

// Splits a month text at its first "-" into year (left) and month (right), both as they stand.
// False, with both left untouched, when the text holds no "-".
bool SplitBillMonth(const QString& monthText, QString& year, QString& month);

// Reverses, in place, every maximal run of consecutive bills with the same state; the runs keep
// their places (states 1,1,1,2,3,3 of bills a..f give c,b,a,d,f,e).
void ReverseStateRuns(std::vector<ReimbBillInfo>& bills);

// Puts the bills listed before (shownBids, in the order they were listed) back in that order,
// in the places these bills take now; a bill not listed before keeps its place. So a month read
// again keeps its bills where they were when only their states changed.
void KeepShownOrder(std::vector<ReimbBillInfo>& bills, const std::vector<int>& shownBids);
