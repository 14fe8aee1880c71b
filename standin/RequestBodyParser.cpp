/*
 * Turns a raw request body into form fields or upload parts, chosen by the Content-Type header and
 * the method. Forms are split at '&' and then decoded; multipart bodies are cut at their boundary,
 * with nested multiparts handled by recursion into the same flat list. Values that hold coded text
 * also get their decoded form, and file contents their unscrambled form. The headers, method and
 * body of the request must be filled in before Parse() runs.
 */
#include "standin/RequestBodyParser.h"

#include "standin/GbkText.h"
#include "standin/StandinCodec.h"
#include "webservice/TransferScramble.h"

#include <strings.h>

namespace standin {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 lets FormDecode() tell a bad digit from the valid value 0.
    return -1;
}

std::string FormDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // "a+b%41" decodes to "a bA". A '%' without two hex digits after it is kept as it
            // stands, so "5%" stays "5%".
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> DecodedText(const std::string& value)
{
    auto bytes = StandinCodec::DecodeValue(value);
    // Ordinary text can happen to decode too; the UTF-8 check drops results that are not text, and
    // the caller then keeps only the value as sent.
    if (bytes && StandinCodec::IsValidUtf8(*bytes)) return bytes;
    return std::nullopt;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of one header line of a part block; empty when absent.
std::string PartHeader(const std::string& block, const std::string& name)
{
    size_t start = 0;
    // When no line break is left, end is the block size and start moves past it, which ends the
    // loop after the last line.
    while (start <= block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos) end = block.size();
        const std::string line = block.substr(start, end - start);
        // The colon belongs to the match, so a header whose name merely begins with the wanted one
        // is not taken.
        if (StartsWithNoCase(line, name + ":")) return Trimmed(line.substr(name.size() + 1));
        start = end + 2;
    }
    return {};
}

// libcurl writes '"', CR and LF of names as %22, %0D, %0A.
std::string UnescapeMimeName(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            // Only these three codes are turned back; any other '%' sequence is part of the name
            // and stays.
            const std::string code = text.substr(i + 1, 2);
            if (code == "22") { out += '"'; i += 2; continue; }
            if (code == "0D") { out += '\r'; i += 2; continue; }
            if (code == "0A") { out += '\n'; i += 2; continue; }
        }
        out += text[i];
    }
    return out;
}

// A parameter (name="..." or name=token) of a header value such as Content-Disposition.
std::optional<std::string> HeaderParameter(const std::string& value, const std::string& parameter)
{
    // The search starts after the first ';', so the leading value is never taken for a parameter:
    // in "form-data; name=a", asking for "name" gives "a".
    size_t pos = 0;
    while ((pos = value.find(';', pos)) != std::string::npos) {
        ++pos;
        const size_t nameStart = value.find_first_not_of(" \t", pos);
        if (nameStart == std::string::npos) break;
        const size_t eq = value.find('=', nameStart);
        if (eq == std::string::npos) break;
        // pos already lies past this ';', so the next round moves on to the following parameter.
        if (strcasecmp(Trimmed(value.substr(nameStart, eq - nameStart)).c_str(), parameter.c_str()) != 0) continue;
        if (eq + 1 < value.size() && value[eq + 1] == '"') {
            const size_t close = value.find('"', eq + 2);
            // Without a closing quote the rest of the value is taken.
            if (close == std::string::npos) return value.substr(eq + 2);
            return value.substr(eq + 2, close - eq - 2);
        }
        const size_t end = value.find(';', eq + 1);
        return Trimmed(value.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1));
    }
    return std::nullopt;
}

std::string Unscrambled(std::string bytes)
{
    // XOR with the same key is its own inverse, so this undoes what FileStore::wireBytes()
    // applies.
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ webservice::kTransferScrambleKey);
    return bytes;
}

