/*
 * Checks that pictures become the right PDF pages: generated pictures are converted, then the
 * saved PDF is loaded again and judged by its raw bytes, page size and rendered colours. The first
 * tests go through ImageToPdfPage, from a picture file to a one-page PDF, and also look at the
 * folder afterwards, because a successful conversion removes the picture and a failed one keeps
 * it. The later tests drive HaruDocument directly: add pages, count them, save, load. The pictures
 * are marked in the top-left corner and white at the other probed places, so a few pixels reveal a
 * turned, cropped or miscoloured result.
 */
#include "PdfTestFiles.h"

#include "export/HaruDocument.h"
#include "export/ImageToPdfPage.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/DocumentFileCheck.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>

using pdftest::LoadPdf;
using pdftest::PictureBytes;
using pdftest::ReadFile;
using pdftest::WriteFile;

namespace {

// The thresholds leave room for the colour shifts of JPEG compression and rendering, so exact
// values such as 255, 0, 0 are not needed.
bool IsRed(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool IsWhite(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

// Gives a test its own folder to convert in. Several tests compare the whole file list of that
// folder, so nothing may be put there that the test does not expect.
class ImageToPdfPageTest : public ::testing::Test
{
protected:
    // The folder name has Chinese characters and a space, so the paths built from it also test how
    // such names are handled on reading, writing and deleting.
    void SetUp() override { m_folder = testsupport::FreshFolder(QStringLiteral("发票 PDF")); }
    QString Path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    QString m_folder;
};

// A JPEG with a usable resolution sets the page size itself: 600 pixels at 300 dpi are 2 inches or
// 144 points, and 400 pixels are 96 points.
TEST_F(ImageToPdfPageTest, JpegIsEmbeddedAsItIsOnAPageOfItsSize)
{
    const QByteArray jpeg = PictureBytes({600, 400}, 300, "jpeg");
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("发票0001.jpg")), jpeg));
    // The target exists already, so the conversion has to replace it; these bytes are no PDF, and
    // loading the result would fail if they were left.
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("发票0001.pdf")), "an older file"));

    ASSERT_TRUE(ImageToPdfPage(Path(QStringLiteral("发票0001.jpg")), Path(QStringLiteral("发票0001.pdf")), 1));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("发票0001.jpg"))));
    // The full list also catches a temporary file left beside the PDF.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("发票0001.pdf")});

    // Finding the JPEG's bytes unbroken inside the PDF proves that it was not decoded and
    // compressed again.
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("发票0001.pdf"))).contains(jpeg));
    const auto document = LoadPdf(Path(QStringLiteral("发票0001.pdf")));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 1);
    const QSizeF size = document->page(0)->pageSizeF();
    EXPECT_NEAR(size.width(), 144, 1e-3);
    EXPECT_NEAR(size.height(), 96, 1e-3);
}

TEST_F(ImageToPdfPageTest, PortraitPictureIsTurnedOntoTheLandscapePage)
{
    // 72 dpi is no multiple of 50: the VAT paper decides, and the portrait picture is turned.
    const QByteArray jpeg = PictureBytes({300, 500}, 72, "jpeg");
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("p.jpg")), jpeg));
    ASSERT_TRUE(ImageToPdfPage(Path(QStringLiteral("p.jpg")), Path(QStringLiteral("p.pdf")), 1));

    // The turn must come from how the page places the picture, since the JPEG's own bytes are
    // still there unchanged.
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("p.pdf"))).contains(jpeg));
    const auto document = LoadPdf(Path(QStringLiteral("p.pdf")));
    ASSERT_TRUE(document);
    const auto page = document->page(0);
    // The paper is 240 by 140 mm: 240 / 25.4 * 72 gives 680.315 points and 140 / 25.4 * 72 gives
    // 396.850.
    EXPECT_NEAR(page->pageSizeF().width(), 680.3149606299212, 1e-3);
    EXPECT_NEAR(page->pageSizeF().height(), 396.8503937007874, 1e-3);
    // At 72 dpi one pixel is one point, so the page comes out as 680 by 397 pixels and the probes
    // below can be read as points from the top-left corner.
    const QImage rendered = page->renderToImage(72, 72);
    ASSERT_EQ(rendered.size(), QSize(680, 397));
    // The picture's red top-left corner lies in the page's top-right corner.
    EXPECT_TRUE(IsRed(rendered.pixelColor(670, 10)));
    EXPECT_TRUE(IsWhite(rendered.pixelColor(10, 10)));
    EXPECT_TRUE(IsWhite(rendered.pixelColor(670, 387)));
    EXPECT_TRUE(IsWhite(rendered.pixelColor(10, 387)));
}

