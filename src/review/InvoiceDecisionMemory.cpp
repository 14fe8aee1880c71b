#include "review/InvoiceDecisionMemory.h"

namespace {

constexpr int kWaitingState = 2;

}  // namespace

void InvoiceDecisionMemory::Remember(int bid, const InvoiceInfo& record, bool byScan)
{
    BillDecisions& bill = m_bills[bid];
    bill.invoices[record.invId] = Decision{record.reimbursementStateCode, record.reimbursementStateText, record.rejectInfo};
    (byScan ? bill.roads.scanReview : bill.roads.invoiceReview) = true;
}

InvoiceDecisionMemory::Roads InvoiceDecisionMemory::Restore(int bid, int billState, std::vector<InvoiceInfo>& records)
{
    const auto kept = m_bills.find(bid);
    if (kept == m_bills.end())
        return {};
    if (billState != kWaitingState) {
        m_bills.erase(kept);
        return {};
    }
    for (InvoiceInfo& record : records) {
        const auto decision = kept->second.invoices.find(record.invId);
        if (decision == kept->second.invoices.end() || record.reimbursementStateCode != kWaitingState)
            continue;
        record.reimbursementStateCode = decision->second.state;
        record.reimbursementStateText = decision->second.stateText;
        record.rejectInfo = decision->second.reason;
    }
    return kept->second.roads;
}

void InvoiceDecisionMemory::Forget(int bid)
{
    m_bills.erase(bid);
}
