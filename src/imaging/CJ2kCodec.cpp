/*
 * Turns JPEG 2000 codestreams held in memory into CDib pictures and back, with OpenJPEG doing the
 * coding. Reading a file loads it whole and hands the bytes to the decoder; writing encodes to
 * memory first and opens the file only then. In both directions OpenJPEG reaches the bytes through
 * four callbacks that share one MemoryBuffer and its position. The decoder checks the declared
 * tiles before the header is read, the image area before the samples are decoded, and the
 * components before pixels are copied.
 */
#include "imaging/CJ2kCodec.h"

#include "imaging/CDib.h"
#include "foundation/OutputFile.h"

#include <QFile>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The decoder asks the codestream for no resolution: every decoded picture gets this one.
constexpr int kJ2kDpi = 300;
// An upper limit: Encode lowers it for small pictures.
constexpr int kResolutionLevels = 6;

// unique_ptr calls its deleter only for a pointer that is not null, so a return after a failed
// create destroys nothing.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using J2kImage = std::unique_ptr<opj_image_t, ImageDeleter>;

// Drops the message: whether a call failed is taken from its return value alone.
void Silent(const char*, void*) {}

void SilenceCodec(opj_codec_t* codec)
{
    opj_set_info_handler(codec, Silent, nullptr);
    opj_set_warning_handler(codec, Silent, nullptr);
    opj_set_error_handler(codec, Silent, nullptr);
}

// A stream over bytes in memory, for reading or for writing.
struct MemoryBuffer {
    // Borrowed: the array must outlive the stream that uses this buffer.
    QByteArray* bytes;
    // Stays between 0 and the size of bytes, which is why WriteBytes can leave no gap.
    qint64 position = 0;
};

// Gives what is left when less than count remains, and -1, OpenJPEG's sign for the end, only once
// nothing does. With 10 bytes and position 8, a request for 4 copies 2; the next gets -1.
OPJ_SIZE_T ReadBytes(void* out, OPJ_SIZE_T count, void* user)
{
    auto* buffer = static_cast<MemoryBuffer*>(user);
    const qint64 left = buffer->bytes->size() - buffer->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const qint64 n = std::min<qint64>(left, qint64(count));
    std::memcpy(out, buffer->bytes->constData() + buffer->position, size_t(n));
    buffer->position += n;
    return OPJ_SIZE_T(n);
}

// Grows the array only when the write passes its end, so a write after a seek back replaces bytes
// in place and keeps those behind them.
OPJ_SIZE_T WriteBytes(void* in, OPJ_SIZE_T count, void* user)
{
    auto* buffer = static_cast<MemoryBuffer*>(user);
    const qint64 end = buffer->position + qint64(count);
    if (end > buffer->bytes->size())
        buffer->bytes->resize(end);
    std::memcpy(buffer->bytes->data() + buffer->position, in, count);
    buffer->position = end;
    return count;
}

// Moves either way but stops at both ends, and returns the distance really moved: at position 90
// of 100, a skip of 20 gives 10.
OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user)
{
    auto* buffer = static_cast<MemoryBuffer*>(user);
    const qint64 target = std::clamp<qint64>(buffer->position + count, 0, buffer->bytes->size());
    const OPJ_OFF_T skipped = target - buffer->position;
    buffer->position = target;
    return skipped;
}

// The size itself is a valid target, the position just after the last byte; anything beyond is
// refused and leaves the position alone.
OPJ_BOOL SeekTo(OPJ_OFF_T offset, void* user)
{
    auto* buffer = static_cast<MemoryBuffer*>(user);
    if (offset < 0 || offset > buffer->bytes->size())
        return OPJ_FALSE;
    buffer->position = offset;
    return OPJ_TRUE;
}

