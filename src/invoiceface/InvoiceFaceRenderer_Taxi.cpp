// Until this kind's paper layout is written, its records draw as the generic list.

#include "invoiceface/InvoiceFaceRenderer.h"

void InvoiceFaceRenderer::DrawTaxiInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    DrawGeneralInvoice(canvas, rect, useGivenRect);
}
