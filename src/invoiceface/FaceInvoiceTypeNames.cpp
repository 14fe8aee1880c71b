/*
 * Scans the whole dictionary without stopping at a match, so a later duplicate code wins.
 */
#include "invoiceface/FaceInvoiceTypeNames.h"

#include "foundation/CGlobalConfig.h"

QString LastDictionaryTypeName(int code)
{
    QString name;
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        if (type.InvoiceTypeIndex == code)
            name = type.InvoiceTypeName;
    return name;
}
