/*
 * Appends missing names to a by-value copy, so the given order stands and additions come last; an
 * empty `shown`, the default, adds nothing.
 */
#include "foundation/FeeTypeChoices.h"

#include <algorithm>

std::vector<QString> FeeTypeChoices(std::vector<QString> names, bool travelBill, const QString& shown)
{
    const auto addMissing = [&names](const QString& name) {
        if (!name.isEmpty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    if (travelBill) {
        addMissing(kTripFeeType);
        addMissing(kSubsidyFeeType);
    }
    addMissing(shown);
    return names;
}
