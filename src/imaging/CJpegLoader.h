#pragma once
// Decodes a JPEG file with libjpeg into a 24-bit image at 300 dpi, whatever resolution the file
// declares: grey data become equal blue, green and red, colour data blue, green, red. The image
// reader falls back on it for files named like TIFF files that hold JPEG data.

#include <QString>
#include <QtGlobal>

#include <cstddef>

class CDib;

class CJpegLoader {
public:
    virtual ~CJpegLoader() = default;

    // 1 when the file was decoded into image, every row from the file's data, whatever the
    // coding (baseline, progressive, arithmetic, restart markers, any sampling): a file libjpeg
    // decodes without a word is taken. A file lacking only its end marker is read, and so are
    // fill bytes (0x00, 0xFF) before a marker, the zeros an arithmetic coder leaves out at a
    // scan's end and refinement scans a progressive script leaves out. 0 where libjpeg errs or
    // warns about the data (it cannot be opened, holds no JPEG data, ends before its last row or
    // breaks off, also when an end marker follows the cut, holds codes no table holds, a restart
    // marker out of turn, a broken progression or bytes other than fill before a marker), where
    // a sequential Huffman scan has coded data left that the decoder never used, where it ends
    // before some scan coded each component and each coefficient band, has a channel count
    // other than 1 or 3 or is too large; the image is then empty. The option is not used.
    int Load(CDib& image, const QString& path, int option);

    enum class Verdict {
        Decoded,
        Damaged,   // the data end before the last row or coefficient, or are corrupt: no decoder may take it
        NotTaken,  // not JPEG data, CMYK or YCCK, too large: another decoder may try
    };
    // Decodes JPEG bytes in memory as the image reader keeps them: grey data as 8-bit grey,
    // colour data as 24-bit blue, green, red; the resolution is left to the caller. On the same
    // faults as Load the image is empty; the data of a CMYK file are read through to tell
    // Damaged from NotTaken.
    static Verdict DecodeInMemory(CDib& image, const uchar* data, size_t size);
    // Reads the coded data through at an eighth of the size and keeps no row, for JPEG data that
    // are passed on as they are (a sequential Huffman file whose codes a walk found sound is read
    // with its coded data blanked): Damaged on the same faults of the data as DecodeInMemory,
    // NotTaken for data that are no JPEG or have a channel count other than 1 or 3, Decoded
    // otherwise. The picture's size is not judged: the data are never held as a picture.
    static Verdict CheckInMemory(const uchar* data, size_t size);

    static constexpr int kDpi = 300;
};
