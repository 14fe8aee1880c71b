/*
 * Bills live in a map by id, with a second map holding the set of bill ids of each company. add()
 * and remove() update both together, so ofCompany() can go straight from a company to its bills. A
 * pointer handed out stays good until that bill is removed, because map entries don't move when
 * others come or go.
 */
#include "standin/model/Bills.h"
#include "standin/model/Users.h"

#include <algorithm>

namespace standin::model {

int BillTable::add(Bill bill)
{
    if (bill.bid == 0) bill.bid = m_nextId;
    // A bill that brings its own id moves the counter too: after one stored as 3500, the next new
    // bill gets 3501.
    m_nextId = std::max(m_nextId, bill.bid + 1);
    const int id = bill.bid;
    // The replaced bill may belong to another company, whose set would otherwise go on listing
    // this id.
    if (const Bill* replaced = find(id)) m_byCompany[replaced->orgId].erase(id);
    m_byCompany[bill.orgId].insert(id);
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
    const auto it = m_bills.find(bid);
    if (it == m_bills.end()) return false;
    m_byCompany[it->second.orgId].erase(bid);
    m_bills.erase(it);
    return true;
}

std::vector<const Bill*> BillTable::all() const
{
    std::vector<const Bill*> list;
    for (const auto& [id, bill] : m_bills) list.push_back(&bill);
    return list;
}

std::vector<const Bill*> BillTable::ofCompany(int orgId) const
{
    std::vector<const Bill*> list;
    const auto ids = m_byCompany.find(orgId);
    if (ids == m_byCompany.end()) return list;
    for (const int bid : ids->second) list.push_back(find(bid));
    return list;
}

void PayReimburser(Bill& bill, const User& person)
{
    bill.payee = person.payee;
    bill.openingBank = person.openingBank;
    bill.accountNo = person.accountNo;
}

}  // namespace standin::model
