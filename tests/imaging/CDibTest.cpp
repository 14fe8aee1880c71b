/*
 * Checks the pixel buffer behind CRawImage: how its rows are laid out, when memory is kept,
 * cleared, adopted or freed, what copies carry along, and how a picture is drawn. The tests build
 * small images with the imagingtest helpers or byte by byte, run one operation and read the pixels
 * back. Return values differ by method: the Create family, Adopt, Copy and Save give 1 for success
 * and 0 for failure, whereas Load gives 0 for success and Draw gives 0, or -1 for an empty image.
 * Several tests reuse an image that already holds a picture, because a failed operation must leave
 * it empty rather than with old pixels.
 */
#include "ImagingTestImages.h"

#include "imaging/CDib.h"
#include "imaging/CRawImage.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using namespace imagingtest;

TEST(CDib, RowBytesArePaddedToFourBytes)
{
    struct Case { int width, depth; qint64 rowBytes; };
    // A row is rounded up to whole bytes and then to a multiple of four. 33 pixels of 1 bit need 5
    // bytes and take 8; 5 pixels of 24 bits need 15 and take 16; 32 pixels of 1 bit need exactly 4
    // and get no padding.
    for (const Case& c : {Case{33, 1, 8}, Case{5, 8, 8}, Case{5, 24, 16}, Case{32, 1, 4}, Case{4, 24, 12}}) {
        CRawImage image;
        ASSERT_EQ(image.Create(c.width, 3, c.depth, 300), 1);
        EXPECT_EQ(image.GetRowBytes(), c.rowBytes) << c.width << " x " << c.depth;
    }
}

TEST(CDib, NewImagesAreBlackOrWhiteAndCreateAgainClears)
{
    CRawImage image;
    ASSERT_EQ(image.Create(10, 4, 24, 150), 1);
    EXPECT_EQ(Pixel24(image, 3, 2), QColor(0, 0, 0));
    SetPixel24(image, 3, 2, 9, 9, 9);
    image.SetDpi(72, 73);
    const uchar* buffer = image.GetBits();

    // The size is unchanged, so the buffer is reused but its pixels are cleared. The 600 passed
    // here is not applied: 72 and 73 stay, and a caller who wants another resolution must call
    // SetDpi.
    ASSERT_EQ(image.Create(10, 4, 24, 600), 1);
    EXPECT_EQ(image.GetBits(), buffer) << "same size keeps the buffer";
    EXPECT_EQ(Pixel24(image, 3, 2), QColor(0, 0, 0));
    EXPECT_EQ(image.GetXDpi(), 72) << "same size keeps the resolutions";
    EXPECT_EQ(image.GetYDpi(), 73);

    // The first pass starts from a valid 10 x 4 image, so it shows that a refused depth also drops
    // the picture held before.
    for (int depth : {4, 32, 0}) {
        EXPECT_EQ(image.Create(10, 4, depth, 300), 0);
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetWidth(), 0);
    }
    EXPECT_EQ(image.Create(-1, 4, 8, 300), 0);
}

// Rows written by the caller into memory that is not cleared first: each row is asked for once,
// from the top down, and the padding after its pixels is cleared whatever the memory held.
TEST(CDib, CreateFromRowsTakesEachRowOnceAndClearsThePadding)
{
    struct Case { int width, depth; qint64 pixelBytes; };
    // Each case has padding to look at: 15 of 16 bytes, 5 of 8 and 5 of 8 are pixels.
    for (const Case& c : {Case{5, 24, 15}, Case{5, 8, 5}, Case{33, 1, 5}}) {
        CRawImage image;
        ASSERT_EQ(image.Create(c.width, 3, c.depth, 300), 1);
        std::memset(image.GetBits(), 0xA5, size_t(image.GetBufferBytes()));   // the memory a new buffer may hold
        // The allocator may hand this block straight back for the next buffer of the same size.
        // Padding left uncleared could then show as 0xA5 instead of being zero by luck.
        image.Free();
        std::vector<int> asked;
        const auto writeRow = [&](int y, uchar* row) {
            asked.push_back(y);
            // The fill value depends on the row, so rows stored in the wrong order would show. The
            // writer touches the pixel bytes alone and leaves the padding to CreateFromRows.
            std::memset(row, 0x10 + y, size_t(c.pixelBytes));
            return true;
        };
        ASSERT_EQ(image.CreateFromRows(c.width, 3, c.depth, 150, writeRow), 1);
        EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(image.GetXDpi(), 150);
        EXPECT_EQ(image.GetRowBytes(), CDib::PaddedRowBytes(c.width, c.depth));
        for (int y = 0; y < 3; ++y)
            for (qint64 i = 0; i < image.GetRowBytes(); ++i)
                ASSERT_EQ(image.GetRow(y)[i], i < c.pixelBytes ? 0x10 + y : 0) << c.depth << " row " << y << " byte " << i;
    }

    CRawImage image;
    int rows = 0;
    // The writer accepts rows 0 and 1 and refuses row 2, so it is called three times and rows 3
    // and 4 are not asked for.
    EXPECT_EQ(image.CreateFromRows(4, 5, 24, 300, [&](int y, uchar*) { ++rows; return y < 2; }), 0) << "a writer that gives up";
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.CreateFromRows(4, 5, 32, 300, [](int, uchar*) { return true; }), 0);
    EXPECT_EQ(image.CreateFromRows(40000, 40000, 24, 300, [](int, uchar*) { return true; }), 0);
    EXPECT_TRUE(image.IsEmpty());
}

