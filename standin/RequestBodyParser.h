#pragma once
// Fills the decoded parts of a recorded request from its raw body: form fields of
// application/x-www-form-urlencoded bodies, parts of multipart/form-data bodies (nested
// multipart/mixed parts flattened under their outer name).

#include "standin/RecordedRequest.h"

namespace standin {

class RequestBodyParser {
public:
    // Uses the Content-Type header and the body already in the request.
    static void Parse(RecordedRequest& request);

    static std::vector<FormField> ParseForm(const std::string& body);
    // Parts of a multipart body with the given boundary; malformed tails are ignored.
    static std::vector<UploadPart> ParseMultipart(const std::string& body, const std::string& boundary);
    // The boundary parameter of a multipart content type, unquoted; empty when absent.
    static std::string BoundaryOf(const std::string& contentType);
};

}  // namespace standin
