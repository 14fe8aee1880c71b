/*
 * Keeps the invoice records by id and holds both ends of an attachment link in step: the invoice
 * lists attachment ids in its annexid, the attachment names its one invoice in its own. Both are
 * plain text, so a change parses the list, edits the ids and joins them again. Writing the annexid
 * of one record alone would leave the other end behind. The path of the uploaded file is derived
 * here too.
 */
#include "standin/model/Invoices.h"

#include <algorithm>
#include <charconv>

namespace standin::model {

namespace {

// The ids of a list joined by ","; a piece that is no number is left out.
std::vector<int> IdsIn(const std::string& text)
{
    std::vector<int> ids;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        int id = 0;
        const auto [rest, error] = std::from_chars(text.data() + start, text.data() + end, id);
        // The whole piece must parse: "12,7a,,9" gives 12 and 9, as 7a leaves a rest and the empty
        // piece is an error.
        if (error == std::errc() && rest == text.data() + end) ids.push_back(id);
        start = end + 1;
    }
    return ids;
}

std::string Joined(const std::vector<int>& ids)
{
    std::string text;
    for (const int id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

}  // namespace

std::string OriginalFilePath(const Invoice& invoice)
{
    if (invoice.origFileName.empty() || invoice.imgPath.empty()) return {};
    // An OFD stored with its picture counts by the OFD itself.
    std::string path = invoice.imgPath;
    const size_t ofd = path.find(".ofd,");
    // Keeps the four characters of .ofd and drops the comma and the picture:
    // /invoiceimg/5/a.ofd,/invoiceimg/5/a.png ends, with input time 2024-03-05 10:20:30 and upload
    // name my.ofd, as /originalImgs/5/20240305102030_my.ofd.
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
    // An id brought along moves the counter past itself, so 20050 makes 20051 the next new id; a
    // lower one leaves the counter alone.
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
    if (!find(invId)) return false;
    const std::string id = std::to_string(invId);
    for (auto& [otherId, other] : m_invoices) {
        if (other.invoiceType == invoicekind::kAttachment) {
            if (other.annexid == id) other.annexid.clear();
        } else if (!other.annexid.empty()) {
            // Compared as numbers, not as text, so removing 2 does not touch 12.
            std::vector<int> kept = IdsIn(other.annexid);
            if (std::erase(kept, invId) > 0) other.annexid = Joined(kept);
        }
    }
    m_invoices.erase(invId);
    return true;
}

void InvoiceTable::leaveOwner(const Invoice& attachment)
{
    const std::vector<int> owner = IdsIn(attachment.annexid);
    Invoice* previous = owner.size() == 1 ? find(owner.front()) : nullptr;
    if (!previous) return;
    std::vector<int> kept = IdsIn(previous->annexid);
    if (std::erase(kept, attachment.invId) > 0) previous->annexid = Joined(kept);
}

void InvoiceTable::bindAttachments(int ownerId, const std::vector<int>& attachmentIds)
{
    Invoice* owner = find(ownerId);
    if (!owner) return;
    const std::string ownerText = std::to_string(ownerId);
    // Unbinds all that still name the owner, also those that stay; the loop below names the owner
    // in them again.
    for (const int id : IdsIn(owner->annexid)) {
        Invoice* attachment = find(id);
        if (attachment && attachment->annexid == ownerText) attachment->annexid.clear();
    }
    for (const int id : attachmentIds) {
        Invoice* attachment = find(id);
        if (!attachment || attachment->invoiceType != invoicekind::kAttachment) continue;
        // Must run before annexid is overwritten, because leaveOwner finds the previous invoice
        // through it.
        if (attachment->annexid != ownerText) leaveOwner(*attachment);
        attachment->annexid = ownerText;
    }
    owner->annexid = Joined(attachmentIds);
}

void InvoiceTable::appendAttachment(int ownerId, int attachmentId)
{
    const Invoice* owner = find(ownerId);
    if (!owner) return;
    std::vector<int> ids = IdsIn(owner->annexid);
    ids.push_back(attachmentId);
    bindAttachments(ownerId, ids);
}

std::vector<const Invoice*> InvoiceTable::all() const
{
    std::vector<const Invoice*> list;
    list.reserve(m_invoices.size());
    // Ascending by id. The pointers lead into the map's nodes, so adding or removing other records
    // leaves them valid.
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
