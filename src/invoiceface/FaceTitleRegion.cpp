/*
 * A region found from the invoice code wins over the record's field, and the short name is derived
 * from that same choice.
 */
#include "invoiceface/FaceTitleRegion.h"

#include "foundation/InvoiceCodeRegion.h"

QString FaceTitleRegion(const QString& invoiceCode, const QString& regionField)
{
    const QString region = RegionOfInvoiceCode(invoiceCode);
    return region.isEmpty() ? regionField : region;
}

QString FaceRegionShortName(const QString& invoiceCode, const QString& regionField)
{
    return ShortNameOfRegion(FaceTitleRegion(invoiceCode, regionField));
}
