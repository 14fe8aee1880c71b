#include "imaging/PictureBytesCheck.h"

#include "imaging/CDibRWQt.h"
#include "imaging/CJpegLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The bytes from an offset on, read without running past their end.
class Bytes {
public:
    explicit Bytes(const QByteArray& bytes) : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(quint64(bytes.size())) {}

    quint64 size() const { return m_size; }
    bool has(quint64 at, quint64 count) const { return at <= m_size && count <= m_size - at; }
    uchar u8(quint64 at) const { return has(at, 1) ? m_data[at] : 0; }
    quint32 le16(quint64 at) const { return has(at, 2) ? qFromLittleEndian<quint16>(m_data + at) : 0; }
    quint32 le32(quint64 at) const { return has(at, 4) ? qFromLittleEndian<quint32>(m_data + at) : 0; }
    quint32 be32(quint64 at) const { return has(at, 4) ? qFromBigEndian<quint32>(m_data + at) : 0; }
    quint32 u16(quint64 at, bool big) const { return has(at, 2) ? (big ? qFromBigEndian<quint16>(m_data + at) : le16(at)) : 0; }
    quint32 u32(quint64 at, bool big) const { return big ? be32(at) : le32(at); }

private:
    const uchar* m_data;
    quint64 m_size;
};

// A PNG file runs chunk by chunk to its end chunk.
bool PngReachesItsEnd(const Bytes& data)
{
    quint64 at = 8;
    while (data.has(at, 12)) {
        const quint64 length = data.be32(at);
        const quint32 type = data.be32(at + 4);
        if (!data.has(at + 8, length + 4))
            return false;
        if (type == 0x49454E44u)  // IEND
            return true;
        at += 12 + length;
    }
    return false;
}

// A GIF file runs from block to block (extensions and pictures, each in sub-blocks) to its
// trailer. The coded data are not decoded here.
bool GifReachesItsEnd(const Bytes& data)
{
    const auto colourTable = [](uchar flags) -> quint64 { return (flags & 0x80) ? 3ull << ((flags & 0x07) + 1) : 0; };
    const auto afterSubBlocks = [&data](quint64 at) -> quint64 {
        while (data.has(at, 1)) {
            const uchar length = data.u8(at);
            if (length == 0)
                return at + 1;
            at += 1 + length;
        }
        return data.size() + 1;
    };
    quint64 at = 13 + colourTable(data.u8(10));
    while (data.has(at, 1)) {
        switch (data.u8(at)) {
        case 0x3B:  // trailer
            return true;
        case 0x21:  // extension: label, then sub-blocks
            at = afterSubBlocks(at + 2);
            break;
        case 0x2C:  // picture: descriptor, colour table, code size, then sub-blocks
            if (!data.has(at, 10))
                return false;
            at = afterSubBlocks(at + 10 + colourTable(data.u8(at + 9)) + 1);
            break;
        default:
            return false;
        }
    }
    return false;
}

// GIF bytes handed to giflib from memory.
struct GifSource {
    const uchar* data;
    quint64 size;
    quint64 next = 0;

    static int Read(GifFileType* gif, GifByteType* into, int count)
    {
        auto& source = *static_cast<GifSource*>(gif->UserData);
        const quint64 taken = std::min<quint64>(quint64(std::max(count, 0)), source.size - source.next);
        std::memcpy(into, source.data + source.next, size_t(taken));
        source.next += taken;
        return int(taken);
    }
};

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Skips the sub-blocks of a picture's coded data without decoding them.
bool SkipGifCodes(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// Whether every picture of a GIF file decodes to as many pixels as its descriptor declares.
// Readers draw coded data that end early (a cut file with its block end and trailer put back)
// with the missing rows blank; giflib says the data ended too soon. Pictures are decoded a row
// at a time into one row, so the memory is a row's whatever the size; the pixels of all the
// pictures together are bounded by what the picture reader would hold for one picture, so the
// time is too: a file declaring more is refused.
bool GifDecodesEveryPixel(const QByteArray& bytes)
{
    constexpr quint64 kMaxPixels = quint64(CDibRWQt::kAllocationLimitMB) * 1024 * 1024 / 4;
    GifSource source{reinterpret_cast<const uchar*>(bytes.constData()), quint64(bytes.size())};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, GifSource::Read, &error));
    if (!gif)
        return false;
    quint64 pixels = 0;
    std::vector<GifPixelType> row;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return false;
        switch (record) {
        case TERMINATE_RECORD_TYPE:
            return true;
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return false;
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return false;
            break;
        }
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                return false;
            const GifImageDesc& picture = gif->Image;
            if (picture.Width <= 0 || picture.Height <= 0) {
                if (!SkipGifCodes(gif.get()))
                    return false;
                break;
            }
            pixels += quint64(picture.Width) * quint64(picture.Height);
            if (pixels > kMaxPixels)
                return false;
            row.resize(size_t(picture.Width));
            for (int y = 0; y < picture.Height; ++y)
                if (DGifGetLine(gif.get(), row.data(), picture.Width) == GIF_ERROR)
                    return false;
            break;
        }
        default:
            return false;
        }
    }
}

