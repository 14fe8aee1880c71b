// Arbitrary bytes as an invoice's check results text: wherever the quick scan reads the text in
// place, what it gives must be what jsoncpp's parse of the same text gives, member by member.
#include "webservice/AnswerMembers.h"
#include "webservice/CheckResultsScan.h"

#include <json/reader.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<webservice::ScannedCheck> scanned;
    if (!webservice::ScanCheckResults(text, scanned))
        return 0;
    Json::Reader reader;
    Json::Value root;
    if (!reader.parse(text.data(), text.data() + text.size(), root, false) || !root.isObject())
        std::abort();  // the scan read a text jsoncpp refuses
    if (root.getMemberNames().size() != scanned.size())
        std::abort();
    for (const webservice::ScannedCheck& check : scanned) {
        const std::string name(check.name);
        if (!root.isMember(name))
            std::abort();
        const Json::Value& member = root[name];
        if (member.isObject() != check.isObject)
            std::abort();
        if (webservice::IntOf(member, "code") != check.code)
            std::abort();
        const std::string message = webservice::TextOf(member, "msg");
        if (check.hasMessage ? message != std::string(check.message) : !message.empty())
            std::abort();
    }
    return 0;
}
