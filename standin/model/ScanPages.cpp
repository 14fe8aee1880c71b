/*
 * Keeps the scanned pages by id and a queue of scripted recognition results. A page takes over an
 * invoice's data through PairWith, and nextResult hands out the scripted results in order, then
 * NextInvoice.
 */
#include "standin/model/ScanPages.h"

#include "standin/model/Invoices.h"

#include <algorithm>

namespace standin::model {

// Copies the values, so later edits to the invoice do not reach the page until it is paired again.
void ScanPage::PairWith(const Invoice& invoice)
{
    reimbId = invoice.invId;
    invoiceType = invoice.invoiceType;
    invoiceCode = invoice.invoiceCode;
    invoiceNumber = invoice.invoiceNumber;
    totalAmount = invoice.totalAmount;
    amountTax = invoice.amountTax;
    billingDate = invoice.billingDate;
    salesName = invoice.salesName;
}

int ScanTable::add(ScanPage page)
{
    if (page.scanId == 0) page.scanId = m_nextId;
    // Keeps new ids above any id brought along: adding page 7005 makes the next one 7006.
    m_nextId = std::max(m_nextId, page.scanId + 1);
    const int id = page.scanId;
    m_pages[id] = std::move(page);
    return id;
}

ScanPage* ScanTable::find(int scanId)
{
    auto it = m_pages.find(scanId);
    return it == m_pages.end() ? nullptr : &it->second;
}

bool ScanTable::remove(int scanId)
{
    return m_pages.erase(scanId) > 0;
}

std::vector<const ScanPage*> ScanTable::all() const
{
    std::vector<const ScanPage*> list;
    for (const auto& [id, page] : m_pages) list.push_back(&page);
    return list;
}

void ScanTable::scriptResults(const std::vector<ScanResult>& results)
{
    m_scripted.insert(m_scripted.end(), results.begin(), results.end());
}

ScanResult ScanTable::nextResult()
{
    if (m_scripted.empty()) return ScanResult::NextInvoice;
    const ScanResult result = m_scripted.front();
    m_scripted.pop_front();
    return result;
}

}  // namespace standin::model
