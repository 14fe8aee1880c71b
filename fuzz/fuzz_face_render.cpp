// Arbitrary invoice records drawn through every face layout into small images.
// Input: one byte choosing the type code, two bytes for the size, then lines of "key byte + value".
#include "invoiceface/InvoiceFaceRenderer.h"
#include "uikit/FontSetup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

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

// Fontconfig keeps the patterns of every font fallback it resolves for the life of the process;
// Qt's font database never hands them back, so they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends: tearing Qt down from exit handlers races the static renderer.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    uikit::InstallFontSubstitutions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = kCodes[data[0] % std::size(kCodes)];
    const QSize imageSize(1 + data[1] % 200, 1 + data[2] % 200);

    const QByteArray rest(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    for (const QByteArray& line : rest.split('\n')) {
        if (line.isEmpty())
            continue;
        InvFieldInfo field;
        field.CloudName = QString::fromLatin1(kKeys[static_cast<uint8_t>(line[0]) % std::size(kKeys)]);
        field.FieldName = field.CloudName;
        field.strValue = QString::fromUtf8(line.mid(1));
        invoice.val.push_back(field);
    }

    static InvoiceFaceRenderer renderer = [] {
        InvoiceFaceRenderer r;
        r.SetWatermarkPath(QCoreApplication::applicationDirPath() + "/../bin/Images/MainFrame/WaterMark.png");
        return r;
    }();
    renderer.SetHostRect(QRect(QPoint(0, 0), imageSize));
    renderer.SetInvoiceInfo(invoice);
    const QImage image = renderer.RenderImage(imageSize);
    if (image.size() != imageSize)
        std::abort();
    return 0;
}
