#pragma once
// The sort rules of the bill invoice lists: field name → order (non-zero ascending). The list
// page changes them when the user clicks a column header, while loaders and print workers
// hand them to CWebServiceClient::GetReim on their own threads; so the map is only ever handed
// out as a copy taken under the lock.

#include "foundation/InvoiceOrdering.h"

#include <QString>
#include <map>
#include <mutex>

class InvoiceSortRules {
public:
    using Rules = std::map<QString, int>;

    void Set(const QString& field, int order);
    void Clear();
    // A click on the column of a field: one field sorts at a time, first descending (0), and each
    // further click on the same field reverses its order. A column of no field (empty) keeps the
    // rules as they are.
    void SortByColumn(const QString& field);
    // A copy of the rules (the header's sort arrow).
    Rules Snapshot() const;
    // What a job that reads a bill hands GetReim: a copy of the rules and of the settings set's
    // fee-type rules. GUI thread, where the settings set is written; taken when the job starts.
    InvoiceOrdering ForJob() const;

private:
    mutable std::mutex m_mutex;
    Rules m_rules;
};

// The rules of the bill invoice lists of "我的报销单" and of the review page, kept apart so a sort
// chosen on one page leaves the other's order alone.
extern InvoiceSortRules theInvoiceSortRules;
extern InvoiceSortRules theReviewSortRules;
