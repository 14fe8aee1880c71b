/*
 * Keeps the sort rules behind a mutex that each access to the map takes for itself.
 */
#include "webservice/InvoiceSortRules.h"

#include "foundation/CGlobalConfig.h"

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

void InvoiceSortRules::SortByColumn(const QString& field)
{
    // The check-box and clip columns stand for no field: a click there leaves the order alone.
    if (field.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    const auto held = m_rules.find(field);
    // Repeated clicks on one field give 0, 1, 0. The held order must be read before the clear,
    // which leaves the iterator invalid.
    const int order = held != m_rules.end() && held->second == 0 ? 1 : 0;
    m_rules.clear();
    m_rules[field] = order;
}

InvoiceSortRules::Rules InvoiceSortRules::Snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return m_rules;
}

InvoiceOrdering InvoiceSortRules::ForJob() const
{
    // Snapshot takes the lock itself and std::mutex is not recursive, so none may be held here.
    return {Snapshot(), theConfig.m_vecFeeType};
}