TEST_F(ImageToPdfPageTest, OtherFormatsQtReadsAreAccepted)
{
    // The pictures are 200 by 100 pixels at 300 dpi, hence a page width of 200 / 300 * 72 = 48
    // points.
    for (const char* format : {"png", "bmp", "tiff"}) {
        const QString image = Path(QStringLiteral("a.") + QString::fromLatin1(format));
        const QString pdf = Path(QStringLiteral("a-%1.pdf").arg(QString::fromLatin1(format)));
        ASSERT_TRUE(WriteFile(image, PictureBytes({200, 100}, 300, format)));
        ASSERT_TRUE(ImageToPdfPage(image, pdf, 1)) << format;
        EXPECT_FALSE(QFileInfo::exists(image)) << format;
        // PNG keeps its own pixels; the others are embedded as JPEG.
        EXPECT_EQ(ReadFile(pdf).contains("/DCTDecode"), QByteArray(format) != "png") << format;
        const auto document = LoadPdf(pdf);
        ASSERT_TRUE(document) << format;
        ASSERT_EQ(document->numPages(), 1) << format;
        EXPECT_NEAR(document->page(0)->pageSizeF().width(), 48, 1e-3) << format;
        // Rendering at the picture's own 300 dpi maps one picture pixel to one page pixel, so
        // (190, 90) lies just inside the bottom-right corner.
        const QImage rendered = document->page(0)->renderToImage(300, 300);
        EXPECT_TRUE(IsRed(rendered.pixelColor(5, 5))) << format;
        EXPECT_TRUE(IsWhite(rendered.pixelColor(190, 90))) << format;
    }
}

TEST_F(ImageToPdfPageTest, NothingIsWrittenForWhatCannotBecomeAPage)
{
    // The content starts like a JPEG but cannot be decoded, so a check of the first bytes alone
    // would let it through.
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("garbage.jpg")), "\xFF\xD8\xFF not really a JPEG"));
    EXPECT_FALSE(ImageToPdfPage(Path(QStringLiteral("garbage.jpg")), Path(QStringLiteral("garbage.pdf")), 1));
    EXPECT_FALSE(ImageToPdfPage(Path(QStringLiteral("missing.jpg")), Path(QStringLiteral("missing.pdf")), 1));

    ASSERT_TRUE(WriteFile(Path(QStringLiteral("kept.jpg")), PictureBytes({60, 40}, 300, "jpeg")));
    // The picture is good here, but the target lies below garbage.jpg, which is a file and not a
    // folder, so the failure comes from writing.
    EXPECT_FALSE(ImageToPdfPage(Path(QStringLiteral("kept.jpg")), Path(QStringLiteral("garbage.jpg/kept.pdf")), 1));

    // Both sources are still there and no PDF was begun: a failed conversion must not cost the
    // user the picture.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("garbage.jpg"), QStringLiteral("kept.jpg")}));
}

TEST_F(ImageToPdfPageTest, DamagedPngDoesNotReachThePdfLibrary)
{
    // Its rows end in a broken chunk; libharu's own PNG reader would abort the process on it.
    const QByteArray damaged = ReadFile(testpaths::DataDir() + QStringLiteral("/damaged.png"));
    // Without this check a test file that could not be read would turn the test into one about an
    // empty picture.
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("damaged.png")), damaged));
    // Either result is accepted, as a reader may refuse the picture or salvage part of it. What
    // must hold is that the files agree with the answer: a PDF and no PNG on true, the PNG and no
    // PDF on false.
    const bool written = ImageToPdfPage(Path(QStringLiteral("damaged.png")), Path(QStringLiteral("damaged.pdf")), 1);
    EXPECT_EQ(QFileInfo::exists(Path(QStringLiteral("damaged.pdf"))), written);
    EXPECT_NE(QFileInfo::exists(Path(QStringLiteral("damaged.png"))), written);
}

// Words that pdftotext finds on the first page, with their left and right ends in points.
struct PdfWord
{
    QString text;
    double left;
    double right;
};

