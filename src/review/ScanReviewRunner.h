#pragma once
// How the invoice list under review runs the scan review of a bill: the reviewer compares the
// invoices submitted online with the scanned paper pages and decides whether they agree. The list
// knows only this interface; the scan-and-compare dialog implements it (ScanCheckReviewRunner),
// tests put a recording double in its place.

#include "foundation/ReimbBillInfo.h"

#include <vector>

class QWidget;

// What the reviewer decided. The ids are invoice ids of the bill's cards (attachment records have
// none) as the dialog last counted them.
struct ScanReviewOutcome
{
    bool decided = false;           // false: closed without a decision (Esc, close box)
    bool consistent = false;        // "一致" (every invoice has its paper) rather than "不一致"
    std::vector<int> matchedIds;    // invoices whose paper page was found
    std::vector<int> unmatchedIds;  // invoices without a paper page
};

class ScanReviewRunner
{
public:
    virtual ~ScanReviewRunner() = default;
    // Runs the review of `bill` as a modal dialog over `parent` (may be null) and returns when
    // the reviewer decided or closed it.
    virtual ScanReviewOutcome RunScanReview(const ReimbBillInfo& bill, QWidget* parent) = 0;
};
