#pragma once
// The program's raster image: 1-, 8- or 24-bit pixels in one buffer, rows from the top down.
//   1 bit:  eight pixels per byte, leftmost pixel in the most significant bit, a set bit is black.
//   8 bit:  one grey level per byte, 0 black to 255 white, no palette.
//   24 bit: blue, green, red.
// Rows are padded to a multiple of 4 bytes (layout 1) unless the image is a packed copy (layout 2).

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QPainter;
class CDibReaderWriter;

// Frees an image's pixels as they were allocated: with delete[], or by the library that drew them.
struct CDibPixelsFree {
    void (*release)(uchar* pixels) = nullptr;   // null: allocated with new[]
    void operator()(uchar* pixels) const;
};

class CDib {
public:
    enum LayoutKind { PaddedRows = 1, PackedRows = 2 };

    // Largest pixel buffer an image may hold; larger requests fail like a failed allocation.
    static constexpr qint64 kMaxBufferBytes = qint64(1) << 30;

    CDib();
    CDib(const CDib& other);
    CDib& operator=(const CDib& other);
    virtual ~CDib();

    // Copies the pixels (not the path) of source. 0 when source is empty (this image is then
    // freed), 1 otherwise.
    int Copy(const CDib& source);

    // An image of the given size and depth (1, 8 or 24). With the current size and depth the
    // buffer is kept and cleared. 1 on success, 0 on a bad depth or size or when memory runs out.
    int Create(int width, int height, int bitsPerPixel, int dpi);
    // Writes the pixels of one row (its first (width x depth + 7) / 8 bytes); false gives up.
    using RowWriter = std::function<bool(int row, uchar* pixels)>;
    // An image of the given size and depth (1, 8 or 24) whose rows writeRow writes, from the top
    // down, into memory that is not cleared first; the padding after each row's pixels is cleared.
    // 1 on success; 0 on a bad depth or size, when memory runs out or when writeRow gives up (the
    // image is then empty).
    int CreateFromRows(int width, int height, int bitsPerPixel, int dpi, const RowWriter& writeRow);
    // Frees pixels that another library allocated.
    using PixelRelease = decltype(CDibPixelsFree::release);
    // Takes over pixels that another library drew in this image's own layout (padded rows of the
    // given size and depth, from the top down): the image is those pixels, without a copy, and
    // release frees them when the image no longer holds them. The padding after each row's pixels
    // is cleared. 1 on success; 0 on a bad depth or size, and the pixels are then freed at once.
    int Adopt(int width, int height, int bitsPerPixel, int dpi, uchar* pixels, PixelRelease release);
    // Packed rows of width x (bits / 8) bytes: 8- and 24-bit only. 1 on success, 0 on failure.
    int CreatePacked(int width, int height, int bitsPerPixel);
    void Free();

    // Reads the file (frame 0). 0 when loaded, 1 when not (the image is then empty).
    int Load(const QString& path);
    // Writes the file in the format of its extension; the option word's high byte selects the
    // parameter (1 compression, 2 JPEG quality), the low byte carries its value.
    // 1 when the file was written, 0 when it was not.
    int Save(const QString& path, quint32 option);

    // Draws the image into the rectangle. -1 when the image is empty, otherwise 0.
    int Draw(QPainter& painter, int x, int y, int width, int height, bool halftone) const;

    // Turns the image into target, or in place when target is null. Modes: 1 quarter turn
    // clockwise, 2 half turn, 3 quarter turn counter-clockwise, other: a free angle given as a
    // slope (Rotate) or in radians (RotateEx).
    int Rotate(CDib* target, int mode, double angle);
    int RotateEx(CDib* target, int mode, double angle, int interpolate, int keepSize, int fillMode);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitCount() const { return m_nBitCount; }
    qint64 GetRowBytes() const { return m_nRowBytes; }
    int GetLayoutKind() const { return m_nLayoutKind; }
    bool IsEmpty() const { return !m_pixels; }
    QString GetPath() const { return m_strPath; }

    int GetXDpi() const { return m_nXDpi; }
    int GetYDpi() const { return m_nYDpi; }
    void SetDpi(int xDpi, int yDpi) { m_nXDpi = xDpi; m_nYDpi = yDpi; }
    bool IsResolutionKnown() const { return m_bResolutionKnown; }
    void SetResolutionKnown(bool known) { m_bResolutionKnown = known; }

    uchar* GetRow(int row) { return m_pixels.get() + qint64(row) * m_nRowBytes; }
    const uchar* GetRow(int row) const { return m_pixels.get() + qint64(row) * m_nRowBytes; }
    uchar* GetBits() { return m_pixels.get(); }
    const uchar* GetBits() const { return m_pixels.get(); }
    qint64 GetBufferBytes() const { return qint64(m_nHeight) * m_nRowBytes; }

    // A QImage over this image's own pixels (no copy): Mono with white 0 and black 1,
    // Grayscale8 or BGR888. Null when the image is empty. Valid until the image changes.
    QImage ImageView() const;

    // Padded row bytes of the given width and depth; 0 for a depth other than 1, 8 or 24.
    static qint64 PaddedRowBytes(int width, int bitsPerPixel);

private:
    bool Allocate(int width, int height, int bitsPerPixel, qint64 rowBytes, bool cleared);
    int DrawGreyReduced(QPainter& painter, int x, int y, int width, int height) const;

    using Pixels = std::unique_ptr<uchar[], CDibPixelsFree>;

    void ClearPadding();

    QString m_strPath;
    Pixels m_pixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    qint64 m_nRowBytes = 0;
    int m_nLayoutKind = PaddedRows;
    bool m_bResolutionKnown = false;
    int m_nXDpi = 0;
    int m_nYDpi = 0;
    std::unique_ptr<CDibReaderWriter> m_readerWriter;
};
