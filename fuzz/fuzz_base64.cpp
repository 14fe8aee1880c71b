// Base64Decode on arbitrary text, and the round trip of arbitrary bytes.
#include "foundation/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = Base64Decode(input);
    if (decoded.size() > size)
        std::abort();
    if (Base64Decode(Base64Encode(input)) != input)
        std::abort();
    return 0;
}
