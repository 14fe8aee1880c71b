#include "standin/model/Bills.h"

#include <algorithm>

namespace standin::model {

int BillTable::add(Bill bill)
{
    if (bill.bid == 0) bill.bid = m_nextId;
    m_nextId = std::max(m_nextId, bill.bid + 1);
    const int id = bill.bid;
    m_bills[id] = std::move(bill);
    return id;
}

Bill* BillTable::find(int bid)
{
    auto it = m_bills.find(bid);
    return it == m_bills.end() ? nullptr : &it->second;
}

const Bill* BillTable::find(int bid) const
{
    auto it = m_bills.find(bid);
    return it == m_bills.end() ? nullptr : &it->second;
}

bool BillTable::remove(int bid)
{
    return m_bills.erase(bid) > 0;
}

std::vector<const Bill*> BillTable::all() const
{
    std::vector<const Bill*> list;
    for (const auto& [id, bill] : m_bills) list.push_back(&bill);
    return list;
}

}  // namespace standin::model
