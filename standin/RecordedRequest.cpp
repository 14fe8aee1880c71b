/*
 * Looks things up in a request that has already been parsed. Form fields and upload parts are
 * searched in order and the first match wins; text() joins both sources. The pointers from field()
 * and files() refer into the request's own vectors, so they last only while those stay unchanged.
 */
#include "standin/RecordedRequest.h"

#include "standin/StandinCodec.h"

#include <strings.h>

namespace standin {

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    for (const HeaderLine& line : headers) {
        if (strcasecmp(line.name.c_str(), name.c_str()) == 0) return line.value;
    }
    return std::nullopt;
}

std::vector<std::string> RecordedRequest::headerNames() const
{
    std::vector<std::string> names;
    for (const HeaderLine& line : headers) names.push_back(line.name);
    return names;
}

const FormField* RecordedRequest::field(const std::string& name) const
{
    for (const FormField& f : fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::optional<std::string> RecordedRequest::text(const std::string& name) const
{
    // A form field wins over an upload part of the same name, and decoded bytes win over the value
    // as sent.
    if (const FormField* f = field(name)) return f->decoded ? *f->decoded : f->value;
    for (const UploadPart& part : parts) {
        if (!part.isFile && part.name == name) return part.decoded ? *part.decoded : part.text;
    }
    return std::nullopt;
}

std::vector<const UploadPart*> RecordedRequest::files() const
{
    std::vector<const UploadPart*> result;
    for (const UploadPart& part : parts) {
        if (part.isFile) result.push_back(&part);
    }
    return result;
}

std::optional<std::string> RecordedRequest::accessToken() const
{
    auto value = header("accessToken");
    if (!value) return std::nullopt;
    // Maps the substitute characters back to the Base64 alphabet: "a*b-" becomes "a+b/". Plain
    // Base64 contains neither '*' nor '-', so it passes through unchanged.
    for (char& c : *value) {
        if (c == '*') c = '+';
        else if (c == '-') c = '/';
    }
    return StandinCodec::FromBase64(*value);
}

std::string NormalisedPath(const std::string& path)
{
    // Drops the query and folds leading slashes only: "//a/b?x=1" gives "/a/b", while "/a//b"
    // keeps its inner pair. An empty path or one of slashes alone gives "/".
    std::string result = path.substr(0, path.find('?'));
    const size_t first = result.find_first_not_of('/');
    return first == std::string::npos ? std::string("/") : "/" + result.substr(first);
}

}  // namespace standin