// A BMP file holds every row its header declares: uncompressed rows up to the last, run-length
// coded data up to their end-of-picture code.
bool BmpHoldsEveryRow(const Bytes& data)
{
    const quint64 offset = data.le32(10);
    const quint32 header = data.le32(14);
    quint64 width = 0, height = 0, bits = 0, compression = 0;
    if (header == 12) {
        width = data.le16(18);
        height = data.le16(20);
        bits = data.le16(24);
    } else if (header >= 40) {
        width = quint64(qAbs(qint64(qint32(data.le32(18)))));
        height = quint64(qAbs(qint64(qint32(data.le32(22)))));
        bits = data.le16(28);
        compression = data.le32(30);
    } else {
        return false;
    }
    constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        const quint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (!data.has(offset, 0))
            return false;
        return rowBytes == 0 || height <= (data.size() - offset) / rowBytes;
    }
    if (compression == kRle8 || compression == kRle4) {
        quint64 at = offset;
        while (data.has(at, 2)) {
            const uchar count = data.u8(at), code = data.u8(at + 1);
            at += 2;
            if (count != 0 || code == 0)  // a run, or the end of a row
                continue;
            if (code == 1)  // the end of the picture
                return true;
            if (code == 2) {  // a move
                at += 2;
                continue;
            }
            const quint64 literal = compression == kRle8 ? code : (quint64(code) + 1) / 2;
            at += (literal + 1) / 2 * 2;
        }
        return false;
    }
    return true;  // JPEG or PNG data inside: their reader judges them
}

// A TIFF file holds every strip or tile its first directory points at (the picture the viewer
// shows). BigTIFF files are left to their reader.
bool TiffHoldsEveryStrip(const Bytes& data)
{
    const bool big = data.u8(0) == 'M';
    if (data.u16(2, big) != 42)
        return true;
    const quint64 directory = data.u32(4, big);
    const quint64 entries = data.u16(directory, big);
    if (!data.has(directory + 2, entries * 12))
        return false;
    // Offsets and byte counts of strips (273, 279) or tiles (324, 325): where each lies.
    struct Values {
        quint64 count = 0, at = 0;
        quint32 type = 0;
    } offsets, counts;
    for (quint64 i = 0; i < entries; ++i) {
        const quint64 entry = directory + 2 + i * 12;
        const quint32 tag = data.u16(entry, big), type = data.u16(entry + 2, big);
        const quint64 count = data.u32(entry + 4, big);
        const quint64 width = type == 3 ? 2 : 4;
        const Values values{count, count * width <= 4 ? entry + 8 : data.u32(entry + 8, big), type};
        if (tag == 273 || tag == 324)
            offsets = values;
        else if (tag == 279 || tag == 325)
            counts = values;
    }
    const auto valid = [](const Values& v) { return v.type == 3 || v.type == 4; };
    if (!valid(offsets) || !valid(counts) || offsets.count != counts.count)
        return offsets.count == 0 && counts.count == 0;
    const quint64 width = offsets.type == 3 ? 2 : 4, countWidth = counts.type == 3 ? 2 : 4;
    if (!data.has(offsets.at, offsets.count * width) || !data.has(counts.at, counts.count * countWidth))
        return false;
    for (quint64 i = 0; i < offsets.count; ++i) {
        const quint64 at = width == 2 ? data.u16(offsets.at + i * 2, big) : data.u32(offsets.at + i * 4, big);
        const quint64 length = countWidth == 2 ? data.u16(counts.at + i * 2, big) : data.u32(counts.at + i * 4, big);
        if (!data.has(at, length))
            return false;
    }
    return true;
}

}  // namespace

PictureBytesCheck::Verdict PictureBytesCheck::Judge(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    const Bytes data(bytes);
    bool whole = true;
    if (format == "jpeg")
        return CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()))
                == CJpegLoader::Verdict::Damaged
            ? Verdict::Damaged
            : Verdict::Whole;
    if (format == "png")
        whole = PngReachesItsEnd(data);
    else if (format == "gif")
        whole = GifReachesItsEnd(data) && GifDecodesEveryPixel(bytes);
    else if (format == "bmp")
        whole = BmpHoldsEveryRow(data);
    else if (format == "tiff")
        whole = TiffHoldsEveryStrip(data);
    else
        return Verdict::NotJudged;
    if (!whole)
        return Verdict::Damaged;
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(CDibRWQt::kAllocationLimitMB);
    // Decoded pictures are held at up to four bytes a pixel: a sound picture past the reader's
    // limit is too large, not damaged.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(CDibRWQt::kAllocationLimitMB) * 1024 * 1024)
        return Verdict::TooLarge;
    return reader.read().isNull() ? Verdict::Damaged : Verdict::Whole;
}
