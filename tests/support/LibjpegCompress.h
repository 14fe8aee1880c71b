#pragma once
// JPEG data written by libjpeg's own coder in this process: rows of `components` channels in
// `space`, at `quality` (0: libjpeg's default), with whatever else `setUp` asks of the
// compressor after its defaults are set.

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace testsupport {

inline QByteArray LibjpegCompress(int width, int height, int components, J_COLOR_SPACE space, int quality,
                                  const std::function<const uchar*(int)>& rowAt,
                                  const std::function<void(jpeg_compress_struct&)>& setUp = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    if (quality > 0)
        jpeg_set_quality(&info, quality, TRUE);
    if (setUp)
        setUp(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(rowAt(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray data(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return data;
}

}  // namespace testsupport
