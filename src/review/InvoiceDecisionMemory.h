#pragma once
// The decisions a reviewer made on single invoices of bills that still wait for review. They go
// to the service only with the bill's decision; until then every read of the bill (selecting it
// again, sorting its list, coming back to the page) answers with its invoices waiting, so the
// page writes the decisions kept here into the records it reads.

#include "foundation/InvoiceInfo.h"

#include <map>
#include <vector>

class InvoiceDecisionMemory
{
public:
    // The reviews the bill's invoices were decided in; the bill's decision names them.
    struct ReviewsDone
    {
        bool invoiceReview = false;  // one by one in the review dialog
        bool scanReview = false;     // against scanned paper
    };

    // Keeps the record's decision (its state, the state's text and the reason) for its bill.
    void Remember(int bid, const InvoiceInfo& record, bool byScan);
    // Writes the decisions kept for the bill into the records the service answered with (the
    // shown ones and the whole bill's), where the service still has them waiting; a bill that no
    // longer waits for review (decided or taken back meanwhile) loses what was kept for it.
    // Returns the reviews its decisions were made in.
    ReviewsDone Restore(int bid, int billState, std::vector<InvoiceInfo>& shown, std::vector<InvoiceInfo>& all);
    // The bill's decision was sent: its invoices' decisions are the service's now.
    void Forget(int bid);

private:
    struct Decision
    {
        int state = 0;
        QString stateText;
        QString reason;
    };
    struct BillDecisions
    {
        std::map<int, Decision> invoices;  // by invId
        ReviewsDone reviews;
    };
    std::map<int, BillDecisions> m_bills;  // by bid
};
