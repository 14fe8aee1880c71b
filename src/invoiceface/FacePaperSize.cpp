#include "invoiceface/FacePaperSize.h"

#include "foundation/InvoiceKindCodes.h"

#include <optional>

namespace {
constexpr double kMillimetresPerInch = 25.4;

FacePaper Millimetres(double width, double height)
{
    return {width / kMillimetresPerInch, height / kMillimetresPerInch};
}

// The forms that differ from the VAT invoice's; the taxi receipt and the roll are cut from a
// roll of paper whose length is given in inches.
std::optional<FacePaper> OwnPaper(int invoiceTypeCode)
{
    using namespace invoicekind;
    switch (invoiceTypeCode) {
    case kMotorVehicleSales:
    case kUsedCarSales:
        return Millimetres(241, 177);
    case kRailwayTicket:
        return Millimetres(90, 60);
    case kAirItinerary:
        return Millimetres(238, 106);
    case kTaxiReceipt:
        return FacePaper{44 / kMillimetresPerInch, 5.0};
    case kVatRoll:
        return FacePaper{76 / kMillimetresPerInch, 7.0};
    case kQuota:
        return Millimetres(110, 76);
    default:
        return std::nullopt;
    }
}
}  // namespace

FacePaper FacePaperSize(int invoiceTypeCode)
{
    return OwnPaper(invoiceTypeCode).value_or(Millimetres(240, 140));
}

bool HasOwnPaperSize(int invoiceTypeCode)
{
    return invoicekind::IsVatForm(invoiceTypeCode) || OwnPaper(invoiceTypeCode).has_value();
}
