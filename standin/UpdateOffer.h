#pragma once
// What the update service offers when started with --offer-update VERSION[,forced]: a newer
// version (demanded with "forced") and a small setup program of the announced size.

#include "standin/UpdateServiceState.h"

#include <string>

namespace standin {

// Accepts "2.0.5.0" or "2.0.5.0,forced"; false with a message for anything else (the version
// must be digits and dots, since the program builds a file name from it).
bool OfferUpdate(UpdateServiceState& update, const std::string& spec, std::string* error);

}  // namespace standin
