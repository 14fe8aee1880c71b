#pragma once
// The paper size of each invoice kind, the one table for the pictures that exports, prints and
// benches draw.

#include <QSize>

struct FacePaper
{
    double widthInches = 0;
    double heightInches = 0;

    // Whole pixels at dpi, each side truncated: 300 dpi gives 2834 × 1653 for a VAT invoice.
    QSize pixelsAt(int dpi) const
    {
        return QSize(static_cast<int>(widthInches * dpi), static_cast<int>(heightInches * dpi));
    }
};

// The paper of an invoice type code; codes without a form of their own take the VAT size.
FacePaper FacePaperSize(int invoiceTypeCode);
// Whether the invoice type code has a paper size of its own in the table (the VAT codes
// 1, 2, 4, 10 and 14 included); false for the codes that only borrow the VAT size.
bool HasOwnPaperSize(int invoiceTypeCode);
