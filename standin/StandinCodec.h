#pragma once
// The service's own coding, written independently of the program so that the stand-in checks
// what the program sends instead of mirroring it: coded values are standard Base64 of UTF-8 bytes
// with "*" in place of "+" and "-" in place of "/"; answers are coded the same way.

#include <optional>
#include <string>

namespace standin {

class StandinCodec {
public:
    // Standard Base64 with "=" padding.
    static std::string Base64(const std::string& bytes);
    // Strict standard Base64 decoding; nullopt on any character outside the alphabet, a wrong
    // length or misplaced padding.
    static std::optional<std::string> FromBase64(const std::string& text);

    // A coded value as the service expects it in a form field or header.
    static std::string EncodeValue(const std::string& utf8);
    // The bytes of a coded value; nullopt when the text is not a coded value.
    static std::optional<std::string> DecodeValue(const std::string& coded);
    // An answer body for the JSON text (UTF-8).
    static std::string EncodeAnswer(const std::string& json);

    static bool IsValidUtf8(const std::string& bytes);
};

}  // namespace standin
