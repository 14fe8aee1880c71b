// The update service: version query, release notes, setup download. Plain texts, not coded.
#include "standin/HandlerFamily.h"
#include "standin/StandinCodec.h"

namespace standin {

namespace {

// Release notes come as MIME-style Base64, broken into lines.
std::string LineBroken(const std::string& base64)
{
    std::string out;
    for (size_t i = 0; i < base64.size(); i += 76) {
        if (i) out += "\r\n";
        out += base64.substr(i, 76);
    }
    return out;
}

}  // namespace

STANDIN_HANDLER_FAMILY(UpdateService)
{
    router.add("/qvd_update/servlet/zorqInvoiceAgenQuery", [](const RecordedRequest&, ServiceContext& context) {
        return Reply::Plain(context.update.versionAnswer());
    });
    router.add("/qvd_update/servlet/zorqInvoiceAgenGetTxt", [](const RecordedRequest&, ServiceContext& context) {
        return Reply::Plain(LineBroken(StandinCodec::Base64(context.update.notes())));
    });
    router.add("/qvd_update/servlet/zorqInvoiceAgenDownISO", [](const RecordedRequest&, ServiceContext& context) {
        std::string setup = context.update.setup();
        if (setup.empty()) return Reply::Status(404, "no setup");
        return Reply::Plain(std::move(setup), "application/octet-stream");
    });
}

}  // namespace standin
