/*
 * Keeps one picture in a single owned buffer and fills, copies, shows, turns, reads and writes it.
 * Allocate and Adopt set pixels, size, depth and row length together and Free resets them
 * together, so a null buffer marks an empty image. File access goes through the reader-writer
 * object that each image owns. Drawing uses a QImage laid over the pixels, except for strongly
 * reduced bi-level pictures, whose black pixels are counted into grey levels.
 */
#include "imaging/CDib.h"

#include "imaging/CDibRWOri.h"
#include "imaging/CRotateProcessor.h"
#include "imaging/CRotator.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>

CDib::CDib()
    : m_readerWriter(std::make_unique<CDibRWOri>())
{
}

// Delegating to the default constructor gives the copy a reader-writer of its own, which
// assignment does not touch.
CDib::CDib(const CDib& other)
    : CDib()
{
    *this = other;
}

CDib& CDib::operator=(const CDib& other)
{
    m_strPath = other.m_strPath;
    if (&other == this)
        return *this;
    // Copy's result is dropped: when memory runs out, this image ends up empty with the path
    // already taken over.
    if (!other.IsEmpty())
        Copy(other);
    else if (!IsEmpty())
        Free();
    return *this;
}

CDib::~CDib() = default;

int CDib::Copy(const CDib& source)
{
    if (&source == this)
        return 1;
    if (source.IsEmpty()) {
        Free();
        return 0;
    }
    const bool made = source.m_nLayoutKind == PackedRows
        ? CreatePacked(source.m_nWidth, source.m_nHeight, source.m_nBitCount)
        : Create(source.m_nWidth, source.m_nHeight, source.m_nBitCount, source.m_nXDpi);
    if (!made)
        return 0;
    std::memcpy(m_pixels.get(), source.m_pixels.get(), size_t(source.GetBufferBytes()));
    // Both resolutions travel with the pixels: a copy of a 200 x 300 dpi image stays one.
    m_nXDpi = source.m_nXDpi;
    m_nYDpi = source.m_nYDpi;
    m_bResolutionKnown = source.m_bResolutionKnown;
    return 1;
}

qint64 CDib::PaddedRowBytes(int width, int bitsPerPixel)
{
    // Widening first keeps 3 * w from overflowing an int. Rows round up to 4 bytes: 33 one-bit
    // pixels take 8 bytes, 5 colour pixels take 16 instead of 15.
    const qint64 w = width;
    switch (bitsPerPixel) {
    case 1: return 4 * ((w + 31) / 32);
    case 8: return 4 * ((w + 3) / 4);
    case 24: return 4 * ((3 * w + 3) / 4);
    default: return 0;
    }
}

bool CDib::Allocate(int width, int height, int bitsPerPixel, qint64 rowBytes, bool cleared)
{
    if (width <= 0 || height <= 0 || rowBytes <= 0)
        return false;
    const qint64 bytes = qint64(height) * rowBytes;
    if (bytes > kMaxBufferBytes)
        return false;
    std::unique_ptr<uchar[]> pixels(new (std::nothrow) uchar[size_t(bytes)]);
    if (!pixels)
        return false;
    if (cleared)
        std::memset(pixels.get(), 0, size_t(bytes));
    // The default deleter has a null release, so this buffer goes back through delete[].
    m_pixels = Pixels(pixels.release());
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitsPerPixel;
    m_nRowBytes = rowBytes;
    return true;
}

int CDib::Create(int width, int height, int bitsPerPixel, int dpi)
{
    if (!IsEmpty() && width == m_nWidth && height == m_nHeight && bitsPerPixel == m_nBitCount) {
        std::memset(m_pixels.get(), 0, size_t(GetBufferBytes()));
        return 1;
    }
    // The old buffer goes before the new one is requested, so the two are not held at once; a
    // failure then leaves the image empty.
    Free();
    m_nLayoutKind = PaddedRows;
    const qint64 rowBytes = PaddedRowBytes(width, bitsPerPixel);
    if (rowBytes == 0 || !Allocate(width, height, bitsPerPixel, rowBytes, true))
        return 0;
    m_nXDpi = dpi;
    m_nYDpi = dpi;
    return 1;
}

