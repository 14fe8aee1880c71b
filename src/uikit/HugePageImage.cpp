#include "uikit/HugePageImage.h"

#include <sys/mman.h>

#include <cstdlib>

namespace uikit {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

void FreePixels(void* pixels)
{
    std::free(pixels);
}

}  // namespace

QImage AllocateHugePageImage(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // QImage's own line length: whole 32-bit words.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) >> 5) << 2;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    auto* pixels = static_cast<uchar*>(std::aligned_alloc(kHugePage, rounded));
    if (!pixels)
        return {};
    // Advice only: a kernel without transparent huge pages keeps small ones.
    madvise(pixels, rounded, MADV_HUGEPAGE);
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, FreePixels, pixels);
    if (image.isNull())
        std::free(pixels);
    return image;
}

}  // namespace uikit
