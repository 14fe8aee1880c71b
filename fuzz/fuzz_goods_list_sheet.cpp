// The goods-list sheet laid out over arbitrary goods-line text and records, at arbitrary widths.
// Input: two bytes for the client size, then goods-line text, a 0 byte, then header lines of
// "key byte + value".
#include "FaceFuzzSupport.h"

#include "invoiceface/GoodsListSheet.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {
const char* const kKeys[] = {"purchaserName", "salesName",   "invoiceCode", "invoiceNumber",
                             "amountTax",     "totalTax",    "remarks",     "billingDate"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QSize client(1 + data[0] * 4, 1 + data[1] * 3);
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray goods = split < 0 ? rest : rest.left(split);

    InvoiceInfo invoice;
    invoice.invoiceTypeCode = 1;
    if (split >= 0)
        facefuzz::AppendKeyedFields(rest.mid(split + 1), kKeys, invoice);

    const GoodsListSheet sheet(ParseGoodsRows(QString::fromUtf8(goods), QStringLiteral(" ")), invoice, client);
    if (sheet.ContentHeight() < 0 || sheet.PageHeight() != client.height())
        std::abort();
    QImage view(QSize(client.width(), std::min(client.height(), 64)), QImage::Format_RGB32);
    QPainter painter(&view);
    sheet.Paint(painter, sheet.ContentHeight() / 2, view.rect());
    return 0;
}