// The stream keeps the address of buffer, so buffer must be declared before it and stay where it
// is. Without a free callback, destroying the stream leaves the bytes to their owner. The result
// is null when no stream could be made.
Stream MakeStream(MemoryBuffer& buffer, bool input)
{
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    opj_stream_set_user_data(stream.get(), &buffer, nullptr);
    if (input) {
        opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(buffer.bytes->size()));
        opj_stream_set_read_function(stream.get(), ReadBytes);
    } else {
        opj_stream_set_write_function(stream.get(), WriteBytes);
    }
    opj_stream_set_skip_function(stream.get(), SkipBytes);
    opj_stream_set_seek_function(stream.get(), SeekTo);
    return stream;
}

// A sample brought to 0..255: signed samples are shifted to unsigned, wider ones scaled down.
inline uchar ToByte(OPJ_INT32 sample, int precision, bool isSigned)
{
    // Held in 64 bits because adding the offset to a 31-bit sample could overflow 32. A signed
    // 8-bit -128 becomes 0 and 127 becomes 255; an unsigned 12-bit 4095 is shifted by 4 to 255.
    qint64 value = sample;
    if (isSigned)
        value += qint64(1) << (precision - 1);
    if (precision > 8)
        value >>= (precision - 8);
    return uchar(std::clamp<qint64>(value, 0, 255));
}

// OpenJPEG sets up every tile the SIZ segment declares while it reads the header, inside one call
// no stop can end: a codestream of a few hundred bytes declaring tens of thousands of tiny tiles
// holds it for seconds. Writers tile a picture in a few large tiles (one by default; an A4 page at
// 300 dpi in 64-pixel tiles makes about 2,200), so more tiles than this are refused unread.
constexpr quint64 kMostTiles = 4096;

// The caller makes sure that four bytes stand at at. Reading them as uchar keeps a byte of 0x80 or
// more from being sign-extended.
quint32 BigEndian32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The number of tiles the SIZ segment (which follows the start of codestream) declares, or 0
// where the segment is not there to read: OpenJPEG then refuses the codestream itself.
quint64 DeclaredTiles(const QByteArray& codestream)
{
    constexpr int kSizEnd = 4 + 2 + 2 + 8 * 4;  // SOC, SIZ marker, Lsiz, Rsiz, eight sizes
    if (codestream.size() < kSizEnd || uchar(codestream[0]) != 0xFF || uchar(codestream[1]) != 0x4F
        || uchar(codestream[2]) != 0xFF || uchar(codestream[3]) != 0x51)
        return 0;
    // The image's own left and top offsets, at bytes 16 and 20, are passed over: tiles are counted
    // from the tile grid's origin.
    const quint64 width = BigEndian32(codestream, 8), height = BigEndian32(codestream, 12);
    const quint64 tileWidth = BigEndian32(codestream, 24), tileHeight = BigEndian32(codestream, 28);
    const quint64 tileLeft = BigEndian32(codestream, 32), tileTop = BigEndian32(codestream, 36);
    // A zero tile size would divide by zero below, and an origin at or past the edge would wrap
    // the unsigned subtraction.
    if (tileWidth == 0 || tileHeight == 0 || width <= tileLeft || height <= tileTop)
        return 0;
    // Rounds up, since a partly filled tile counts too: 2480 by 3508 in tiles of 1024 gives 3 * 4
    // = 12. Each factor is below 2^32, so the product fits 64 bits.
    return ((width - tileLeft + tileWidth - 1) / tileWidth) * ((height - tileTop + tileHeight - 1) / tileHeight);
}

// The limits on prec keep the shifts in ToByte in range, and those on dx and dy guard Decode's
// divisions.
bool ComponentUsable(const opj_image_comp_t& component)
{
    return component.data && component.prec >= 1 && component.prec <= 31 && component.dx > 0 && component.dy > 0;
}

}  // namespace

CJ2kCodec::Result CJ2kCodec::Read(CDib& image, const QString& path)
{
    image.Free();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return Decode(image, bytes);
}