void AppendParts(const std::string& body, const std::string& boundary, const std::string& outerName,
                 std::vector<UploadPart>& parts)
{
    // For boundary "X" the parts are separated by "--X" and the body ends with "--X--". Text
    // before the first delimiter is skipped.
    const std::string delimiter = "--" + boundary;
    size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0) break;  // closing delimiter
        // Skips the line break after the delimiter; the headers then run up to the first blank
        // line.
        const size_t headerStart = pos + 2;
        const size_t headerEnd = body.find("\r\n\r\n", headerStart);
        if (headerEnd == std::string::npos) break;
        // The line break before a delimiter belongs to the delimiter, not to the content.
        // Searching right after the blank line also finds an empty part. A part with no delimiter
        // after it is dropped, along with whatever follows.
        const size_t next = body.find("\r\n" + delimiter, headerEnd + 4);
        if (next == std::string::npos) break;
        const std::string block = body.substr(headerStart, headerEnd - headerStart);
        const std::string content = body.substr(headerEnd + 4, next - headerEnd - 4);
        // Steps over the line break onto the delimiter itself, where the loop expects pos to be.
        pos = next + 2;

        const std::string disposition = PartHeader(block, "Content-Disposition");
        const std::string contentType = PartHeader(block, "Content-Type");
        // Parts of a nested multipart often have no name of their own and then take the name of
        // the part around them, so files grouped under "files" are all listed as "files".
        const std::string name = UnescapeMimeName(HeaderParameter(disposition, "name").value_or(outerName));
        if (StartsWithNoCase(contentType, "multipart/")) {
            AppendParts(content, RequestBodyParser::BoundaryOf(contentType), name, parts);
            continue;
        }
        UploadPart part;
        part.name = name;
        part.contentType = contentType;
        part.content = content;
        // A filename parameter, even an empty one, is what makes a part a file. Its content is
        // kept both as sent and unscrambled, while other parts are read as text.
        if (auto fileName = HeaderParameter(disposition, "filename")) {
            part.isFile = true;
            part.fileNameBytes = UnescapeMimeName(*fileName);
            part.fileName = GbkToUtf8(part.fileNameBytes).value_or(std::string());
            part.unscrambled = Unscrambled(content);
        } else {
            // Content that is not valid GBK is kept as sent, and the decoding below then works on
            // those bytes.
            part.text = GbkToUtf8(content).value_or(content);
            part.decoded = DecodedText(part.text);
        }
        parts.push_back(std::move(part));
    }
}

}  // namespace

std::vector<FormField> RequestBodyParser::ParseForm(const std::string& body)
{
    std::vector<FormField> fields;
    if (body.empty()) return fields;
    size_t start = 0;
    // Splitting comes before decoding, so a "%26" inside a value does not end it. The loop also
    // runs with start at the very end: "a=1&" gives a second field with empty name and value.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string item = body.substr(start, end - start);
        const size_t eq = item.find('=');
        FormField field;
        field.name = FormDecode(item.substr(0, eq));
        // Only the first '=' separates, so "a=b=c" gives the value "b=c"; an item without '=' is a
        // name with an empty value.
        field.value = eq == std::string::npos ? std::string() : FormDecode(item.substr(eq + 1));
        field.decoded = DecodedText(field.value);
        fields.push_back(std::move(field));
        start = end + 1;
    }
    return fields;
}

std::string RequestBodyParser::BoundaryOf(const std::string& contentType)
{
    return HeaderParameter(contentType, "boundary").value_or(std::string());
}

std::vector<UploadPart> RequestBodyParser::ParseMultipart(const std::string& body, const std::string& boundary)
{
    std::vector<UploadPart> parts;
    // Without a boundary there is nothing to cut at, so the list stays empty.
    if (!boundary.empty()) AppendParts(body, boundary, std::string(), parts);
    return parts;
}

void RequestBodyParser::Parse(RecordedRequest& request)
{
    const std::string contentType = request.header("Content-Type").value_or(std::string());
    // Multipart is recognised whatever the method; any other body is read as a form only for POST,
    // so other requests keep fields and parts as they were.
    if (StartsWithNoCase(contentType, "multipart/")) {
        request.parts = ParseMultipart(request.body, BoundaryOf(contentType));
    } else if (request.method == "POST") {
        // The program's form posters always name this type; a download may add a trailing ";".
        request.fields = ParseForm(request.body);
    }
}

}  // namespace standin
