#pragma once
// Recording doubles of the two review dialogs the invoice list under review drives.

#include "review/InvoiceReviewDialog.h"
#include "review/ScanReviewRunner.h"

#include <vector>

namespace reimbtest {

class RecordingReviewDialog : public InvoiceReviewDialog
{
public:
    struct Shown {
        int invId = 0;
        int number = 0;
        int count = 0;
        size_t allRecords = 0;
    };
    void ShowInvoice(const InvoiceInfo& record, int number, int count, const std::vector<InvoiceInfo>& all) override
    {
        shown.push_back({record.invId, number, count, all.size()});
    }
    void BeginBrowseReview() override { ++browseStarts; }
    void ShowOnTop() override { visible = true; }
    void HideDialog() override { visible = false; }
    void SetTopmost(bool on) override { topmost = on; }

    std::vector<Shown> shown;
    int browseStarts = 0;
    bool visible = false;
    bool topmost = false;
};

// Answers every scan review with the outcome the test wrote and keeps the bill it was given.
class ScriptedScanReview : public ScanReviewRunner
{
public:
    explicit ScriptedScanReview(ScanReviewOutcome outcome) : m_outcome(std::move(outcome)) {}
    ScanReviewOutcome RunScanReview(const ReimbBillInfo& bill, QWidget*) override
    {
        reviewed.push_back(bill.bid);
        return m_outcome;
    }
    std::vector<int> reviewed;

private:
    ScanReviewOutcome m_outcome;
};

}  // namespace reimbtest
