// An answer text through CJsonParsing and every getter the endpoint methods use.
#include "foundation/CJsonParsing.h"

#include <cstdint>
#include <string>

// The result of Parse is ignored, so the getters also run after a failed parse and on members that
// are absent or of another type. No value is compared; a run fails only by crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CJsonParsing json;
    json.Parse(std::string(reinterpret_cast<const char*>(data), size));
    int sink = 0;
    sink += json.GetInt("code");
    sink += static_cast<int>(json.GetString("msg").size());
    sink += json.GetNestedInt("data", "total");
    sink += json.GetNestedBool("data", "ok") ? 1 : 0;
    sink += static_cast<int>(json.GetNestedString("data", "name").size());
    sink += static_cast<int>(json.GetNestedValue3("data", "list", "x").size());
    const Json::Value list = json.GetValue("data");
    if (list.isArray())
        for (Json::ArrayIndex i = 0; i < list.size() && i < 8; ++i)
            sink += CJsonParsing::ToInt(list[i]) + static_cast<int>(CJsonParsing::ToString(list[i]).size());
    sink += json.HasMember("code") ? 1 : 0;
    sink += static_cast<int>(CJsonParsing::MemberNamesInGbkOrder(json.GetValue("data")).size());
    // A volatile store is an observable effect, so the optimiser cannot drop the sum as unused.
    volatile int keep = sink;
    (void)keep;
    return 0;
}
