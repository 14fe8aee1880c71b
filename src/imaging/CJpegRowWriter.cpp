#include "imaging/CJpegRowWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// What Qt's writer uses when no quality is asked for.
constexpr int kDefaultQuality = 75;

struct ErrorExit {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

J_COLOR_SPACE ColourSpaceOf(QImage::Format format)
{
    // RGB32 words are 0xffRRGGBB, stored little-endian as blue, green, red, unused.
    if (format == QImage::Format_RGB32)
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    if (format == QImage::Format_RGB888)
        return JCS_RGB;
    return JCS_UNKNOWN;
}

UINT16 DensityOf(int dpi)
{
    return UINT16(std::clamp(dpi, 0, 65535));
}

}  // namespace

// The library's state: each call into it sets its own jump target, as an error leaves the call
// by longjmp; after an error only destruction is left.
struct CJpegRowWriter::Encoder {
    jpeg_compress_struct info{};
    ErrorExit errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPROW> rows;
    QImage::Format format = QImage::Format_Invalid;
    bool created = false;
    bool failed = false;

    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool CJpegRowWriter::Supports(const QImage& picture)
{
    return !picture.isNull() && ColourSpaceOf(picture.format()) != JCS_UNKNOWN;
}

QByteArray CJpegRowWriter::Encode(const QImage& picture, int quality, int xDpi, int yDpi)
{
    if (!Supports(picture))
        return {};
    CJpegRowWriter writer(picture.width(), picture.height(), picture.format(), quality, xDpi, yDpi);
    return writer.Write(picture) ? writer.Finish() : QByteArray();
}

CJpegRowWriter::CJpegRowWriter(int width, int height, QImage::Format format, int quality, int xDpi, int yDpi)
    : m_encoder(std::make_unique<Encoder>())
{
    Encoder& e = *m_encoder;
    e.format = format;
    if (width <= 0 || height <= 0 || ColourSpaceOf(format) == JCS_UNKNOWN) {
        e.failed = true;
        return;
    }
    e.info.err = jpeg_std_error(&e.errors.manager);
    e.errors.manager.error_exit = JumpOut;
    e.errors.manager.emit_message = Quiet;
    if (setjmp(e.errors.jump)) {
        e.failed = true;
        return;
    }
    jpeg_create_compress(&e.info);
    e.created = true;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.in_color_space = ColourSpaceOf(format);
    e.info.input_components = format == QImage::Format_RGB888 ? 3 : 4;
    jpeg_set_defaults(&e.info);
    if (xDpi > 0 && yDpi > 0) {
        e.info.density_unit = 1;
        e.info.X_density = DensityOf(xDpi);
        e.info.Y_density = DensityOf(yDpi);
    }
    jpeg_set_quality(&e.info, quality < 0 ? kDefaultQuality : std::min(quality, 100), TRUE);
    jpeg_start_compress(&e.info, TRUE);
}

CJpegRowWriter::~CJpegRowWriter() = default;

bool CJpegRowWriter::Write(const QImage& band)
{
    Encoder& e = *m_encoder;
    if (e.failed || band.isNull() || band.format() != e.format || band.width() < int(e.info.image_width)) {
        e.failed = true;
        return false;
    }
    if (setjmp(e.errors.jump)) {
        e.failed = true;
        return false;
    }
    // The band's rows go to the encoder together: it then converts and compresses them in runs.
    // (The row list is the encoder's own: a jump out of the library must leave nothing to free.)
    const int rows = std::min(band.height(), int(e.info.image_height - e.info.next_scanline));
    e.rows.resize(std::size_t(std::max(rows, 0)));
    for (int y = 0; y < rows; ++y)
        e.rows[std::size_t(y)] = const_cast<JSAMPROW>(band.constScanLine(y));
    for (int written = 0; written < rows;) {
        const JDIMENSION taken = jpeg_write_scanlines(&e.info, e.rows.data() + written, JDIMENSION(rows - written));
        if (taken == 0) {
            e.failed = true;
            return false;
        }
        written += int(taken);
    }
    return true;
}

QByteArray CJpegRowWriter::Finish()
{
    Encoder& e = *m_encoder;
    if (e.failed || e.info.next_scanline < e.info.image_height)
        return {};
    if (setjmp(e.errors.jump)) {
        e.failed = true;
        return {};
    }
    jpeg_finish_compress(&e.info);
    return QByteArray(reinterpret_cast<const char*>(e.buffer), qsizetype(e.size));
}
