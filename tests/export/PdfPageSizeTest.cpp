/*
 * Checks how a picture's pixels, resolution and kind become a PDF page size, first from bare
 * numbers and then from encoded pictures. The second test writes each picture to disk and also
 * passes the same bytes directly, and both ways must agree. The size comes back as an optional,
 * empty when the input gives no usable picture.
 */
#include "PdfTestFiles.h"

#include "export/PdfPageSize.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// 240 × 140 mm in points: 240 / 25.4 × 72 = 680.3149… and 140 / 25.4 × 72 = 396.8503….
constexpr double kVatWidth = 680.3149606299212;
constexpr double kVatHeight = 396.8503937007874;

// At 200 dpi the VAT scan keeps its own size, 1890 × 72 / 200 = 680.4; at 72 dpi the kind's paper
// replaces it. Type 1 with 0 or 50 dpi is measured at 96 instead, 960 × 72 / 96 = 720. A vertical
// 50 beside a horizontal 100 is kept: 500 × 72 / 50 = 720. Pages outside the limits are scaled as
// a whole: 28800 × 720 halves to 14400 × 360, and 0.48 × 0.24 grows to 6 × 3.
TEST(PdfPageSize, ResolutionFirstThenThePaperOfTheKind)
{
    const struct
    {
        const char* what;
        QSize pixels;
        int xDpi, yDpi, type;
        // In points. For a turned picture these stay the paper's own sides.
        double width, height;
        bool turn;
    } cases[] = {
        {"A4 scan at 300", {2480, 3508}, 300, 300, 1, 595.2, 841.92, false},
        {"VAT picture at 72", {1000, 600}, 72, 72, 1, kVatWidth, kVatHeight, false},
        {"portrait VAT picture at 72", {600, 1000}, 72, 72, 1, kVatWidth, kVatHeight, true},
        {"square taxi receipt", {800, 800}, 72, 72, 25, 124.7244094488189, 360, false},
        {"landscape taxi receipt at 96", {1000, 500}, 96, 96, 25, 124.7244094488189, 360, true},
        {"landscape roll at 75", {1000, 600}, 75, 75, 11, 215.43307086614175, 504, true},
        {"portrait roll at 75", {600, 1000}, 75, 75, 11, 215.43307086614175, 504, false},
        {"portrait quota invoice", {500, 700}, 72, 72, 23, 311.8110236220473, 215.43307086614175, true},
        {"itinerary", {2811, 1251}, 96, 96, 27, 674.6456692913385, 300.4724409448819, false},
        {"no resolution", {960, 480}, 0, 0, 1, 720, 360, false},
        {"attachment at 72", {960, 480}, 72, 72, 101, 720, 360, false},
        {"kind without paper at 96", {960, 480}, 96, 96, 5, 720, 360, false},
        {"50 dpi counts as 96", {960, 480}, 50, 50, 1, 720, 360, false},
        {"VAT scan at 200", {1890, 1102}, 200, 200, 1, 680.4, 396.72, false},
        {"uneven resolutions", {1000, 500}, 100, 50, 1, 720, 720, false},
        {"too long for the library", {40000, 1000}, 100, 100, 1, 14400, 360, false},
        {"too small for the library", {2, 1}, 300, 300, 1, 6, 3, false},
    };
    for (const auto& c : cases) {
        const std::optional<PdfPageSize> page = ComputePdfPageSize(c.pixels, c.xDpi, c.yDpi, c.type);
        ASSERT_TRUE(page) << c.what;
        EXPECT_NEAR(page->width, c.width, 1e-9) << c.what;
        EXPECT_NEAR(page->height, c.height, 1e-9) << c.what;
        EXPECT_EQ(page->quarterTurn, c.turn) << c.what;
    }
    EXPECT_FALSE(ComputePdfPageSize(QSize(0, 0), 300, 300, 1));
}

// The 300 dpi of face.bmp are set as 11811 dots per metre, about 299.9994 per inch, so an exact 72
// × 36 needs the density rounded back to 300.
TEST(PdfPageSize, FilesAreSizedFromTheirHeader)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("page sizes"));
    const struct
    {
        const char* name;
        QByteArray bytes;
        int type;
        std::optional<QSizeF> page;
    } cases[] = {
        {"scan.jpg", pdftest::PictureBytes({1890, 1102}, 200, "jpeg"), 1, QSizeF(680.4, 396.72)},
        {"plain.png", pdftest::PictureBytes({960, 480}, 0, "png"), 1, QSizeF(kVatWidth, kVatHeight)},
        {"plain-attachment.png", pdftest::PictureBytes({960, 480}, 0, "png"), 101, QSizeF(720, 360)},
        {"face.bmp", pdftest::PictureBytes({300, 150}, 300, "bmp"), 1, QSizeF(72, 36)},
        {"garbage.jpg", QByteArray("not a picture at all"), 1, std::nullopt},
        {"empty.jpg", QByteArray(), 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(c.name);
        ASSERT_TRUE(pdftest::WriteFile(path, c.bytes));
        const std::optional<PdfPageSize> fromFile = ComputePdfPageSize(path, c.type);
        const std::optional<PdfPageSize> fromBytes = ComputePdfPageSizeOfBytes(c.bytes, c.type);
        // Both optionals are dereferenced below, so a mismatch has to end the test here.
        ASSERT_EQ(fromFile.has_value(), c.page.has_value()) << c.name;
        ASSERT_EQ(fromBytes.has_value(), c.page.has_value()) << c.name;
        if (!c.page)
            continue;
        EXPECT_NEAR(fromFile->width, c.page->width(), 1e-9) << c.name;
        EXPECT_NEAR(fromFile->height, c.page->height(), 1e-9) << c.name;
        EXPECT_EQ(fromBytes->width, fromFile->width) << c.name;
        EXPECT_EQ(fromBytes->height, fromFile->height) << c.name;
    }
    EXPECT_FALSE(ComputePdfPageSize(folder + QStringLiteral("/missing.jpg"), 1));
}

}  // namespace
