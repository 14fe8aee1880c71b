/*
 * Finds the resolution written in the header of an image file without decoding its pixels. The
 * leading signature bytes select a parser for JPEG, PNG, BMP or TIFF, and the JPEG parser hands an
 * EXIF block on to the TIFF one. The parsers read through a bounds-checked view, so truncated
 * input ends in a missing number instead of a read past the end. Their values are converted to
 * dots per inch and meet in one function that decides whether a resolution counts as declared.
 */
#include "imaging/CImageResolutionReader.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr double kInchesPerMetre = 1.0 / 0.0254;
constexpr double kCentimetresPerInch = 2.54;
constexpr int kMaxTiffEntries = 4096;
// TIFF ResolutionUnit values; any other value declares no absolute unit.
constexpr quint32 kTiffUnitInch = 2;
constexpr quint32 kTiffUnitCentimetre = 3;

// Bounds-checked reads of big- or little-endian numbers from a byte range.
class ByteView {
public:
    ByteView(const uchar* data, qint64 size) : m_data(data), m_size(size) {}

    qint64 size() const { return m_size; }
    // A range that does not fit gives an empty view, on which later reads fail.
    ByteView sub(qint64 offset, qint64 count) const
    {
        return has(offset, count) ? ByteView(m_data + offset, count) : ByteView(m_data, 0);
    }
    // Compares against m_size - count rather than offset + count, so a huge offset cannot overflow
    // the sum.
    bool has(qint64 offset, qint64 count) const { return offset >= 0 && count >= 0 && offset <= m_size - count; }
    bool matches(qint64 offset, const char* text, qint64 count) const
    {
        return has(offset, count) && std::memcmp(m_data + offset, text, size_t(count)) == 0;
    }
    std::optional<quint32> number(qint64 offset, int bytes, bool bigEndian) const
    {
        if (!has(offset, bytes))
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Takes the most significant byte first in either order: 2C 01 read as little-endian
            // gives 0x012C = 300.
            const quint32 byte = m_data[offset + (bigEndian ? i : bytes - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    const uchar* m_data;
    qint64 m_size;
};

// Returns 0 for NaN, zero, negative and absurdly large values, which Declared takes as a missing
// axis. A value below 0.5 rounds to 0 and ends the same way.
int ToDpi(double value)
{
    if (!(value > 0.0) || value > 1.0e6)
        return 0;
    return int(std::lround(value));
}

// Fills a missing axis from the other, so (0, 300) becomes 300 x 300. The result stays undeclared
// when both are missing.
ImageResolution Declared(int x, int y)
{
    if (x <= 0)
        x = y;
    if (y <= 0)
        y = x;
    if (x <= 0)
        return {};
    return {x, y, true};
}

// Resolution tags of a TIFF structure starting at base (a TIFF file, or the EXIF block of a JPEG).
ImageResolution FromTiff(const ByteView& bytes, qint64 base)
{
    bool big;
    if (bytes.matches(base, "II*\0", 4))
        big = false;
    else if (bytes.matches(base, "MM\0*", 4))
        big = true;
    else
        return {};
    const auto ifd = bytes.number(base + 4, 4, big);
    if (!ifd)
        return {};
    // Offsets inside a TIFF structure count from its own first byte, hence the base added here and
    // for the rationals below.
    const qint64 ifdStart = base + qint64(*ifd);
    const auto count = bytes.number(ifdStart, 2, big);
    if (!count)
        return {};
    double x = 0.0, y = 0.0;
    // Inch is the unit when the structure carries no unit tag.
    quint32 unit = kTiffUnitInch;
    const int entries = std::min<int>(int(*count), kMaxTiffEntries);
    for (int i = 0; i < entries; ++i) {
        // The directory starts with a 2-byte count followed by 12-byte entries: tag, type, value
        // count, then the value or its offset at byte 8.
        const qint64 entry = ifdStart + 2 + qint64(i) * 12;
        const auto tag = bytes.number(entry, 2, big);
        const auto type = bytes.number(entry + 2, 2, big);
        if (!tag || !type)
            break;
        // 282 is XResolution, 283 YResolution and 296 ResolutionUnit.
        if (*tag != 282 && *tag != 283 && *tag != 296)
            continue;
        double value = 0.0;
        if (*type == 5) {   // RATIONAL, stored elsewhere
            const auto offset = bytes.number(entry + 8, 4, big);
            if (!offset)
                continue;
            const auto num = bytes.number(base + qint64(*offset), 4, big);
            const auto den = bytes.number(base + qint64(*offset) + 4, 4, big);
            if (!num || !den || *den == 0)
                continue;
            value = double(*num) / double(*den);
        } else if (*type == 3) {   // SHORT, in the entry
            const auto v = bytes.number(entry + 8, 2, big);
            value = v ? double(*v) : 0.0;
        } else if (*type == 4) {   // LONG, in the entry
            const auto v = bytes.number(entry + 8, 4, big);
            value = v ? double(*v) : 0.0;
        } else {
            continue;
        }
        if (*tag == 282)
            x = value;
        else if (*tag == 283)
            y = value;
        else
            unit = quint32(value);   // read from 32-bit unsigned fields, so it always fits
    }
    // Converted after the loop because the unit tag follows the two resolutions in tag order. 118
    // dots per centimetre become 299.72, rounded to 300.
    if (unit == kTiffUnitCentimetre) {
        x *= kCentimetresPerInch;
        y *= kCentimetresPerInch;
    } else if (unit != kTiffUnitInch) {
        return {};   // no absolute unit
    }
    return Declared(ToDpi(x), ToDpi(y));
}

// Walks the segments up to the pixel data. A JFIF density with a real unit returns at once and so
// wins over EXIF, whose result is kept until the walk ends.
ImageResolution FromJpeg(const ByteView& bytes)
{
    ImageResolution exif;
    qint64 pos = 2;
    // Four bytes cover the marker and the length, so both can be dereferenced below without a
    // check.
    while (bytes.has(pos, 4)) {
        const auto marker = bytes.number(pos, 2, true);
        if ((*marker & 0xFF00) != 0xFF00)
            break;
        if (*marker == 0xFFFF) {   // fill byte
            ++pos;
            continue;
        }
        if (*marker == 0xFFDA || *marker == 0xFFD9)   // pixels follow: no more headers
            break;
        const qint64 length = *bytes.number(pos + 2, 2, true);
        // The length counts its own two bytes, so a smaller one is malformed. For the same reason
        // the step to the next segment is 2 + length.
        if (length < 2)
            break;
        const qint64 data = pos + 4;
        if (*marker == 0xFFE0 && bytes.matches(data, "JFIF\0", 5) && bytes.has(data, 12)) {
            const int unit = int(*bytes.number(data + 7, 1, true));
            const double x = *bytes.number(data + 8, 2, true);
            const double y = *bytes.number(data + 10, 2, true);
            if (unit == 1)
                return Declared(ToDpi(x), ToDpi(y));
            if (unit == 2)
                return Declared(ToDpi(x * kCentimetresPerInch), ToDpi(y * kCentimetresPerInch));
        } else if (*marker == 0xFFE1 && bytes.matches(data, "Exif\0\0", 6) && !exif.declared) {
            // The EXIF block is a TIFF structure; bound it by its segment.
            const qint64 end = std::min(bytes.size(), pos + 2 + length);
            if (end > data + 6)
                exif = FromTiff(bytes.sub(data + 6, end - (data + 6)), 0);
        }
        pos += 2 + length;
    }
    return exif;
}

ImageResolution FromPng(const ByteView& bytes)
{
    qint64 pos = 8;
    while (bytes.has(pos, 8)) {
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, which makes
        // the step 12 + length.
        const qint64 length = *bytes.number(pos, 4, true);
        if (bytes.matches(pos + 4, "pHYs", 4) && bytes.has(pos + 8, 9)) {
            const double x = *bytes.number(pos + 8, 4, true);
            const double y = *bytes.number(pos + 12, 4, true);
            if (*bytes.number(pos + 16, 1, true) != 1)
                return {};   // aspect ratio only
            // PNG stores pixels per metre: 11811 x 0.0254 = 299.9994, rounded to 300.
            return Declared(ToDpi(x / kInchesPerMetre), ToDpi(y / kInchesPerMetre));
        }
        if (bytes.matches(pos + 4, "IDAT", 4) || bytes.matches(pos + 4, "IEND", 4))
            break;
        pos += 12 + length;
    }
    return {};
}

ImageResolution FromBmp(const ByteView& bytes)
{
    const auto headerSize = bytes.number(14, 4, false);
    // The info header follows the 14-byte file header. Its resolution fields end at byte 32, so
    // this one check covers both reads below.
    if (!headerSize || *headerSize < 40 || !bytes.has(14, 32))
        return {};
    // The fields are signed; a negative value becomes 0 in ToDpi.
    const auto x = qint32(*bytes.number(14 + 24, 4, false));
    const auto y = qint32(*bytes.number(14 + 28, 4, false));
    return Declared(ToDpi(x / kInchesPerMetre), ToDpi(y / kInchesPerMetre));
}

}  // namespace

ImageResolution CImageResolutionReader::FromBytes(const uchar* data, qint64 size)
{
    if (!data || size <= 0)
        return {};
    const ByteView bytes(data, size);
    if (bytes.matches(0, "\xFF\xD8", 2))
        return FromJpeg(bytes);
    if (bytes.matches(0, "\x89PNG\r\n\x1A\n", 8))
        return FromPng(bytes);
    if (bytes.matches(0, "BM", 2))
        return FromBmp(bytes);
    if (bytes.matches(0, "II*\0", 4) || bytes.matches(0, "MM\0*", 4))
        return FromTiff(bytes, 0);
    return {};
}

ImageResolution CImageResolutionReader::FromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return {};
    // Mapping keeps a TIFF whose tags sit at the end of a large file cheap to read.
    if (const uchar* mapped = file.map(0, file.size()))
        return FromBytes(mapped, file.size());
    // Without a mapping the first mebibyte has to do; TIFF tags lying beyond it are then not
    // found.
    const QByteArray head = file.read(1 << 20);
    return FromBytes(reinterpret_cast<const uchar*>(head.constData()), head.size());
}
