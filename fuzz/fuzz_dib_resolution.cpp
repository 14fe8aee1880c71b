// The header resolution reader over arbitrary bytes (JPEG JFIF/EXIF, PNG, BMP, TIFF).
#include "imaging/CImageResolutionReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input size lets the sanitizer catch any read past the end.
    std::vector<uchar> bytes(data, data + size);
    const ImageResolution resolution = CImageResolutionReader::FromBytes(bytes.data(), qint64(bytes.size()));
    if (resolution.declared && (resolution.xDpi <= 0 || resolution.yDpi <= 0))
        __builtin_trap();
    return 0;
}
