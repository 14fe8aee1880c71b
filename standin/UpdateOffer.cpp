#include "standin/UpdateOffer.h"

#include "standin/GbkText.h"

#include <regex>

namespace standin {

namespace {

// The size is announced in whole megabytes, so the setup program is exactly one.
constexpr size_t kSetupSize = 1024 * 1024;

std::string SetupProgram(const std::string& version)
{
    std::string setup = "#!/bin/sh\n# Talvorium demo setup " + version + "\necho \"Talvorium " + version +
                        " demo setup: nothing to install\"\nexit 0\n";
    while (setup.size() < kSetupSize) setup += "# padding to the announced size\n";
    // The loop may overshoot, so the text is cut to one byte short and closed with a newline,
    // which makes exactly 1048576 bytes.
    setup.resize(kSetupSize - 1);
    setup += '\n';
    return setup;
}

}  // namespace

bool OfferUpdate(UpdateServiceState& update, const std::string& spec, std::string* error)
{
    static const std::regex pattern(R"(^([0-9]+(\.[0-9]+)*)(,forced)?$)");
    std::smatch match;
    if (!std::regex_match(spec, match, pattern)) {
        if (error) *error = "--offer-update wants VERSION or VERSION,forced with a dotted numeric version: " + spec;
        return false;
    }
    const std::string version = match[1].str();
    const bool forced = match[3].matched;
    update.setVersionAnswer("V" + version + "_" + (forced ? "1" : "0") + "#" + std::to_string(kSetupSize / (1024 * 1024)));
    update.setNotes(Utf8ToGbk("演示版本 " + version + "&&&修复了已知问题&&&提升了稳定性").value_or(std::string()));
    update.setSetup(SetupProgram(version));
    return true;
}

}  // namespace standin
