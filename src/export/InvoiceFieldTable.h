#pragma once
// The first field of each of a run's keys in one invoice, found in one pass over the invoice's
// fields instead of one search per column: an export reads twenty and more keys of every
// invoice. Field(slot) is what FirstField gives for the slot's key.

#include "foundation/InvFieldInfo.h"

#include <QString>
#include <QStringView>
#include <vector>

class InvoiceFieldTable {
public:
    // The key's slot; a key added before keeps its slot.
    int Add(const QString& key);
    // Finds the keys' fields among the invoice's; they must outlive the lookups that follow.
    void Read(const std::vector<InvFieldInfo>& fields);
    // The first field with the slot's key in the fields read last; null when none has it.
    const InvFieldInfo* Field(int slot) const { return m_found[std::size_t(slot)]; }

private:
    static std::size_t Hash(QStringView key);
    int Find(QStringView key) const;
    void Rehash();

    std::vector<QString> m_keys;
    std::vector<int> m_buckets;  // slot + 1 by hash, 0 where free; a power of two long
    std::vector<const InvFieldInfo*> m_found;
};