CJ2kCodec::Result CJ2kCodec::Decode(CDib& image, const QByteArray& codestream)
{
    image.Free();
    // Must come before opj_read_header, which is where the tiles are set up.
    if (DeclaredTiles(codestream) > kMostTiles)
        return {false, kDecodeFailed};
    // Shares the caller's data without copying them: MemoryBuffer wants a pointer that is not
    // const, but reading uses only constData, which does not detach.
    QByteArray bytes = codestream;
    MemoryBuffer buffer{&bytes};
    Stream stream = MakeStream(buffer, true);
    Codec codec(opj_create_decompress(OPJ_CODEC_J2K));
    if (!stream || !codec)
        return {};
    SilenceCodec(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return {false, kDecodeFailed};

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header))
        return {false, kDecodeFailed};
    // Takes ownership, so every return from here on frees the image; opj_decode later fills this
    // same object.
    J2kImage decoded(header);
    // An empty or reversed area would wrap the unsigned differences below.
    if (decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0 || decoded->numcomps == 0)
        return {false, kDecodeFailed};
    const qint64 area = qint64(decoded->x1 - decoded->x0) * qint64(decoded->y1 - decoded->y0);
    // Decoding holds four bytes per sample; refuse what would exceed the image size limit.
    if (area * 4 * qint64(std::min<OPJ_UINT32>(decoded->numcomps, 4)) > CDib::kMaxBufferBytes)
        return {false, kDecodeFailed};
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return {false, kDecodeFailed};

    const opj_image_comp_t* comps = decoded->comps;
    // The count is tested first, so comps[1] and comps[2] are touched only when they exist.
    // Signedness may differ between components, as ToByte is told it for each.
    const bool colour = decoded->numcomps == 3 && comps[0].dx == comps[1].dx && comps[1].dx == comps[2].dx
        && comps[0].dy == comps[1].dy && comps[1].dy == comps[2].dy && comps[0].prec == comps[1].prec
        && comps[1].prec == comps[2].prec;
    if (!colour && decoded->numcomps != 1)
        return {false, kWrongFrame};
    // Checked after decoding, because the sample data are not there before it.
    for (OPJ_UINT32 c = 0; c < decoded->numcomps; ++c)
        if (!ComponentUsable(comps[c]))
            return {false, kDecodeFailed};

    const OPJ_UINT32 dx = comps[0].dx, dy = comps[0].dy;
    // The area divided by the subsampling step, rounded up: a width of 5 with dx 2 gives (5 + 2 -
    // 1) / 2 = 3.
    const int width = int((qint64(decoded->x1) + dx - decoded->x0 - 1) / dx);
    const int height = int((qint64(decoded->y1) + dy - decoded->y0 - 1) / dy);
    if (!image.Create(width, height, colour ? 24 : 8, kJ2kDpi))
        return {};
    // A component's own size can differ from the one computed above, so copying stays within both
    // the picture and the samples.
    const int rows = std::min<qint64>(height, comps[0].h);
    const int cols = std::min<qint64>(width, comps[0].w);
    for (OPJ_UINT32 c = 0; c < decoded->numcomps; ++c) {
        const opj_image_comp_t& comp = comps[c];
        const int usableRows = std::min<qint64>(rows, comp.h), usableCols = std::min<qint64>(cols, comp.w);
        // Component 0 is red, 1 green, 2 blue; a CDib keeps blue first.
        const int byteOffset = colour ? 2 - int(c) : 0;
        const int step = colour ? 3 : 1;
        for (int y = 0; y < usableRows; ++y) {
            // Source rows are comp.w samples apart, even where fewer columns are used.
            const OPJ_INT32* in = comp.data + qint64(y) * comp.w;
            uchar* out = image.GetRow(y) + byteOffset;
            for (int x = 0; x < usableCols; ++x)
                out[x * step] = ToByte(in[x], int(comp.prec), comp.sgnd != 0);
        }
    }
    image.SetResolutionKnown(true);
    return {true, {}};
}

