#pragma once
// JPEG 2000 codestreams (".j2k") through OpenJPEG: grey and three-component colour images,
// written with one full-quality layer of the irreversible 9-7 wavelet.

#include <QString>

class CDib;

class CJ2kCodec {
public:
    struct Result {
        bool ok = false;
        QString error;   // "failed to decode J2K image!" or "wrong frame!" when the data are at fault
    };

    static inline const QString kDecodeFailed = QStringLiteral("failed to decode J2K image!");
    static inline const QString kWrongFrame = QStringLiteral("wrong frame!");

    // Reads the file into image (8-bit grey or 24-bit colour at 300 dpi). The image is empty
    // on failure; a file that cannot be opened fails without an error text.
    static Result Read(CDib& image, const QString& path);
    static Result Decode(CDib& image, const QByteArray& codestream);
    // Writes an 8- or 24-bit image; false for other depths or when nothing could be written.
    static bool Write(const CDib& image, const QString& path);
    static bool Encode(const CDib& image, QByteArray& codestream);
};
