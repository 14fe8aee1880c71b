#pragma once
// Whether a picture file held in memory is whole, as the viewer decodes it: its data reach as
// far as the file says they do (a cut file is drawn by some readers with its last rows blank)
// and its reader takes it. JPEG data are judged by CJpegLoader's check; PNG, BMP, GIF and TIFF
// data by their own structure and Qt's readers.

#include <QByteArray>

class PictureBytesCheck {
public:
    enum class Verdict {
        Whole,
        Damaged,    // cut short, or refused by its reader
        NotJudged,  // no format the viewer decodes
        TooLarge,   // whole, but larger than any picture the viewer decodes
    };
    static Verdict Judge(const QByteArray& bytes);
};