int CDib::CreateFromRows(int width, int height, int bitsPerPixel, int dpi, const RowWriter& writeRow)
{
    Free();
    m_nLayoutKind = PaddedRows;
    const qint64 rowBytes = PaddedRowBytes(width, bitsPerPixel);
    // Not cleared, so writeRow has to fill every pixel byte; only the padding is cleared
    // afterwards.
    if (rowBytes == 0 || !Allocate(width, height, bitsPerPixel, rowBytes, false))
        return 0;
    for (int y = 0; y < height; ++y) {
        if (!writeRow(y, GetRow(y))) {
            Free();
            return 0;
        }
    }
    ClearPadding();
    m_nXDpi = dpi;
    m_nYDpi = dpi;
    return 1;
}

int CDib::Adopt(int width, int height, int bitsPerPixel, int dpi, uchar* pixels, PixelRelease release)
{
    Free();
    // Owned before the checks, so that the early return frees the pixels through release.
    Pixels adopted(pixels, CDibPixelsFree{release});
    m_nLayoutKind = PaddedRows;
    const qint64 rowBytes = PaddedRowBytes(width, bitsPerPixel);
    if (!adopted || width <= 0 || height <= 0 || rowBytes == 0 || qint64(height) * rowBytes > kMaxBufferBytes)
        return 0;
    m_pixels = std::move(adopted);
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitsPerPixel;
    m_nRowBytes = rowBytes;
    // This writes into the adopted buffer, which must therefore be writable and hold height *
    // rowBytes bytes.
    ClearPadding();
    m_nXDpi = dpi;
    m_nYDpi = dpi;
    return 1;
}

void CDib::ClearPadding()
{
    // Bytes that hold pixels, rounded up: 10 one-bit pixels use 2 of the 4 row bytes, so the other
    // 2 are cleared. The spare bits inside the second byte are left alone.
    const qint64 pixelBytes = (qint64(m_nWidth) * m_nBitCount + 7) / 8;
    if (pixelBytes == m_nRowBytes)
        return;
    for (int y = 0; y < m_nHeight; ++y)
        std::memset(GetRow(y) + pixelBytes, 0, size_t(m_nRowBytes - pixelBytes));
}

void CDibPixelsFree::operator()(uchar* pixels) const
{
    if (release)
        release(pixels);
    else
        delete[] pixels;
}

int CDib::CreatePacked(int width, int height, int bitsPerPixel)
{
    Free();
    m_nLayoutKind = PackedRows;
    // A one-bit row cannot be packed this way: bitsPerPixel / 8 would be 0.
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return 0;
    return Allocate(width, height, bitsPerPixel, qint64(width) * (bitsPerPixel / 8), true) ? 1 : 0;
}

// Leaves the path, layout kind and resolution as they were, and may be called on an empty image.
void CDib::Free()
{
    m_pixels.reset();
    m_nWidth = 0;
    m_nHeight = 0;
    m_nBitCount = 0;
    m_nRowBytes = 0;
}

int CDib::Load(const QString& path)
{
    Free();
    // No name, no file: a page cleared this way reads nothing (a reader would only complain).
    const int read = path.isEmpty() ? 0 : m_readerWriter->Read(*this, path, 0);
    m_strPath = path;
    // Drops whatever a failed read left behind; the path stays recorded.
    if (read != 1)
        Free();
    return read == 1 ? 0 : 1;
}

int CDib::Save(const QString& path, quint32 option)
{
    // The writer can also answer -1 for a depth it does not take; callers see 0 for that too.
    return m_readerWriter->Write(*this, path, option) == 1 ? 1 : 0;
}

QImage CDib::ImageView() const
{
    if (IsEmpty())
        return {};
    switch (m_nBitCount) {
    case 1: {
        QImage view(m_pixels.get(), m_nWidth, m_nHeight, m_nRowBytes, QImage::Format_Mono);
        // Index 1 has to be black here to match the meaning of a set bit.
        view.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        return view;
    }
    case 8:
        return QImage(m_pixels.get(), m_nWidth, m_nHeight, m_nRowBytes, QImage::Format_Grayscale8);
    case 24:
        return QImage(m_pixels.get(), m_nWidth, m_nHeight, m_nRowBytes, QImage::Format_BGR888);
    default:
        return {};
    }
}

