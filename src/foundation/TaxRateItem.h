#pragma once

#include <QString>

// One tax rate of an invoice type, as the service's dictionary sends it.
struct TaxRateItem
{
    int invoiceType = 0;
    QString proportion;         // the rate as text
    double formulaResults = 0;  // the rate's formula result
};
