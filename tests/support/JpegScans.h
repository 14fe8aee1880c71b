#pragma once
// The scans of JPEG data; the data cut after some of them, as a transfer that stopped between
// scans and was closed by a tool leaves them; the data coded again with restart markers and fill
// before them, as some document scanners write them.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

// Where each scan's coded data begin (after its header) and end (the marker after them); restart
// markers belong to the data.
struct JpegScanData {
    qsizetype begin, end;
};

inline std::vector<JpegScanData> JpegScansOf(const QByteArray& jpeg)
{
    std::vector<JpegScanData> scans;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xD9)
            break;
        const qsizetype segmentEnd = at + 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
        if (marker != 0xDA) {
            at = segmentEnd;
            continue;
        }
        qsizetype end = segmentEnd;
        while (end + 1 < jpeg.size()
               && !(uchar(jpeg[end]) == 0xFF && uchar(jpeg[end + 1]) != 0 && (uchar(jpeg[end + 1]) & 0xF8) != 0xD0))
            ++end;
        scans.push_back({segmentEnd, end});
        at = end;
    }
    return scans;
}

// The data with the scans after the first count cut off and the end marker put back; empty when
// the data hold no more scans than that.
inline QByteArray JpegCutAfterScans(const QByteArray& jpeg, size_t count)
{
    const std::vector<JpegScanData> scans = JpegScansOf(jpeg);
    if (count == 0 || count >= scans.size())
        return {};
    return jpeg.left(scans[count - 1].end) + QByteArray("\xFF\xD9", 2);
}

// The same coefficients coded again with a restart marker after every row of blocks, as
// jpegtran -restart 1 codes them.
inline QByteArray JpegWithRestarts(const QByteArray& jpeg)
{
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    jpeg_error_mgr inErrors{}, outErrors{};
    in.err = jpeg_std_error(&inErrors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(jpeg.constData()), (unsigned long)jpeg.size());
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    out.err = jpeg_std_error(&outErrors);
    jpeg_create_compress(&out);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &buffer, &size);
    jpeg_copy_critical_parameters(&in, &out);
    out.restart_in_rows = 1;
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    const QByteArray coded(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return coded;
}

// The data with fill put before every restart marker of its scans.
inline QByteArray JpegWithFillBeforeRestarts(const QByteArray& jpeg, const QByteArray& fill)
{
    QByteArray filled = jpeg;
    const std::vector<JpegScanData> scans = JpegScansOf(jpeg);
    for (auto scan = scans.rbegin(); scan != scans.rend(); ++scan)  // from the end: places before stay put
        for (qsizetype at = scan->end - 2; at >= scan->begin; --at)
            if (uchar(jpeg[at]) == 0xFF && (uchar(jpeg[at + 1]) & 0xF8) == 0xD0)
                filled.insert(at, fill);
    return filled;
}

// The scan as grey JPEG data.
inline QByteArray GreyJpeg(const QByteArray& scan)
{
    QByteArray grey;
    QBuffer buffer(&grey);
    buffer.open(QIODevice::WriteOnly);
    QImage::fromData(scan).convertToFormat(QImage::Format_Grayscale8).save(&buffer, "JPEG", 85);
    return grey;
}

}  // namespace testsupport