// Runs the pdftotext program on page one and picks the words and their horizontal ends out of its
// bounding box output. The result is empty when the program cannot be started or does not finish
// in time, so callers must check for that before looping over it.
std::vector<PdfWord> WordsOf(const QString& pdf)
{
    QProcess process;
    // The final dash sends the output to standard output, so no file has to be cleaned up.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(testsupport::kPatientMs))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([-\d.]+)" yMin="[-\d.]+" xMax="([-\d.]+)" yMax="[-\d.]+">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        // The pattern captures xMin, xMax and then the text, while PdfWord starts with the text,
        // hence the order 3, 1, 2.
        words.push_back({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}

TEST(HaruDocument, PlaceholderCaptionFitsItsPage)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("placeholder"));
    HaruDocument document;
    ASSERT_TRUE(document.IsValid());
    // The caption names the file's ending in lower case, so JPG gives jpg, and nothing of the path
    // or the rest of the name appears in it.
    EXPECT_EQ(PlaceholderCaption(QStringLiteral("/tmp/a_附件1.JPG")), QStringLiteral("jpg不能转换为PDF"));
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("/tmp/a_附件1.JPG"))));
    // A second placeholder and a picture page in the same document: the fonts are set up once.
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("b.pdf"))));
    const QByteArray jpeg = PictureBytes({100, 100}, 100, "jpeg");
    ASSERT_TRUE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    // A picture that cannot be read is refused without leaving an empty page behind, which is why
    // the count below is 3: two placeholders and one picture.
    EXPECT_FALSE(document.AddPicturePage("garbage", PdfPageSize{72, 72, false}));
    EXPECT_EQ(document.PageCount(), 3);
    const QString pdf = folder + QStringLiteral("/placeholder.pdf");
    ASSERT_TRUE(document.SaveTo(pdf));

    const auto loaded = LoadPdf(pdf);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->numPages(), 3);
    EXPECT_NEAR(loaded->page(0)->pageSizeF().width(), 594.3, 1e-3);
    EXPECT_NEAR(loaded->page(0)->pageSizeF().height(), 840.51, 1e-3);

    const std::vector<PdfWord> words = WordsOf(pdf);
    ASSERT_FALSE(words.empty());
    // pdftotext may cut the caption into several words, so the pieces are joined before the
    // comparison. Its KC normalization folds full-width letters into plain ones.
    QString caption;
    for (const PdfWord& word : words) {
        caption += word.text;
        // Both ends must keep a margin of 36 points, with half a point of tolerance: from 35.5 to
        // 558.8 on a page 594.3 wide.
        EXPECT_GE(word.left, 36 - 0.5) << word.text.toStdString();
        EXPECT_LE(word.right, 594.3 - 36 + 0.5) << word.text.toStdString();
    }
    // The font's Latin letters come back as their full-width forms.
    EXPECT_EQ(caption.normalized(QString::NormalizationForm_KC), QStringLiteral("jpg不能转换为PDF"));
}

// One kind of PNG file: its colour type and bits per sample.
struct PngKind
{
    const char* name;
    int colourType;
    int bitDepth;
};

