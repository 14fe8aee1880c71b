#include "invoiceface/FaceInvoiceTypeNames.h"

QString LastDictionaryTypeName(int code)
{
    Q_UNUSED(code);
    return {};
}
