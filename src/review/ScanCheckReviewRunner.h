#pragma once
// The scan review as the invoice list under review runs it: the scan-and-compare dialog over the
// bill, modal, and its decision read back.

#include "review/ScanReviewRunner.h"

class CParvaneSysAgentDoc;

class ScanCheckReviewRunner : public ScanReviewRunner
{
public:
    // The document serves the dialog's scan runs and outlives the runner.
    explicit ScanCheckReviewRunner(CParvaneSysAgentDoc& document) : m_document(document) {}

    ScanReviewOutcome RunScanReview(const ReimbBillInfo& bill, QWidget* parent) override;

private:
    CParvaneSysAgentDoc& m_document;
};
