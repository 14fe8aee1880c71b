#include "PdfTestFiles.h"

#include "export/HaruDocument.h"
#include "export/ImageToPdfPage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using pdftest::LoadPdf;
using pdftest::PictureBytes;
using pdftest::ReadFile;
using pdftest::WriteFile;

namespace {

bool IsRed(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool IsWhite(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

class ImageToPdfPageTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = testsupport::FreshFolder(QStringLiteral("发票 PDF")); }
    QString Path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    QString m_folder;
};

TEST_F(ImageToPdfPageTest, JpegIsEmbeddedAsItIsOnAPageOfItsSize)
{
    const QByteArray jpeg = PictureBytes({600, 400}, 300, "jpeg");
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("发票0001.jpg")), jpeg));
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("发票0001.pdf")), "an older file"));

    ASSERT_TRUE(ImageToPdfPage(Path(QStringLiteral("发票0001.jpg")), Path(QStringLiteral("发票0001.pdf")), 1));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("发票0001.jpg"))));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("发票0001.pdf")});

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

    EXPECT_TRUE(ReadFile(Path(QStringLiteral("p.pdf"))).contains(jpeg));
    const auto document = LoadPdf(Path(QStringLiteral("p.pdf")));
    ASSERT_TRUE(document);
    const auto page = document->page(0);
    EXPECT_NEAR(page->pageSizeF().width(), 680.3149606299212, 1e-3);
    EXPECT_NEAR(page->pageSizeF().height(), 396.8503937007874, 1e-3);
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
        const QImage rendered = document->page(0)->renderToImage(300, 300);
        EXPECT_TRUE(IsRed(rendered.pixelColor(5, 5))) << format;
        EXPECT_TRUE(IsWhite(rendered.pixelColor(190, 90))) << format;
    }
}

TEST_F(ImageToPdfPageTest, NothingIsWrittenForWhatCannotBecomeAPage)
{
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("garbage.jpg")), "\xFF\xD8\xFF not really a JPEG"));
    EXPECT_FALSE(ImageToPdfPage(Path(QStringLiteral("garbage.jpg")), Path(QStringLiteral("garbage.pdf")), 1));
    EXPECT_FALSE(ImageToPdfPage(Path(QStringLiteral("missing.jpg")), Path(QStringLiteral("missing.pdf")), 1));

    ASSERT_TRUE(WriteFile(Path(QStringLiteral("kept.jpg")), PictureBytes({60, 40}, 300, "jpeg")));
    EXPECT_FALSE(ImageToPdfPage(Path(QStringLiteral("kept.jpg")), Path(QStringLiteral("garbage.jpg/kept.pdf")), 1));

    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("garbage.jpg"), QStringLiteral("kept.jpg")}));
}

TEST_F(ImageToPdfPageTest, DamagedPngDoesNotReachThePdfLibrary)
{
    // Its rows end in a broken chunk; libharu's own PNG reader would abort the process on it.
    const QByteArray damaged = ReadFile(testpaths::DataDir() + QStringLiteral("/damaged.png"));
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("damaged.png")), damaged));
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

std::vector<PdfWord> WordsOf(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(testsupport::kPatientMs))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([-\d.]+)" yMin="[-\d.]+" xMax="([-\d.]+)" yMax="[-\d.]+">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        words.push_back({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}

TEST(HaruDocument, PlaceholderCaptionFitsItsPage)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("placeholder"));
    HaruDocument document;
    ASSERT_TRUE(document.IsValid());
    EXPECT_EQ(PlaceholderCaption(QStringLiteral("/tmp/a_附件1.JPG")), QStringLiteral("jpg不能转换为PDF"));
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("/tmp/a_附件1.JPG"))));
    // A second placeholder and a picture page in the same document: the fonts are set up once.
    ASSERT_TRUE(document.AddPlaceholderPage(PlaceholderCaption(QStringLiteral("b.pdf"))));
    const QByteArray jpeg = PictureBytes({100, 100}, 100, "jpeg");
    ASSERT_TRUE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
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
    QString caption;
    for (const PdfWord& word : words) {
        caption += word.text;
        EXPECT_GE(word.left, 36 - 0.5) << word.text.toStdString();
        EXPECT_LE(word.right, 594.3 - 36 + 0.5) << word.text.toStdString();
    }
    // The font's Latin letters come back as their full-width forms.
    EXPECT_EQ(caption.normalized(QString::NormalizationForm_KC), QStringLiteral("jpg不能转换为PDF"));
}

TEST(HaruDocument, PicturesStopAtTheDocumentsLimit)
{
    const QByteArray jpeg = PictureBytes({100, 100}, 100, "jpeg");
    const QByteArray png = PictureBytes({100, 100}, 100, "png");
    HaruDocument document(2 * jpeg.size() + 100);
    ASSERT_TRUE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    // A PNG counts by its decoded pixels, which do not fit.
    EXPECT_FALSE(document.AddPicturePage(png, PdfPageSize{72, 72, false}));
    EXPECT_TRUE(document.IsFull());
    ASSERT_TRUE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    EXPECT_FALSE(document.AddPicturePage(jpeg, PdfPageSize{72, 72, false}));
    EXPECT_EQ(document.PageCount(), 2);
    const QString pdf = testsupport::FreshFolder(QStringLiteral("limit")) + QStringLiteral("/limit.pdf");
    ASSERT_TRUE(document.SaveTo(pdf));
    const auto loaded = LoadPdf(pdf);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->numPages(), 2);
}

}  // namespace
