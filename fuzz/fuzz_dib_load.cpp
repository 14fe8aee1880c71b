// CDib::Load over arbitrary bytes: the first byte chooses the file name's extension, so every
// reader (JPEG, PNG, BMP, TIFF, GIF, JPEG 2000) sees the same inputs. Under the "tif" name,
// JPEG data and whatever the readers refuse go on to CJpegLoader.
#include "FuzzInputFile.h"
#include "imaging/CRawImage.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kExtensions[] = {"jpg", "png", "bmp", "tif", "gif", "j2k"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_dib_load";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QString path = WriteFuzzInput(QStringLiteral("input.") + kExtensions[data[0] % 6], data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    CRawImage image;
    if (image.Load(path) == 0) {
        // A loaded picture must be whole: touch its last byte.
        volatile uchar last = image.GetRow(image.GetHeight() - 1)[image.GetRowBytes() - 1];
        (void)last;
    }
    QFile::remove(path);
    return 0;
}
