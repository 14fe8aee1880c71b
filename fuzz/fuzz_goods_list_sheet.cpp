// The goods-list sheet laid out over arbitrary goods-line text and records, at arbitrary widths.
// Input: two bytes for the client size, then goods-line text, a 0 byte, then header lines of
// "key byte + value".
#include "invoiceface/GoodsListSheet.h"
#include "uikit/FontSetup.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
const char* const kKeys[] = {"purchaserName", "salesName",   "invoiceCode", "invoiceNumber",
                             "amountTax",     "totalTax",    "remarks",     "billingDate"};
}

// Fontconfig keeps the patterns of every font fallback it resolves for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends, like the program's own application object.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    uikit::InstallFontSubstitutions();
    return 0;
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
        for (const QByteArray& line : rest.mid(split + 1).split('\n')) {
            if (line.isEmpty())
                continue;
            InvFieldInfo field;
            field.CloudName = QString::fromLatin1(kKeys[static_cast<uint8_t>(line[0]) % std::size(kKeys)]);
            field.strValue = QString::fromUtf8(line.mid(1));
            invoice.val.push_back(field);
        }

    const GoodsListSheet sheet(ParseGoodsRows(QString::fromUtf8(goods), QStringLiteral(" ")), invoice, client);
    if (sheet.ContentHeight() < 0 || sheet.PageHeight() != client.height())
        std::abort();
    QImage view(QSize(client.width(), std::min(client.height(), 64)), QImage::Format_RGB32);
    QPainter painter(&view);
    sheet.Paint(painter, sheet.ContentHeight() / 2, view.rect());
    return 0;
}
