#include "standin/model/Invoices.h"

#include <algorithm>

namespace standin::model {

int InvoiceTable::add(Invoice invoice)
{
    if (invoice.invId == 0) invoice.invId = m_nextId;
    m_nextId = std::max(m_nextId, invoice.invId + 1);
    const int id = invoice.invId;
    m_invoices[id] = std::move(invoice);
    return id;
}

Invoice* InvoiceTable::find(int invId)
{
    auto it = m_invoices.find(invId);
    return it == m_invoices.end() ? nullptr : &it->second;
}

const Invoice* InvoiceTable::find(int invId) const
{
    auto it = m_invoices.find(invId);
    return it == m_invoices.end() ? nullptr : &it->second;
}

bool InvoiceTable::remove(int invId)
{
    return m_invoices.erase(invId) > 0;
}

std::vector<const Invoice*> InvoiceTable::all() const
{
    std::vector<const Invoice*> list;
    list.reserve(m_invoices.size());
    for (const auto& [id, invoice] : m_invoices) list.push_back(&invoice);
    return list;
}

std::vector<Invoice*> InvoiceTable::all()
{
    std::vector<Invoice*> list;
    list.reserve(m_invoices.size());
    for (auto& [id, invoice] : m_invoices) list.push_back(&invoice);
    return list;
}

}  // namespace standin::model
