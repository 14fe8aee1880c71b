#pragma once
// A quick read of an invoice's check results text ("linkInfo"), which the service writes as one
// object of small objects: {"ocrRecog":{"code":1,"msg":"识别成功"},"redChapter":{...},...}.
// For a text of that plain shape it gives each member's "code" and "msg" exactly as jsoncpp's
// parse of the same text reads them, without building a document. Any other text (escapes,
// comments, deeper nesting, numbers other than short integers, a "code" that is no integer, a
// "msg" that is no string, anything after the object) is declined: the caller parses it with
// jsoncpp, which decides what it means.

#include <string_view>
#include <vector>

namespace webservice {

struct ScannedCheck {
    std::string_view name;
    bool isObject = false;  // a member that is no object has neither code nor message
    int code = 0;           // "code"; 0 when missing
    bool hasMessage = false;
    std::string_view message;  // the bytes of "msg" between its quotes
};

// Fills checks with one entry per member name (a repeated name keeps its last value, as jsoncpp
// does) and returns true; false when the text is not of the plain shape (checks then undefined).
bool ScanCheckResults(std::string_view text, std::vector<ScannedCheck>& checks);

}  // namespace webservice
