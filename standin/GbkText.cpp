/*
 * Converts text between GBK and UTF-8 through iconv, in one call per string with a descriptor
 * opened and closed each time. Invalid or cut-off input gives nullopt rather than a partial
 * result.
 */
#include "standin/GbkText.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace standin {

namespace {

std::optional<std::string> Convert(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four output bytes per input byte cover the longest UTF-8 character; the extra 16 keep the
    // buffer non-empty for empty input.
    std::vector<char> out(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(out.data(), out.size() - outLeft);
}

}  // namespace

std::optional<std::string> GbkToUtf8(const std::string& gbk)
{
    return Convert("UTF-8", "GBK", gbk);
}

std::optional<std::string> Utf8ToGbk(const std::string& utf8)
{
    return Convert("GBK", "UTF-8", utf8);
}

}  // namespace standin
