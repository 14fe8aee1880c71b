#pragma once
// Small invoice records for the face tests.

#include "foundation/InvoiceInfo.h"

#include <initializer_list>
#include <utility>

namespace facetest {

inline InvFieldInfo Field(const QString& key, const QString& value, const QString& name = {})
{
    InvFieldInfo field;
    field.CloudName = key;
    field.strValue = value;
    field.FieldName = name.isEmpty() ? key : name;
    return field;
}

inline InvoiceInfo Record(int typeCode, std::initializer_list<std::pair<const char*, QString>> fields)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = typeCode;
    for (const auto& [key, value] : fields)
        invoice.val.push_back(Field(QString::fromUtf8(key), value));
    return invoice;
}

// Every code with a layout of its own, and a few without.
inline const int kAllTypeCodes[] = {0, 1, 2, 3, 4, 5, 10, 11, 14, 15, 20, 23, 25, 27, 101};

}  // namespace facetest
