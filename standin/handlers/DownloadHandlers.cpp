// Stored files: images and attachments by server path, and the import workbooks.
#include "standin/HandlerFamily.h"

namespace standin {

namespace {

Reply ServeStored(ServiceContext& context, const std::string& key)
{
    // An unknown key yields no bytes and ends as 404, whereas a request without fileName is
    // answered 400 before any lookup.
    auto bytes = context.files.wireBytes(key);
    if (!bytes) return Reply::Status(404, "not found");
    return Reply::Plain(std::move(*bytes), "application/octet-stream");
}

}  // namespace

STANDIN_HANDLER_FAMILY(Downloads)
{
    router.add("/download/downloadImg", [](const RecordedRequest& request, ServiceContext& context) {
        const FormField* fileName = request.field("fileName");
        if (!fileName) return Reply::Status(400, "fileName missing");
        return ServeStored(context, fileName->value);
    });
    for (const char* path : {"/download/invoiceTemplate", "/download/excelTemplate", "/download/excelTemplateDynamic"}) {
        // The request path is itself the storage key of the workbook. The handler keeps its own
        // string copy because it is called long after this loop has ended.
        router.add(path, [key = std::string(path)](const RecordedRequest&, ServiceContext& context) {
            return ServeStored(context, key);
        });
    }
}

}  // namespace standin