// A 64×32 PNG of the kind, written by libpng: a red square (dark grey without colour) over the
// top-left 16×16, white elsewhere, and with alpha its bottom-right quarter transparent black.
// Sixteen-bit samples differ in their two bytes, so a reader that keeps one of them shows it.
QByteArray PngOfKind(const PngKind& kind)
{
    constexpr int kWidth = 64;
    constexpr int kHeight = 32;
    const bool colour = kind.colourType & PNG_COLOR_MASK_COLOR;
    // The palette type also has the colour bit set, so it has to be told apart before colour
    // decides on three channels.
    const bool palette = kind.colourType == PNG_COLOR_TYPE_PALETTE;
    const bool alpha = kind.colourType & PNG_COLOR_MASK_ALPHA;
    // A palette pixel is a single index. Otherwise grey takes 1 channel and RGB 3, plus one for
    // alpha, so RGB with alpha takes 4.
    const int channels = palette ? 1 : (colour ? 3 : 1) + (alpha ? 1 : 0);
    // Works for depths of 8 and 16 only; a smaller depth would give 0 bytes and an empty pixel
    // buffer.
    const int sampleBytes = kind.bitDepth / 8;
    const unsigned top = (1u << kind.bitDepth) - 1;
    // The high byte 0x2A is 42 and passes IsDark, while the low byte 0x55 is 85 and does not, so a
    // reader that took the wrong byte fails the test.
    const unsigned darkGrey = kind.bitDepth == 16 ? 0x2A55 : 0x2A;
    std::vector<png_byte> pixels(size_t(kWidth) * kHeight * channels * sampleBytes);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool square = x < 16 && y < 16;
            // The transparent quarter is stored as black, so a reader that drops the alpha channel
            // shows black where the page should be white. It starts at row 16, just below the
            // square, so the two never overlap.
            const bool clear = alpha && x >= kWidth / 2 && y >= kHeight / 2;
            std::vector<unsigned> samples;
            if (palette)
                samples = {square ? 1u : 0u};
            else if (colour)
                samples = clear ? std::vector<unsigned>{0, 0, 0} : square ? std::vector<unsigned>{top, 0, 0} : std::vector<unsigned>{top, top, top};
            else
                samples = {clear ? 0 : square ? darkGrey : top};
            if (alpha)
                samples.push_back(clear ? 0 : top);
            png_byte* at = pixels.data() + (size_t(y) * kWidth + x) * channels * sampleBytes;
            for (unsigned sample : samples) {
                // PNG stores 16-bit samples with the high byte first.
                if (sampleBytes == 2)
                    *at++ = png_byte(sample >> 8);
                *at++ = png_byte(sample);
            }
        }
    }
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a non-zero result. The structures
    // are then freed and the empty array tells the caller that no PNG was made.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t size) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(size));
        },
        nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, kind.bitDepth, kind.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The order matches the indexes written above: 0 is white, 1 is red.
    png_color entries[2] = {{255, 255, 255}, {255, 0, 0}};
    if (palette)
        png_set_PLTE(png, info, entries, 2);
    // Writes what was set so far, so the header and palette must be set before it and the rows may
    // only follow after it.
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y)
        png_write_row(png, pixels.data() + size_t(y) * kWidth * channels * sampleBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

bool IsDark(QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }

TEST(HaruDocument, EveryKindOfPngIsEmbeddedWhole)
{
    const PngKind kinds[] = {
        {"8-bit RGB", PNG_COLOR_TYPE_RGB, 8},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8},
        {"8-bit grey", PNG_COLOR_TYPE_GRAY, 8},
        {"8-bit RGB with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"8-bit grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16},
        {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16},
        {"16-bit RGB with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"16-bit grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    };
    const QString folder = testsupport::FreshFolder(QStringLiteral("png kinds"));
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QByteArray png = PngOfKind(kind);
        ASSERT_FALSE(png.isEmpty());
        HaruDocument document;
        // The page is 64 by 32 points, one point for each pixel of the picture.
        ASSERT_TRUE(document.AddPicturePage(png, PdfPageSize{64, 32, false}));
        const QString pdf = folder + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(kind.name));
        ASSERT_TRUE(document.SaveTo(pdf));
        // PNG stays lossless.
        EXPECT_FALSE(ReadFile(pdf).contains("/DCTDecode"));

        EXPECT_TRUE(CPdfPageRenderer::PagePicturesWhole(pdf));
        EXPECT_TRUE(DocumentFileCheck::Opens(pdf));
        const auto loaded = LoadPdf(pdf);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->numPages(), 1);
        // 144 dpi gives two pixels per point, so a probe is twice the picture's coordinate: (10,
        // 10) shows pixel (5, 5) in the square, and (120, 58) shows (60, 29) in the quarter that
        // alpha makes transparent.
        const QImage rendered = loaded->page(0)->renderToImage(144, 144);
        ASSERT_EQ(rendered.size(), QSize(128, 64));
        const QColor square = rendered.pixelColor(10, 10);
        // The palette type counts as coloured here, since its type includes the colour bit, and
        // its square is red as well.
        EXPECT_TRUE(kind.colourType & PNG_COLOR_MASK_COLOR ? IsRed(square) : IsDark(square)) << square.name().toStdString();
        EXPECT_TRUE(IsWhite(rendered.pixelColor(100, 10))) << rendered.pixelColor(100, 10).name().toStdString();
        EXPECT_TRUE(IsWhite(rendered.pixelColor(10, 54))) << rendered.pixelColor(10, 54).name().toStdString();
        // Transparent with alpha, white without: white either way on the page.
        EXPECT_TRUE(IsWhite(rendered.pixelColor(120, 58))) << rendered.pixelColor(120, 58).name().toStdString();
    }
}

TEST(HaruDocument, PicturesStopAtTheDocumentsLimit)
{
    const QByteArray jpeg = PictureBytes({100, 100}, 100, "jpeg");
    const QByteArray png = PictureBytes({100, 100}, 100, "png");
    // Room for two copies of the JPEG and 100 bytes more, too little for a third.
    HaruDocument document(2 * jpeg.size() + 100);
    ASSERT_TRUE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    // A PNG counts by its decoded pixels, which do not fit.
    EXPECT_FALSE(document.AddPicturePage(png, PdfPageSize{72, 72, false}));
    EXPECT_TRUE(document.IsFull());
    // The refused PNG must not use up any room, and being full does not close the document: a
    // picture that still fits is taken.
    ASSERT_TRUE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    EXPECT_FALSE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    EXPECT_EQ(document.PageCount(), 2);
    const QString pdf = testsupport::FreshFolder(QStringLiteral("limit")) + QStringLiteral("/limit.pdf");
    ASSERT_TRUE(document.SaveTo(pdf));
    const auto loaded = LoadPdf(pdf);
    ASSERT_TRUE(loaded);
    // The saved file holds just the two accepted pages, so the refused pictures left no trace in
    // it.
    EXPECT_EQ(loaded->numPages(), 2);
}

}  // namespace
