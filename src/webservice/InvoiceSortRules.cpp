#include "webservice/InvoiceSortRules.h"

InvoiceSortRules theInvoiceSortRules;
InvoiceSortRules theReviewSortRules;

void InvoiceSortRules::Set(const QString& field, int order)
{
    const std::lock_guard lock(m_mutex);
    m_rules[field] = order;
}

void InvoiceSortRules::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_rules.clear();
}

InvoiceSortRules::Rules InvoiceSortRules::Snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return m_rules;
}
