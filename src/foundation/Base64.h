#pragma once
// Base64 (RFC 4648 standard alphabet, "=" padding) over narrow byte strings. Every request value
// travels Base64-coded and every answer comes back that way, so both directions are hot paths.

#include <string>

// Returns the Base64 text of the bytes; empty input gives empty text.
std::string Base64Encode(const std::string& bytes);

// Returns the bytes of a Base64 text. Decoding stops at the first "=" or at the first character
// outside the alphabet; what follows is ignored. A trailing group of two or three characters
// yields one or two bytes, a single trailing character none. Never fails.
std::string Base64Decode(const std::string& text);

// True for ASCII letters, digits, "+" and "/".
bool IsBase64Char(unsigned char c);
