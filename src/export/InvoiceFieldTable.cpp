/*
 * Gives each field name a fixed slot through a hash table, then points the slots at the matching
 * fields of one invoice. Add hands out the slots; Read refills them with pointers into the
 * caller's vector, valid only while that vector lives unchanged.
 */
#include "export/InvoiceFieldTable.h"

#include <algorithm>

std::size_t InvoiceFieldTable::Hash(QStringView key)
{
    // FNV-1a over the UTF-16 units: keys are short words.
    std::size_t hash = 14695981039346656037ull;
    for (const QChar c : key) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return hash;
}

int InvoiceFieldTable::Find(QStringView key) const
{
    if (m_buckets.empty())
        return -1;
    const std::size_t mask = m_buckets.size() - 1;
    // Probes linearly and wraps at the end; the free buckets Rehash leaves are what ends a search
    // for an unknown key.
    for (std::size_t at = Hash(key) & mask;; at = (at + 1) & mask) {
        const int entry = m_buckets[at];
        if (entry == 0)
            return -1;
        if (m_keys[std::size_t(entry - 1)] == key)
            return entry - 1;
    }
}

void InvoiceFieldTable::Rehash()
{
    // At most a quarter full, so a search meets a free bucket soon.
    std::size_t size = 16;
    // Five keys need 20, so 16 doubles to 32; a power of two lets size - 1 act as the mask.
    while (size < m_keys.size() * 4)
        size *= 2;
    m_buckets.assign(size, 0);
    for (std::size_t slot = 0; slot < m_keys.size(); ++slot) {
        std::size_t at = Hash(m_keys[slot]) & (size - 1);
        while (m_buckets[at] != 0)
            at = (at + 1) & (size - 1);
        // Stored one higher, since 0 marks a free bucket.
        m_buckets[at] = int(slot + 1);
    }
}

int InvoiceFieldTable::Add(const QString& key)
{
    const int known = Find(key);
    if (known >= 0)
        return known;
    m_keys.push_back(key);
    m_found.push_back(nullptr);
    Rehash();
    return int(m_keys.size() - 1);
}

void InvoiceFieldTable::Read(const std::vector<InvFieldInfo>& fields)
{
    std::fill(m_found.begin(), m_found.end(), nullptr);
    std::size_t missing = m_found.size();
    for (const InvFieldInfo& field : fields) {
        if (missing == 0)
            break;
        const int slot = Find(field.CloudName);
        // The first field of a name wins; a later duplicate must not lower missing again.
        if (slot >= 0 && !m_found[std::size_t(slot)]) {
            m_found[std::size_t(slot)] = &field;
            --missing;
        }
    }
}
