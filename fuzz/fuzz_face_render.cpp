// Arbitrary invoice records drawn through every face layout into small images.
// Input: one byte choosing the type code, two bytes for the size, then lines of "key byte + value".
#include "FaceFuzzSupport.h"

#include "invoiceface/InvoiceFaceRenderer.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {

// The first input byte modulo the 16 entries picks the code, so byte 18 gives index 2, code 2.
// Reordering or adding entries changes which type a saved input draws.
const int kCodes[] = {0, 1, 2, 3, 4, 10, 11, 14, 15, 20, 23, 25, 27, 101, 99, -1};

const char* const kKeys[] = {
    "invoiceCode", "invoiceNumber", "billingDate", "machineCode", "purchaserName", "purchaserTaxNo",
    "purchaserPhone", "purchaserAddress", "salesName", "salesTaxNo", "salesPhone", "salesAddress",
    "amountTaxCN", "amountTax", "totalAmount", "totalTax", "remarks", "checkCode", "taxRate",
    "vehicleType", "brandModel", "vehicleNo", "carNumber", "registrationNumber", "vehiclePlaceName",
    "engineNo", "idCardNo", "originPlace", "certificateNo", "importCertificateNo", "inspectionListNo",
    "salesBankNo", "salesBank", "taxAuthorityName", "taxAuthorityNo", "paymentVoucherNo", "tonnage",
    "passengersLimited", "auctionAddress", "auctionName", "auctionPhone", "auctionTaxNo", "auctionbank",
    "usedCarName", "usedCarAddress", "usedCarPhone", "usedCarTaxNo", "usedCarbank", "timeGeton",
    "timeGetoff", "mileage", "licensePlate", "administrativeDivisionName", "invoiceType", "flights",
    "invoiceLists", "name", "userCardNo", "province", "trainNumber", "seat", "station", "number", "from", "to",
    "billingTime", "printNumber", "internationalFlag", "eticketNumber", "caacDevelopmentFund", "fuelSurcharge",
    "tax", "insurance", "agentcode", "issueBy", "receivingClerk", "purchaserAddressPhone", "purchaserBank",
    "salesAddressPhone", "salesBankAndNo"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three header bytes are read below; an input of exactly three is still drawn, with no field
    // bytes after them.
    if (size < 3)
        return 0;
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = kCodes[data[0] % std::size(kCodes)];
    // Each side stays within 1 to 200, so the image is never empty: byte 199 gives 200, and byte
    // 200 wraps to 1.
    const QSize imageSize(1 + data[1] % 200, 1 + data[2] % 200);

    const QByteArray rest(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    facefuzz::AppendKeyedFields(rest, kKeys, invoice);

    // Built on the first run that gets here and then reused, so the watermark path is set once.
    // Whatever state the renderer keeps carries over between inputs, which is why the rectangle
    // and the invoice are set again before every drawing.
    static InvoiceFaceRenderer renderer = [] {
        InvoiceFaceRenderer r;
        r.SetWatermarkPath(QCoreApplication::applicationDirPath() + "/../bin/Images/MainFrame/WaterMark.png");
        return r;
    }();
    renderer.SetHostRect(QRect(QPoint(0, 0), imageSize));
    renderer.SetInvoiceInfo(invoice);
    const QImage image = renderer.RenderImage(imageSize);
    // A null image fails here too, since its size is 0 by 0 and the requested sides are at least
    // 1.
    if (image.size() != imageSize)
        std::abort();
    return 0;
}