// A refusal before the clear below leaves codestream as it was; a failure after it may leave part
// of a stream, so the bytes count only when this returns true.
bool CJ2kCodec::Encode(const CDib& image, QByteArray& codestream)
{
    const int depth = image.GetBitCount();
    if (image.IsEmpty() || (depth != 8 && depth != 24))
        return false;
    const int components = depth == 24 ? 3 : 1;
    const int width = image.GetWidth(), height = image.GetHeight();

    opj_image_cmptparm_t componentParameters[3];
    std::memset(componentParameters, 0, sizeof componentParameters);
    for (int c = 0; c < components; ++c) {
        componentParameters[c].dx = 1;
        componentParameters[c].dy = 1;
        componentParameters[c].w = OPJ_UINT32(width);
        componentParameters[c].h = OPJ_UINT32(height);
        componentParameters[c].prec = 8;
        componentParameters[c].sgnd = 0;
    }
    J2kImage j2k(opj_image_create(OPJ_UINT32(components), componentParameters, components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!j2k)
        return false;
    // opj_image_create takes the component sizes but not the image area, which the encoder needs
    // as well.
    j2k->x0 = 0;
    j2k->y0 = 0;
    j2k->x1 = OPJ_UINT32(width);
    j2k->y1 = OPJ_UINT32(height);
    for (int c = 0; c < components; ++c) {
        // For red this is 2, so pixel 1 is read from byte 2 + 1 * 3 = 5 of the row.
        const int byteOffset = components == 3 ? 2 - c : 0;
        OPJ_INT32* out = j2k->comps[c].data;
        for (int y = 0; y < height; ++y) {
            const uchar* row = image.GetRow(y) + byteOffset;
            // The component's samples lie without padding between rows, so out runs on while row
            // is fetched anew for each line.
            for (int x = 0; x < width; ++x)
                *out++ = row[x * components];
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;   // one layer holding everything the coder produces
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 1;
    parameters.prog_order = OPJ_LRCP;
    // The colour transform mixes three components, so grey goes without it.
    parameters.tcp_mct = components == 3 ? 1 : 0;
    parameters.cblockw_init = 64;
    parameters.cblockh_init = 64;
    parameters.mode = 0;
    // A small picture cannot hold six levels; it gets as many as its shorter side allows.
    int levels = kResolutionLevels;
    // With a shorter side of 20, 20 >> 5 is 0 and 20 >> 4 is 1, which leaves five levels; a side
    // of one pixel leaves one.
    while (levels > 1 && (std::min(width, height) >> (levels - 1)) == 0)
        --levels;
    parameters.numresolution = levels;

    Codec codec(opj_create_compress(OPJ_CODEC_J2K));
    if (!codec)
        return false;
    SilenceCodec(codec.get());
    if (!opj_setup_encoder(codec.get(), &parameters, j2k.get()))
        return false;
    // WriteBytes overwrites from position 0 without shortening, so old bytes would otherwise
    // remain behind a shorter stream.
    codestream.clear();
    MemoryBuffer buffer{&codestream};
    Stream stream = MakeStream(buffer, false);
    if (!stream)
        return false;
    // The three calls must run in this order; the stream is complete only after opj_end_compress,
    // which writes out what is still buffered.
    if (!opj_start_compress(codec.get(), j2k.get(), stream.get()) || !opj_encode(codec.get(), stream.get())
        || !opj_end_compress(codec.get(), stream.get()))
        return false;
    return !codestream.isEmpty();
}

bool CJ2kCodec::Write(const CDib& image, const QString& path)
{
    QByteArray codestream;
    if (!Encode(image, codestream))
        return false;
    // Opened only after encoding succeeded, so a picture that cannot be encoded does not touch the
    // path; commit is reached only when every byte was accepted.
    OutputFile file(path);
    if (!file.open() || file.write(codestream) != codestream.size())
        return false;
    return file.commit();
}
