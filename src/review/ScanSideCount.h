#pragma once
// The counters of one side of the scan-and-compare dialog. The bill side counts every invoice
// card, matched or not, and lists their ids; the paper side counts the pages only: the matched
// rows and the pages of "未匹配发票", never the empty slots. Amounts are summed as doubles.

#include "foundation/ScanCardInfo.h"

#include <QString>
#include <vector>

struct ScanSideCount
{
    int matched = 0;
    int unmatched = 0;
    double matchedSum = 0;
    double unmatchedSum = 0;
    std::vector<int> matchedIds;    // bill side only
    std::vector<int> unmatchedIds;  // bill side only

    int Total() const { return matched + unmatched; }
    double TotalSum() const { return matchedSum + unmatchedSum; }
    // "共%d张,%.2f元", "%d张,%.2f元" (C locale).
    QString TotalText() const;
    QString MatchedText() const;
    QString UnmatchedText() const;
};

ScanSideCount CountScanSide(bool billSide, const std::vector<ScanCardGroup>& layout);