int CDib::Draw(QPainter& painter, int x, int y, int width, int height, bool halftone) const
{
    if (IsEmpty())
        return -1;
    // The halving is in whole numbers: a picture 1001 pixels wide goes this way below a width of
    // 500. Zero and negative widths can get there too and draw nothing.
    if (m_nBitCount == 1 && width < m_nWidth / 2)
        return DrawGreyReduced(painter, x, y, width, height);
    if (width <= 0 || height <= 0)
        return 0;
    const QImage view = ImageView();
    const QRect target(x, y, width, height);
    if (width == m_nWidth && height == m_nHeight) {
        painter.drawImage(QPoint(x, y), view);
    } else if (halftone && width <= m_nWidth && height <= m_nHeight) {
        // An area-averaging reduction keeps thin strokes of a scan visible.
        painter.drawImage(QPoint(x, y), view.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        // Enlarging goes through the painter, which only computes the pixels it paints.
        painter.save();
        // Set between save and restore, so the caller's painter keeps its own hint.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, halftone);
        painter.drawImage(target, view);
        painter.restore();
    }
    return 0;
}

// A bi-level picture shown at under half its width: each output pixel is the count of black
// pixels in a block of the picture, shown as a grey level.
int CDib::DrawGreyReduced(QPainter& painter, int x, int y, int width, int height) const
{
    if (height <= 0 || width <= 0)
        return 0;
    // The block side comes from the height alone and is used across as well. 3300 rows shown as
    // 1100 give block 3 and 10 levels, one for each count from 0 to 9.
    int block = m_nHeight / height;
    int levels = block * block + 1;
    // A 16 x 16 block has 257 possible counts, one more than the palette holds. Levels therefore
    // stop at 256, and a fully black block is held at index 255 below.
    if (block > 16) {
        block = 16;
        levels = 256;
    }
    levels = std::min(levels, 256);

    QImage grey(width, height, QImage::Format_Indexed8);
    if (grey.isNull())
        return 0;
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    for (int k = 0; k < levels; ++k) {
        // With 10 levels, 4 black pixels give 255 - 102 = 153 and 9 give 26.
        const int level = 255 - (k * 255 / levels);
        palette[k] = qRgb(level, level, level);
    }
    grey.setColorTable(palette);

    for (int i = 0; i < height; ++i) {
        // The product is 64-bit because rows times i can pass the int range. Starts are spread
        // over the full height: 1000 rows shown as 300 start at 0, 3, 6, 10, so with block 3 row 9
        // is not counted.
        const int y0 = int(qint64(m_nHeight) * i / height);
        const int yEnd = std::min(y0 + block, m_nHeight);
        uchar* out = grey.scanLine(i);
        for (int j = 0; j < width; ++j) {
            const int x0 = int(qint64(m_nWidth) * j / width);
            const int xEnd = std::min(x0 + block, m_nWidth);
            int black = 0;
            for (int row = y0; row < yEnd; ++row) {
                const uchar* bits = GetRow(row);
                for (int col = x0; col < xEnd; ++col)
                    black += (bits[col >> 3] >> (7 - (col & 7))) & 1;
            }
            out[j] = uchar(std::min(black, levels - 1));
        }
    }
    painter.drawImage(QPoint(x, y), grey);
    return 0;
}

int CDib::Rotate(CDib* target, int mode, double angle)
{
    // A new rotator for each call, so no mode or angle carries over to the next turn.
    CRotator rotator(this);
    rotator.SetMode(mode);
    rotator.SetAngle(angle);
    return target ? rotator.ProcessTo(*target) : rotator.Process();
}

int CDib::RotateEx(CDib* target, int mode, double angle, int interpolate, int keepSize, int fillMode)
{
    CRotateProcessor processor(this);
    processor.SetMode(mode);
    processor.SetAngle(angle);
    processor.SetInterpolate(interpolate);
    processor.SetKeepSize(keepSize);
    processor.SetFillMode(fillMode);
    return target ? processor.ProcessTo(*target) : processor.Process();
}
