// The page rules of a bill's print-out fed arbitrary picture sizes, resolutions, invoice types
// and printable areas: every box lies inside the printable area. The rest of the input is the
// bill PDF's path as the service answers it: the name downloaded is the text before its first
// "#", never holding one.
#include "export/PrintBillPages.h"
#include "export/PrintComposer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <class T>
T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t n = std::min(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrintPage page;
    page.area = QSize(Take<uint16_t>(data, size), Take<uint16_t>(data, size));
    page.dpiX = 1 + Take<uint16_t>(data, size) % 2400;
    page.dpiY = 1 + Take<uint16_t>(data, size) % 2400;
    page.landscape = Take<uint8_t>(data, size) & 1;
    const int invoiceType = Take<int32_t>(data, size);
    const QSize pixels(Take<int32_t>(data, size), Take<int32_t>(data, size));
    const int xDpi = Take<int32_t>(data, size);
    const int yDpi = Take<int32_t>(data, size);

    const QRect area(QPoint(0, 0), page.area);
    for (const QRect& box : {PrintComposer::BillInvoiceBox(page, invoiceType, pixels, xDpi, yDpi),
                             PrintComposer::AttachmentBox(page, pixels, xDpi, yDpi),
                             PrintComposer::InvoiceBox(page, invoiceType)}) {
        if (box.width() < 0 || box.height() < 0) std::abort();
        if (!area.isEmpty() && !area.contains(box) && !box.isEmpty()) std::abort();
    }

    const QString answered = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = BillPdfServerName(answered);
    if (name.contains(QLatin1Char('#')) || !answered.startsWith(name)) std::abort();
    return 0;
}
