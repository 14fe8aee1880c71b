#pragma once
// One request exactly as the stand-in received it, with what it decoded from it.

#include <optional>
#include <string>
#include <vector>

namespace standin {

struct HeaderLine {
    std::string name;   // spelled as sent
    std::string value;  // may be empty
};

struct FormField {
    std::string name;
    std::string value;                   // form-decoded ("%XX" and "+"), otherwise as sent
    std::optional<std::string> decoded;  // the bytes of a coded value, when the value is one and they are UTF-8
};

struct UploadPart {
    std::string name;                   // the form field name
    bool isFile = false;
    std::string fileNameBytes;          // file name as sent (GBK)
    std::string fileName;               // the same in UTF-8 (empty when not GBK)
    std::string contentType;
    std::string content;                // bytes as sent
    std::string unscrambled;            // files: the content with the transfer scramble undone
    std::string text;                   // text parts: the content in UTF-8 (sent as GBK)
    std::optional<std::string> decoded; // text parts: the bytes of a coded value
};

struct RecordedRequest {
    std::string method;
    std::string target;  // exactly as sent, query included
    std::string path;    // target without the query
    std::vector<HeaderLine> headers;  // in arrival order
    std::string body;                 // raw body (after transfer decoding)
    std::vector<FormField> fields;    // form bodies only, in order
    std::vector<UploadPart> parts;    // multipart bodies only, nested parts flattened in order
    int connectionId = 0;             // which connection carried it

    // The value of the first header of this name (case-insensitive), nullopt when absent.
    std::optional<std::string> header(const std::string& name) const;
    // Header names in arrival order.
    std::vector<std::string> headerNames() const;
    const FormField* field(const std::string& name) const;
    // The decoded text of a coded form field or upload text part; else the value as sent;
    // nullopt when there is no such field.
    std::optional<std::string> text(const std::string& name) const;
    std::vector<const UploadPart*> files() const;
    // The access token the "accessToken" header carries, decoded from either of its forms (coded
    // in form posts, plain Base64 in uploads); nullopt when absent or not Base64.
    std::optional<std::string> accessToken() const;
};

// Compares paths the way the service does: "//a/b" and "/a/b" name the same path.
std::string NormalisedPath(const std::string& path);

}  // namespace standin
