/*
 * Cuts the month texts apart and reorders a month's bills in place, with no state kept between
 * calls. Both reorderings move whole records and neither adds nor drops one.
 */
#include "reimburse/BillMonthTexts.h"

#include "foundation/CCommonTool.h"

#include <algorithm>
#include <map>

std::vector<QString> SplitBillMonths(const QString& timeLinked)
{
    return theCommonTool.SplitString(QStringLiteral("#"), timeLinked);
}

bool SplitBillMonth(const QString& monthText, QString& year, QString& month)
{
    const qsizetype dash = monthText.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    year = monthText.left(dash);
    month = monthText.mid(dash + 1);
    return true;
}

void ReverseStateRuns(std::vector<ReimbBillInfo>& bills)
{
    auto runStart = bills.begin();
    while (runStart != bills.end()) {
        const int state = runStart->reimbursementStateCode;
        const auto runEnd = std::find_if(runStart, bills.end(), [state](const ReimbBillInfo& bill) {
            return bill.reimbursementStateCode != state;
        });
        std::reverse(runStart, runEnd);
        // runEnd lies past runStart, since the first bill matches its own state, so the loop
        // advances on each pass.
        runStart = runEnd;
    }
}

void KeepShownOrder(std::vector<ReimbBillInfo>& bills, const std::vector<int>& shownBids)
{
    std::map<int, size_t> shownAt;
    // emplace keeps the first position of a bid listed twice.
    for (size_t i = 0; i < shownBids.size(); ++i)
        shownAt.emplace(shownBids[i], i);
    std::vector<size_t> places;
    std::vector<ReimbBillInfo> shown;
    for (size_t i = 0; i < bills.size(); ++i) {
        if (shownAt.count(bills[i].bid)) {
            places.push_back(i);
            shown.push_back(bills[i]);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [&shownAt](const ReimbBillInfo& left, const ReimbBillInfo& right) {
        return shownAt.at(left.bid) < shownAt.at(right.bid);
    });
    // With shownBids 3,5,7 and bills 5,9,7,3, places is 0,2,3 and shown sorts to 3,5,7, which
    // gives 3,9,5,7: bill 9 stays where it was.
    for (size_t k = 0; k < places.size(); ++k)
        bills[places[k]] = std::move(shown[k]);
}