// Pixels another library drew become the image as they are, their padding cleared, and are freed
// by that library's own release, also when the image refuses them.
TEST(CDib, AdoptedPixelsAreTheImageAndFreedByTheirRelease)
{
    // Static, so that the release lambda can reach it without a capture. It outlives the test
    // body, hence the clear at the end.
    static std::vector<uchar*> released;
    const CDib::PixelRelease release = [](uchar* pixels) {
        released.push_back(pixels);
        std::free(pixels);
    };
    // Uses malloc because the release calls free. The fill of 0xEE makes the padding non-zero
    // before it is adopted.
    const auto drawn = [](qint64 bytes) {
        auto* pixels = static_cast<uchar*>(std::malloc(size_t(bytes)));
        std::memset(pixels, 0xEE, size_t(bytes));
        return pixels;
    };
    {
        CRawImage image;
        // 5 pixels of 24 bits take 15 bytes, padded to 16, for 3 rows. Adopt expects this padded
        // layout, and byte 15 of each row must turn to 0.
        uchar* pixels = drawn(3 * 16);
        ASSERT_EQ(image.Adopt(5, 3, 24, 200, pixels, release), 1);
        EXPECT_EQ(image.GetBits(), pixels);
        EXPECT_EQ(QSize(image.GetWidth(), image.GetHeight()), QSize(5, 3));
        EXPECT_EQ(image.GetXDpi(), 200);
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(image.GetRow(y)[i], i < 15 ? 0xEE : 0) << y << " " << i;
        // The copy gets a buffer of its own, so its end adds nothing to the released list.
        CRawImage copy(image);
        EXPECT_NE(copy.GetBits(), pixels);
        EXPECT_TRUE(released.empty());
        ASSERT_EQ(image.Create(2, 2, 8, 300), 1) << "a new buffer frees the adopted one";
        EXPECT_EQ(released, (std::vector<uchar*>{pixels}));
        ASSERT_EQ(image.Adopt(4, 2, 8, 300, drawn(8), release), 1);
    }
    EXPECT_EQ(released.size(), 2u) << "freed with the image";
    CRawImage image;
    // Ownership passes even when Adopt returns 0. The caller must not free the pixels afterwards,
    // or they would be freed twice.
    EXPECT_EQ(image.Adopt(4, 2, 32, 300, drawn(32), release), 0);
    EXPECT_EQ(image.Adopt(0, 2, 8, 300, drawn(8), release), 0);
    EXPECT_EQ(released.size(), 4u) << "refused pixels are freed at once";
    EXPECT_TRUE(image.IsEmpty());
    released.clear();
}

TEST(CDib, BufferOverOneGigabyteFailsLikeAFailedAllocation)
{
    CRawImage image;
    // A row takes 40000 * 3 = 120,000 bytes, so the buffer would need 4,800,000,000. Computed in
    // 32 bits this would wrap to 505,032,704, which is under the limit, so the size has to be
    // worked out in a wider type.
    EXPECT_EQ(image.Create(40000, 40000, 24, 300), 0);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.CreatePacked(100000, 100000, 8), 0);
}

