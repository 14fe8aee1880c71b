#pragma once
// The scans of JPEG data and the data cut after some of them, as a transfer that stopped between
// scans and was closed by a tool leaves them.

#include <QByteArray>

#include <vector>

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

}  // namespace testsupport
