#include "imaging/CJpegRowWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

struct FreeBuffer {
    void operator()(unsigned char* data) const { std::free(data); }
};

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

bool CJpegRowWriter::Supports(const QImage& picture)
{
    return !picture.isNull() && ColourSpaceOf(picture.format()) != JCS_UNKNOWN;
}

QByteArray CJpegRowWriter::Encode(const QImage& picture, int quality, int xDpi, int yDpi)
{
    if (!Supports(picture))
        return {};
    jpeg_compress_struct info{};
    ErrorExit errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.emit_message = Quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.in_color_space = ColourSpaceOf(picture.format());
    info.input_components = picture.format() == QImage::Format_RGB888 ? 3 : 4;
    jpeg_set_defaults(&info);
    if (xDpi > 0 && yDpi > 0) {
        info.density_unit = 1;
        info.X_density = DensityOf(xDpi);
        info.Y_density = DensityOf(yDpi);
    }
    jpeg_set_quality(&info, quality < 0 ? kDefaultQuality : std::min(quality, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::unique_ptr<unsigned char, FreeBuffer> output(buffer);
    return QByteArray(reinterpret_cast<const char*>(output.get()), qsizetype(size));
}
