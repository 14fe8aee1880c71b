#include "invoiceface/FacePaperSize.h"

#include "invoiceface/InvoiceFaceRenderer.h"

namespace {
constexpr double kMillimetresPerInch = 25.4;

FacePaper Millimetres(double width, double height)
{
    return {width / kMillimetresPerInch, height / kMillimetresPerInch};
}
}  // namespace

FacePaper FacePaperSize(int invoiceTypeCode)
{
    switch (invoiceTypeCode) {
    case 3:
    case 15:
        return Millimetres(241, 177);
    case 20:
        return Millimetres(90, 60);
    case 27:
        return Millimetres(238, 106);
    case 25:
        return {44 / kMillimetresPerInch, 5.0};
    case 11:
        return {76 / kMillimetresPerInch, 7.0};
    case 23:
        return Millimetres(110, 76);
    default:
        return Millimetres(240, 140);
    }
}

bool HasOwnPaperSize(int invoiceTypeCode)
{
    if (InvoiceFaceRenderer::IsVatKind(invoiceTypeCode))
        return true;
    switch (invoiceTypeCode) {
    case 3:
    case 15:
    case 20:
    case 27:
    case 25:
    case 11:
    case 23:
        return true;
    default:
        return false;
    }
}
