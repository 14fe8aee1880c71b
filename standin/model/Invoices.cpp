#include "standin/model/Invoices.h"

#include <algorithm>

namespace standin::model {

std::string OriginalFilePath(const Invoice& invoice)
{
    if (invoice.origFileName.empty() || invoice.imgPath.empty()) return {};
    // An OFD stored with its picture counts by the OFD itself.
    std::string path = invoice.imgPath;
    const size_t ofd = path.find(".ofd,");
    if (ofd != std::string::npos) path.resize(ofd + 4);
    size_t at;
    while ((at = path.find("invoiceimg")) != std::string::npos) path.replace(at, 10, "originalImgs");
    path.resize(path.rfind('/') + 1);
    std::string stamp;
    for (const char c : invoice.inputTime) {
        if (c != '-' && c != ' ' && c != ':') stamp += c;
    }
    return path + stamp + "_" + invoice.origFileName;
}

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
