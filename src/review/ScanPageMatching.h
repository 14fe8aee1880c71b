#pragma once
// Pairing the scanned pages of a bill with the bill's invoice cards. Both layouts (bill pane and
// paper pane) hold the same groups and stacks in the same order, so row n of one lies beside row
// n of the other. A paired page marks the card of both layouts as matched and lends the paper
// card its id; pages that pair with nothing form the group "未匹配发票", one stack each, the last
// group of both layouts.

#include "foundation/ScanCardInfo.h"
#include "foundation/ScanCheckInfo.h"

#include <vector>

enum class ScanMatchVariant {
    Opening,   // when the dialog opens: a page paired by the service also takes a card its fields fit
    Refresh,   // at each refresh: a page paired by the service takes only that invoice
};

// The card a page gets in "未匹配发票".
ScanCardInfo PaperCardFromScan(const ScanCheckInfo& scan);

// Whether the page's fields fit the card by the rule of the page's invoice type; amounts compare
// as numbers (128.5 equals 128.50, a text that is no number reads 0). Types without a rule never fit.
bool ScanFitsCard(const ScanCheckInfo& scan, const ScanCardInfo& card);

struct ScanMatchResult
{
    ScanCardGroup unmatched;          // "未匹配发票" with one stack per page that paired with nothing
    int unmatchedGroupIndex = -1;     // where the old "未匹配发票" stood (refresh), -1 when none
};

// Pairs the pages, in the service's order, with the first free card in layout order that they
// qualify for; marks the paper and bill layouts. The refresh variant leaves the old group
// "未匹配发票" alone and reports its index.
ScanMatchResult MatchScans(const std::vector<ScanCheckInfo>& scans, std::vector<ScanCardGroup>& paper,
                           std::vector<ScanCardGroup>& bill, ScanMatchVariant variant);

// At opening: `bill` holds the bill's cards, no page is matched yet. The paper layout becomes
// the bill layout with the pages paired in, and "未匹配发票" closes both.
void OpenScanLayouts(const std::vector<ScanCheckInfo>& scans, std::vector<ScanCardGroup>& paper,
                     std::vector<ScanCardGroup>& bill);

// At a refresh: every pairing is undone, the pages are paired again and the new "未匹配发票"
// replaces the old one where it stood (added at the end when the layouts had none).
void RefreshScanLayouts(const std::vector<ScanCheckInfo>& scans, std::vector<ScanCardGroup>& paper,
                        std::vector<ScanCardGroup>& bill);
