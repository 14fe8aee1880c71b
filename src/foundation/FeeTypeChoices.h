#pragma once
// The fee types offered where a fee type is chosen for an invoice. Every company has the two
// built-in fee types of travel bills, 异地交通费 (out-of-town transport, whose invoices carry the
// trips) and 差旅补贴 (travel subsidy); a travel bill's invoices are offered both even when the
// settings set's list lacks them.

#include <QString>
#include <vector>

inline const QString kTripFeeType = QStringLiteral("异地交通费");
inline const QString kSubsidyFeeType = QStringLiteral("差旅补贴");
// Where an invoice that meets no fee type's rules is filed; no settings set may name it.
inline const QString kCatchAllFeeType = QStringLiteral("其他费");

// The names of the settings set in their order, then for a travel bill each built-in fee type the
// names lack, then the fee type the invoice shows (FeeTypeOf) when it is none of them: 其他费, which
// no settings set may name, or one since removed from the set.
std::vector<QString> FeeTypeChoices(std::vector<QString> names, bool travelBill, const QString& shown = {});
