#pragma once
// The detail table of a bill ("报销明细表"): title and date, a header row, one row per invoice
// with its cause wrapped over as many lines as it needs, the totals and the signature line. Its
// fonts and rows follow the unit of the drawing's width (width / 35).

#include "foundation/ReimbBillInfo.h"
#include "foundation/TaxRateItem.h"
#include "invoiceface/FaceCanvas.h"

#include <vector>

class DetailTableRenderer
{
public:
    // Draws the bill's invoices (as given: attachments already left out) into rect, moved up by
    // the scroll position. Returns the top of the signature line as drawn.
    static int Draw(FaceCanvas& canvas, const ReimbBillInfo& bill, const std::vector<TaxRateItem>& rates,
                    const FaceRect& rect, int scrollPos);
};