TEST(CDib, CopyAndAssignment)
{
    const QString folder = testsupport::FreshFolder("dib-copy");
    CRawImage original = Pattern(7, 5, 24, 200);
    // The two resolutions differ so that swapped axes, or one value used for both, would show.
    original.SetDpi(200, 100);
    ASSERT_EQ(original.Save(folder + "/p.png", 3), 1);
    CRawImage loaded;
    ASSERT_EQ(loaded.Load(folder + "/p.png"), 0);

    CRawImage copied(loaded);
    EXPECT_EQ(copied.GetPath(), folder + "/p.png");
    EXPECT_TRUE(SamePixels(copied, loaded));
    EXPECT_EQ(copied.GetXDpi(), 200);
    EXPECT_EQ(copied.GetYDpi(), 100);

    CRawImage assigned = Pattern(7, 5, 24);   // same size: must still take the source's resolution
    assigned = loaded;
    EXPECT_EQ(assigned.GetPath(), folder + "/p.png");
    EXPECT_EQ(assigned.GetYDpi(), 100);
    EXPECT_NE(assigned.GetBits(), loaded.GetBits());

    CRawImage viaCopy;
    // Copy takes the pixels but leaves the path empty, unlike the copy constructor and the
    // assignment, which carry it over.
    EXPECT_EQ(viaCopy.Copy(loaded), 1);
    EXPECT_TRUE(viaCopy.GetPath().isEmpty());
    EXPECT_TRUE(SamePixels(viaCopy, loaded));

    // Copying an image onto itself must keep the pixels; freeing the target first would destroy
    // the source.
    EXPECT_EQ(viaCopy.Copy(viaCopy), 1);
    EXPECT_TRUE(SamePixels(viaCopy, loaded));

    CRawImage empty;
    // An empty source counts as a failure and still empties the target, so the old picture is gone
    // after a 0.
    EXPECT_EQ(viaCopy.Copy(empty), 0);
    EXPECT_TRUE(viaCopy.IsEmpty());
    assigned = empty;
    EXPECT_TRUE(assigned.IsEmpty());
}

TEST(CDib, PackedCopiesStayPacked)
{
    CRawImage packed;
    ASSERT_EQ(packed.CreatePacked(5, 3, 24), 1);
    EXPECT_EQ(packed.GetRowBytes(), 15);
    // Byte 14 is the last one of a 15-byte row and of the whole buffer. A copy that assumed padded
    // rows of 16 would put it elsewhere.
    packed.GetRow(2)[14] = 77;
    CRawImage copy(packed);
    EXPECT_EQ(copy.GetLayoutKind(), CDib::PackedRows);
    EXPECT_EQ(copy.GetRow(2)[14], 77);
    EXPECT_EQ(packed.CreatePacked(5, 3, 1), 0);
}

TEST(CDib, LoadOfAMissingFileOrOfNoNameReturnsOneQuietly)
{
    // Qt's message handler is a plain function pointer, so the lambda can capture nothing and the
    // list has to be static.
    static QStringList warnings;
    for (const QString& path : {testsupport::FreshFolder("missing") + "/none.jpg", QString()}) {
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) { if (type != QtDebugMsg) warnings << text; });
        CRawImage image = Pattern(4, 4, 8);
        const int loaded = image.Load(path);
        // The previous handler is put back before the checks, so later messages no longer land in
        // this list.
        qInstallMessageHandler(previous);
        EXPECT_EQ(loaded, 1) << path.toStdString();
        EXPECT_TRUE(image.IsEmpty()) << path.toStdString();
        EXPECT_EQ(image.GetWidth(), 0) << path.toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(CDib, ImageViewSharesThePixels)
{
    for (int depth : {1, 8, 24}) {
        CRawImage image = Pattern(9, 4, depth);
        const QImage view = image.ImageView();
        EXPECT_EQ(view.constBits(), image.GetBits()) << depth;
        EXPECT_EQ(view.width(), 9);
    }
    const CRawImage mono = Pattern(9, 4, 1);
    const QImage view = mono.ImageView();
    EXPECT_EQ(view.pixelColor(0, 0), QColor(Qt::black)) << "a set bit is black";
    EXPECT_EQ(view.pixelColor(1, 0), QColor(Qt::white));
}

namespace {

// Red is a colour that none of the drawn images contain, so a pixel that is still red was not
// painted.
QImage Canvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    return canvas;
}

}  // namespace

TEST(CDibDraw, EmptyImageDrawsNothing)
{
    QImage canvas = Canvas(10, 10);
    QPainter painter(&canvas);
    EXPECT_EQ(CRawImage().Draw(painter, 0, 0, 10, 10, true), -1);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::red));
}

TEST(CDibDraw, BiLevelUnderHalfWidthIsGreyReduced)
{
    CRawImage black;
    black.Create(1000, 1000, 1, 300);
    std::memset(black.GetBits(), 0xFF, size_t(black.GetBufferBytes()));

    // 1000 rows drawn 100 high: blocks of 10 x 10, 101 levels; a full block is the darkest, 3.
    QImage canvas = Canvas(600, 100);
    {
        QPainter painter(&canvas);
        // 499 is less than half of 1000, which selects the grey reduction. The full block counts
        // 100 black pixels: 255 - 100 * 255 / 101 = 255 - 252 = 3. At 500 below, exactly half, the
        // picture is stretched and stays pure black.
        EXPECT_EQ(black.Draw(painter, 0, 0, 499, 100, true), 0);
    }
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(3, 3, 3));
    EXPECT_EQ(canvas.pixelColor(499, 10), QColor(Qt::red)) << "draws exactly the asked width";

    canvas = Canvas(600, 100);
    {
        QPainter painter(&canvas);
        black.Draw(painter, 0, 0, 500, 100, true);
    }
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(0, 0, 0)) << "half the width is stretched";

    canvas = Canvas(600, 100);
    {
        QPainter painter(&canvas);
        EXPECT_EQ(black.Draw(painter, 0, 0, 100, 0, true), 0);
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::red));
}

