#pragma once
// GBK ↔ UTF-8 for the parts of an upload, which the program sends in GBK.

#include <optional>
#include <string>

namespace standin {

// nullopt when the bytes are not valid GBK.
std::optional<std::string> GbkToUtf8(const std::string& gbk);
std::optional<std::string> Utf8ToGbk(const std::string& utf8);

}  // namespace standin
