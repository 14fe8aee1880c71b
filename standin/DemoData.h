#pragma once
// The seam for the demo data: with --demo (and optionally --data DIR) the stand-in is filled
// with client companies, users, invoices and bills before it starts serving.

#include "standin/DataFolder.h"
#include "standin/ServiceContext.h"

#include <string>

namespace standin {

// Fills the context from the data folder when it holds a saved state, files included, else (with
// --demo) from the built-in demo set with its invoice pictures drawn.
// Returns false with a message when the data cannot be loaded.
bool LoadDemoData(ServiceContext& context, std::string* error, DataFolder* folder = nullptr);

}  // namespace standin
