#pragma once
// The seam for the demo data: with --demo (and optionally --data DIR) the stand-in is filled
// with client companies, users, invoices and bills before it starts serving.

#include "standin/ServiceContext.h"

#include <string>

namespace standin {

// Fills the context from config.dataDir, or from the built-in demo set when it is empty.
// Returns false with a message when the data cannot be loaded.
bool LoadDemoData(ServiceContext& context, std::string* error);

}  // namespace standin
