// Answers of the web service as they arrive: undoing the character substitution, Base64, the
// session-ending test and the JSON reading every endpoint does on the result.
#include "foundation/CJsonParsing.h"
#include "platform/MessageBox.h"
#include "webservice/AnswerDecoding.h"
#include "webservice/SessionEnding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool InstallSilentPresenter()
{
    platform::SetMessagePresenter([](const platform::MessageRequest&) { return int(platform::AnswerOk); });
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = InstallSilentPresenter();
    (void)installed;
    const std::string body(reinterpret_cast<const char*>(data), size);

    // The transport decodes straight to UTF-8; that must be the text a QString detour gives.
    const std::string decoded = webservice::DecodeAnswerUtf8(body);
    if (decoded != webservice::DecodeAnswerText(body).toStdString()) std::abort();
    g_bSessionEndShown = false;
    webservice::HandleSessionEndingAnswer(decoded, webservice::SessionEndPolicy::OncePerRun);
    webservice::HandleSessionEndingAnswer(decoded, webservice::SessionEndPolicy::RepeatSignOutCodes);

    // The form posters hand on the text; the uploads parse the raw bytes up to the first zero.
    for (const std::string& answer : {decoded, webservice::DecodeAnswerBytes(body.substr(0, body.find('\0')))}) {
        CJsonParsing json;
        if (!json.Parse(answer)) continue;
        const int code = json.GetInt("code");
        const std::string msg = json.GetString("msg");
        webservice::HandleSessionEndingCode(code, webservice::SessionEndPolicy::RepeatSignOutCodes);
        const Json::Value payload = json.GetValue("data");
        if (payload.isArray()) {
            for (Json::ArrayIndex i = 0; i < payload.size() && i < 64; ++i) (void)CJsonParsing::ToString(payload[i]);
        }
    }
    return 0;
}