TEST(CDibDraw, GreyLevelsCountBlackPixelsPerBlock)
{
    struct Case { int drawHeight, drawWidth, blockCount; std::vector<int> greys; };
    // 4000 rows into 100: 16 x 16 blocks, 256 levels (grey 255 - k * 255 / 256).
    // 4000 rows into 2000: 2 x 2 blocks, 5 levels.
    const Case cases[] = {
        {100, 100, 16 * 16, {255, 255 - 16 * 255 / 256, 255 - 100 * 255 / 256, 1}},
        {2000, 10, 4, {255, 204, 153, 102, 51}},
    };
    // Each column tests one count of black pixels. With 5 levels, one black pixel in four gives
    // 255 - 255 / 5 = 204. A full 16 x 16 block holds 256, but the levels end at 255, so the
    // expected grey is 255 - 255 * 255 / 256 = 1.
    for (const Case& c : cases) {
        CRawImage image;
        ASSERT_EQ(image.Create(4000, 4000, 1, 300), 1);
        const int blacks[] = {0, 16, 100, 256, 1, 2, 3, 4};
        const bool small = c.blockCount == 4;
        for (size_t j = 0; j < c.greys.size(); ++j) {
            // The source column where canvas column j starts: 40 * j when drawn 100 wide, 400 * j
            // when drawn 10 wide. The black pixels fill the block from there row by row, so 100 of
            // them make six rows of 16 and four more.
            const int x0 = int(4000 * j / c.drawWidth);
            const int count = small ? int(j) : blacks[j];
            const int side = small ? 2 : 16;
            for (int k = 0; k < count; ++k)
                SetBit(image, x0 + k % side, k / side);
        }
        QImage canvas = Canvas(c.drawWidth, c.drawHeight);
        {
            QPainter painter(&canvas);
            image.Draw(painter, 0, 0, c.drawWidth, c.drawHeight, true);
        }
        for (size_t j = 0; j < c.greys.size(); ++j)
            EXPECT_EQ(qGray(canvas.pixel(int(j), 0)), c.greys[j]) << c.drawHeight << " rows, column " << j;
    }
}

TEST(CDibDraw, ColourAndGreyDrawTrueToTheirPixels)
{
    CRawImage colour;
    colour.Create(2, 1, 24, 300);
    SetPixel24(colour, 0, 0, 200, 100, 50);
    CRawImage grey;
    grey.Create(2, 1, 8, 300);
    grey.GetRow(0)[1] = 180;
    QImage canvas = Canvas(4, 1);
    {
        QPainter painter(&canvas);
        colour.Draw(painter, 0, 0, 2, 1, true);
        // Drawn from x = 2, so pixel 1 of the grey image lands in canvas column 3.
        grey.Draw(painter, 2, 0, 2, 1, true);
    }
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(200, 100, 50));
    EXPECT_EQ(canvas.pixelColor(3, 0), QColor(180, 180, 180));

    // Downscaled by area averaging: a 2 x 2 checker becomes mid grey.
    CRawImage checker;
    checker.Create(2, 2, 8, 300);
    checker.GetRow(0)[0] = 255;
    checker.GetRow(1)[1] = 255;
    QImage one = Canvas(1, 1);
    {
        QPainter painter(&one);
        checker.Draw(painter, 0, 0, 1, 1, true);
    }
    // Two white and two black pixels average 510 / 4 = 127.5; the tolerance allows for either
    // rounding.
    EXPECT_NEAR(qGray(one.pixel(0, 0)), 127, 2);

    // Enlarged through the painter: the middle of a 4x enlarged white pixel stays white.
    QImage big = Canvas(8, 8);
    {
        QPainter painter(&big);
        checker.Draw(painter, 0, 0, 8, 8, true);
    }
    // Each source pixel covers 4 x 4 canvas pixels: (1, 1) lies inside the white one and (6, 1)
    // inside the black one beside it. Bounds instead of exact values leave room for smoothing near
    // the edges.
    EXPECT_GT(qGray(big.pixel(1, 1)), 200);
    EXPECT_LT(qGray(big.pixel(6, 1)), 60);
}
