// Arbitrary texts from a bar-code gun. A text of at least seven comma-separated fields gives a
// row made of its fields 2 to 6; anything shorter gives none. Nothing else may happen.
#include "invoicecapture/BarCodeText.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<InvoiceRowInfo> row = InvoiceRowFromQrText(text);
    QStringList fields = text.split(u',');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();  // an empty text after the last comma is no field
    if (row.has_value() != (fields.size() >= 7))
        abort();
    if (!row)
        return 0;
    if (row->invoiceCode != fields[2] || row->invoiceNumber != fields[3] || row->totalAmount != fields[4])
        abort();
    if (row->checkCode != fields[6].right(6) || row->checkCode.size() > 6)
        abort();
    if (!row->billingDate.startsWith(fields[5].left(4)) || row->billingDate.count(u'-') < 2)
        abort();
    return 0;
}
