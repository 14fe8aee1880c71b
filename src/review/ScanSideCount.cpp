/*
 * Walks the layout of one pane by group, stack and card, and adds each counted card's amount to
 * the matched or unmatched figures. On the bill side the card's own flag picks the figure; on the
 * paper side the group is looked at first and the flag second. The text methods only format the
 * finished counters.
 */
#include "review/ScanSideCount.h"

namespace {

// A figure as the labels show it; QString::asprintf formats in the C locale.
QString Figure(const char* format, int count, double sum)
{
    return QString::asprintf(format, count, sum);
}

}  // namespace

QString ScanSideCount::TotalText() const { return Figure("共%d张,%.2f元", Total(), TotalSum()); }
QString ScanSideCount::MatchedText() const { return Figure("%d张,%.2f元", matched, matchedSum); }
QString ScanSideCount::UnmatchedText() const { return Figure("%d张,%.2f元", unmatched, unmatchedSum); }

ScanSideCount CountScanSide(bool billSide, const std::vector<ScanCardGroup>& layout)
{
    ScanSideCount count;
    for (const ScanCardGroup& group : layout) {
        const bool strayPages = group.IsUnmatched();
        if (billSide && strayPages)
            continue;  // the bill pane only reserves their rows
        for (const ScanCardMergeNode& stack : group.vecMerge) {
            for (const ScanCardInfo& card : stack.vecCards) {
                const double amount = card.strAmount.toDouble();  // C locale; not a number reads 0
                if (billSide) {
                    (card.bMatched ? count.matchedIds : count.unmatchedIds).push_back(card.nId);
                    (card.bMatched ? count.matched : count.unmatched) += 1;
                    (card.bMatched ? count.matchedSum : count.unmatchedSum) += amount;
                } else if (strayPages) {
                    // Tested before the flag, so a page in an unmatched group counts here whatever
                    // its bMatched says.
                    ++count.unmatched;
                    count.unmatchedSum += amount;
                } else if (card.bMatched) {
                    // An unflagged card in this branch adds nothing: two flagged cards of 10.50
                    // and one unflagged give "2张,21.00元".
                    ++count.matched;
                    count.matchedSum += amount;
                }
            }
        }
    }
    return count;
}
