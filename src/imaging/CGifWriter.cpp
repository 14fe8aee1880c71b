/*
 * Encodes a picture as a single-image GIF in memory and only then writes it to disk, so a failed
 * encoding never gets as far as opening the output file. Write checks depth and size, Encode
 * drives giflib, and each row passes through IndexRow, which turns pixels into palette indexes.
 * MakePalette and the index code must agree on the order of the palette.
 */
#include "imaging/CGifWriter.h"

#include "imaging/CDib.h"
#include "foundation/OutputFile.h"

#include <QByteArray>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;
// The greys fill what the cube leaves of 256 entries: 256 - 216 = 40. giflib makes a colour map
// only for a power of two, so the two parts must add up to 256.
constexpr int kGreyLevels = 256 - kCubeSize;
// GIF stores width and height in 16 bits each.
constexpr int kMaxGifSide = 65535;

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

struct GifDeleter {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

int AppendToBuffer(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the QByteArray that Encode passes to EGifOpen; it must outlive the GIF handle,
    // since closing writes too.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    // giflib takes any count other than length as a failed write.
    return length;
}

ColorMap MakePalette(int depth)
{
    std::vector<GifColorType> colours;
    if (depth == 1) {
        // Index 0 is white and 1 is black, so the bits of a 1-bit row serve as indexes unchanged.
        colours = {{255, 255, 255}, {0, 0, 0}};
    } else if (depth == 8) {
        for (int k = 0; k < 256; ++k)
            colours.push_back({GifByteType(k), GifByteType(k), GifByteType(k)});
    } else {
        // Blue runs fastest, giving index (r * 6 + g) * 6 + b, which NearestColour computes.
        for (int r = 0; r < kCubeLevels; ++r)
            for (int g = 0; g < kCubeLevels; ++g)
                for (int b = 0; b < kCubeLevels; ++b)
                    colours.push_back({GifByteType(r * 51), GifByteType(g * 51), GifByteType(b * 51)});
        for (int k = 0; k < kGreyLevels; ++k) {
            const auto level = GifByteType(k * 255 / (kGreyLevels - 1));
            colours.push_back({level, level, level});
        }
    }
    return ColorMap(GifMakeMapObject(int(colours.size()), colours.data()));
}

int Square(int v) { return v * v; }

// Nearest entry of the fixed palette: the nearest cube colour or the nearest grey.
GifPixelType NearestColour(int blue, int green, int red)
{
    const int r = (red * (kCubeLevels - 1) + 127) / 255;
    const int g = (green * (kCubeLevels - 1) + 127) / 255;
    const int b = (blue * (kCubeLevels - 1) + 127) / 255;
    const int cubeDistance = Square(red - r * 51) + Square(green - g * 51) + Square(blue - b * 51);
    // Grey 128 gives k = (384 * 39 + 382) / 765 = 20 and level 130, distance 12; the cube offers
    // 153, distance 1875, so the result is 216 + 20 = 236. On a tie, as for pure white, the cube
    // entry is taken.
    const int k = ((red + green + blue) * (kGreyLevels - 1) + 382) / 765;
    const int level = k * 255 / (kGreyLevels - 1);
    const int greyDistance = Square(red - level) + Square(green - level) + Square(blue - level);
    if (greyDistance < cubeDistance)
        return GifPixelType(kCubeSize + k);
    return GifPixelType((r * kCubeLevels + g) * kCubeLevels + b);
}

void IndexRow(const CDib& image, int y, std::vector<GifPixelType>& line)
{
    const uchar* row = image.GetRow(y);
    const int width = image.GetWidth();
    switch (image.GetBitCount()) {
    case 1:
        for (int x = 0; x < width; ++x)
            line[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            line[x] = row[x];
        break;
    default:
        for (int x = 0; x < width; ++x)
            line[x] = NearestColour(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        break;
    }
}

bool Encode(const CDib& image, QByteArray& out)
{
    const int depth = image.GetBitCount();
    const ColorMap palette = MakePalette(depth);
    if (!palette)
        return false;
    int error = 0;
    std::unique_ptr<GifFileType, GifDeleter> gif(EGifOpen(&out, AppendToBuffer, &error));
    if (!gif)
        return false;
    const int width = image.GetWidth(), height = image.GetHeight();
    // The null map makes the image use the screen's palette.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, palette.get()) != GIF_OK
        || EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) != GIF_OK)
        return false;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        IndexRow(image, y, line);
        if (EGifPutLine(gif.get(), line.data(), width) != GIF_OK)
            return false;
    }
    // release() keeps the deleter from closing the handle a second time. Closing writes the GIF
    // trailer, so its result counts, unlike on the early returns.
    const bool closed = EGifCloseFile(gif.release(), &error) == GIF_OK;
    return closed;
}

}  // namespace

bool CGifWriter::Write(const CDib& image, const QString& path)
{
    const int depth = image.GetBitCount();
    if (image.IsEmpty() || (depth != 1 && depth != 8 && depth != 24))
        return false;
    if (image.GetWidth() > kMaxGifSide || image.GetHeight() > kMaxGifSide)
        return false;
    QByteArray encoded;
    if (!Encode(image, encoded))
        return false;
    OutputFile file(path);
    if (!file.open() || file.write(encoded) != encoded.size())
        return false;
    return file.commit();
}
