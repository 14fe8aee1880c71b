#include "foundation/GbkCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// One iconv conversion descriptor, closed when the scope ends. A descriptor keeps shift state,
// so each call opens its own and calls may run on any thread.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

// Converts in to out; on an unconvertible or broken input unit writes the replacement and skips
// `skip(in, left)` bytes of input.
template <typename Skip>
QByteArray Convert(const IconvHandle& handle, const QByteArray& input, const QByteArray& replacement, Skip skip)
{
    QByteArray output;
    if (!handle.valid() || input.isEmpty())
        return output;
    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    while (inLeft > 0) {
        if (iconv(handle.get(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = static_cast<size_t>(output.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: an input unit the target cannot hold or a truncated one.
        if (outLeft < static_cast<size_t>(replacement.size()) + 8) {
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2 + 16);
            out = output.data() + used;
            outLeft = static_cast<size_t>(output.size() - used);
        }
        for (char c : replacement) {
            *out++ = c;
            --outLeft;
        }
        const size_t step = std::min(skip(in, inLeft), inLeft);
        in += step;
        inLeft -= step;
    }
    output.resize(out - output.data());
    return output;
}

}  // namespace

namespace GbkCodec {

QByteArray FromUnicode(const QString& text)
{
    const IconvHandle handle("GBK", "UTF-16LE");
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Skip one UTF-16 unit, or both units of a surrogate pair.
    return Convert(handle, utf16, QByteArrayLiteral("?"), [](const char* in, size_t left) -> size_t {
        if (left >= 4) {
            const auto high = static_cast<unsigned char>(in[1]);
            if (high >= 0xD8 && high <= 0xDB)
                return 4;
        }
        return 2;
    });
}

QString ToUnicode(const QByteArray& gbk)
{
    const IconvHandle handle("UTF-8", "GBK");
    // Skip a lead byte and its trail byte, or one stray byte.
    const QByteArray utf8 = Convert(handle, gbk, QByteArrayLiteral("\xEF\xBF\xBD"), [](const char* in, size_t left) -> size_t {
        const auto lead = static_cast<unsigned char>(in[0]);
        return (lead >= 0x81 && lead <= 0xFE && left >= 2) ? 2 : 1;
    });
    return QString::fromUtf8(utf8);
}

}  // namespace GbkCodec
