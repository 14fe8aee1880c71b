#pragma once
// Entries of the invoice field dictionaries. The same records carry the field
// values of one invoice (strValue) and the columns of an export template
// (strOtherName); in a dictionary both stay empty.

#include <QString>
#include <vector>

// One sub-field of a list-valued field (for example one column of a goods line).
struct InvFieldDetail
{
    QString strValue;
    QString FieldName;   // Chinese caption
    QString CloudName;   // the service's key
    int bEditShow = 0;   // 1: shown in views and editors
    int nImperSort = 0;  // position; the service does not send it
    QString parentField; // CloudName of the owning field
};

// One field of an invoice type.
struct InvFieldInfo
{
    QString strValue;
    QString FieldName;
    QString strOtherName;
    QString CloudName;
    int bEditShow = 0;
    int nImperSort = 0;  // 0: no position, sorted after the positioned fields
    std::vector<InvFieldDetail> vecDetail;
};

// One invoice type (or attachment type) of a dictionary with its fields.
struct InvTypeInfo
{
    QString InvoiceTypeName;
    int InvoiceTypeIndex = 0;
    std::vector<InvFieldInfo> vecField;
};
