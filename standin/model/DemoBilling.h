#pragma once
// The demo invoices, bills and scanned pages: about 300 invoices over the five client companies,
// every invoice kind, two years, some with PDF or OFD originals and attachments, and bills of
// both types in every state. Deterministic for a seed.

#include "standin/model/ServiceModel.h"

#include <QDate>

namespace standin::model {

inline constexpr unsigned kDemoSeed = 20240601;

// Needs the demo accounts (SeedDemoAccounts) in place; adds client companies up to five and the
// staff of each client company.
// today bounds the two years of invoices and bills (nothing is dated after it).
void SeedDemoBilling(ModelData& data, unsigned seed, const QDate& today);

}  // namespace standin::model
