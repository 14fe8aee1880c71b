#pragma once
// The reader-writer every image owns: JPEG 2000 codestreams (".j2k") go to the JPEG 2000 codec,
// everything else to the Qt image readers and writers.

#include "imaging/CDibReaderWriter.h"

class CDibRWOri : public CDibReaderWriter {
public:
    int TryOpen(const QString& path) override;
    int Read(CDib& image, const QString& path, int frame) override;
    int Write(const CDib& image, const QString& path, quint32 option) override;
    int GetImageInfo(const QString& path, DibImageInfo& info) override;
    int ReadScaled(CDib& image, const QString& path, int maxWidth, int maxHeight) override;
    int GetFrameCount(const QString& path) override;
    int ReadFromImage(CDib& image, const QImage& source) override;

    // True when the path names a JPEG 2000 codestream (ends in "j2k", any case).
    static bool IsJ2kPath(const QString& path);
};
