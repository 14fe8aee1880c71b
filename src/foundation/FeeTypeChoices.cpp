#include "foundation/FeeTypeChoices.h"

#include <algorithm>

std::vector<QString> FeeTypeChoices(std::vector<QString> names, bool travelBill)
{
    if (!travelBill)
        return names;
    for (const QString& builtIn : {kTripFeeType, kSubsidyFeeType}) {
        if (std::find(names.begin(), names.end(), builtIn) == names.end())
            names.push_back(builtIn);
    }
    return names;
}
