#pragma once
// An invoice field as a test writes it: its key, its display name and its value.

#include "foundation/InvoiceInfo.h"

#include <QString>

namespace testsupport {

inline InvFieldInfo Field(const char* key, const char* name, const char* value)
{
    InvFieldInfo field;
    field.CloudName = QString::fromUtf8(key);
    field.FieldName = QString::fromUtf8(name);
    field.strValue = QString::fromUtf8(value);
    return field;
}

}  // namespace testsupport
