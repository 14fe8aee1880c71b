/*
 * Keeps decisions in a map by bid and, within each bill, by invId. Remember fills it, Restore
 * copies the kept values over freshly read records, and an entry goes when Forget is called or
 * Restore meets a bill that no longer waits.
 */
#include "review/InvoiceDecisionMemory.h"
#include "foundation/BillStates.h"

void InvoiceDecisionMemory::Remember(int bid, const InvoiceInfo& record, bool byScan)
{
    BillDecisions& bill = m_bills[bid];
    // A later decision on the same invoice replaces the earlier one, while the review flags only
    // add up until the bill's entry is erased.
    bill.invoices[record.invId] = Decision{record.reimbursementStateCode, record.reimbursementStateText, record.rejectInfo};
    (byScan ? bill.reviews.scanReview : bill.reviews.invoiceReview) = true;
}

InvoiceDecisionMemory::ReviewsDone InvoiceDecisionMemory::Restore(int bid, int billState, std::vector<InvoiceInfo>& shown,
                                                                  std::vector<InvoiceInfo>& all)
{
    const auto kept = m_bills.find(bid);
    if (kept == m_bills.end())
        return {};
    if (billState != billstate::kWaitingState) {
        m_bills.erase(kept);
        return {};
    }
    for (std::vector<InvoiceInfo>* records : {&shown, &all}) {
        for (InvoiceInfo& record : *records) {
            const auto decision = kept->second.invoices.find(record.invId);
            if (decision == kept->second.invoices.end() || record.reimbursementStateCode != billstate::kWaitingState)
                continue;
            record.reimbursementStateCode = decision->second.state;
            record.reimbursementStateText = decision->second.stateText;
            record.rejectInfo = decision->second.reason;
        }
    }
    return kept->second.reviews;
}

void InvoiceDecisionMemory::Forget(int bid)
{
    m_bills.erase(bid);
}
