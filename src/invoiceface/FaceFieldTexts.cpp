/*
 * Picks the texts of the requested keys out of an invoice's fields.
 */
#include "invoiceface/FaceFieldTexts.h"

FaceFieldTexts::FaceFieldTexts(const InvoiceInfo& invoice, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        m_values.insert(QString::fromUtf8(key), QString());
    for (const InvFieldInfo& field : invoice.val) {
        // If a key occurs twice, the later field wins.
        auto it = m_values.find(field.CloudName);
        if (it != m_values.end())
            it.value() = field.strValue;
    }
}

QString FaceFieldTexts::operator[](const char* key) const
{
    // A key never requested reads as empty too.
    return m_values.value(QString::fromUtf8(key));
}
