/*
 * Checks writing an invoice face to an image file: pixel size and stated resolution of several
 * kinds, the file ending, the empty path returned on failure, and the goods rows an itinerary
 * carries. One sample record serves all types, and a record is parsed into the maker before it
 * saves. Written files are read back from fresh folders, so the tests judge what reached the disk.
 * The last test instead hands the maker's parsed record and rows to a renderer and looks for the
 * flights among the drawn texts.
 */
#include "FaceTestRecords.h"

#include "imaging/CImageResolutionReader.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using facetest::Record;

namespace {

struct FaceSize
{
    int typeCode;
    QSize pixels;
};

// Pixels at 300 dots per inch. For type 1, 2834 / 300 * 25.4 is just under 240 mm, and 1653 pixels
// are just under 140 mm.
const FaceSize kFaceSizes[] = {
    {1, {2834, 1653}},  {99, {2834, 1653}}, {3, {2846, 2090}}, {20, {1062, 708}},
    {27, {2811, 1251}}, {25, {519, 1500}},  {11, {897, 2100}}, {23, {1299, 897}},
};

InvoiceInfo SampleOf(int code)
{
    return Record(code, {{"invoiceCode", "011002100111"},
                         {"invoiceNumber", "12345678"},
                         {"purchaserName", "北京测试有限公司"},
                         {"invoiceLists", "commodityName:笔&0_0&quantity:2&&commodityName:纸"},
                         {"flights", "from:北京&0_0&to:上海&0_0&carrier:CA&0_0&time:08:30"}});
}

// Writes every face into folder; returns the paths written, in table order.
std::vector<QString> WriteEveryFace(const QString& folder)
{
    std::vector<QString> written;
    for (const FaceSize& face : kFaceSizes)
        written.push_back(MakeInvoiceImage(folder + QStringLiteral("/face%1.jpg").arg(face.typeCode),
                                           SampleOf(face.typeCode), 300));
    return written;
}

TEST(InvoiceImageMaker, TwoThreadsWriteEveryKindAtItsPaperSize)
{
    const QString folders[] = {testsupport::FreshFolder(QStringLiteral("facesA")),
                               testsupport::FreshFolder(QStringLiteral("facesB"))};
    // Each thread fills its own slot and folder, so the two share no result that would need a
    // lock.
    std::vector<QString> results[2];
    {
        // The jthreads join in their destructors at the end of this block; without the block the
        // results would be read while still being written.
        std::jthread first([&] { results[0] = WriteEveryFace(folders[0]); });
        std::jthread second([&] { results[1] = WriteEveryFace(folders[1]); });
    }
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(results[t].size(), std::size(kFaceSizes));
        for (size_t i = 0; i < std::size(kFaceSizes); ++i) {
            const QString& path = results[t][i];
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(path, folders[t] + QStringLiteral("/face%1.jpg").arg(kFaceSizes[i].typeCode));
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), QByteArray("jpeg"));
            EXPECT_EQ(reader.size(), kFaceSizes[i].pixels);
            // The size in pixels does not tell the resolution; the file itself must declare 300 in
            // both directions.
            const ImageResolution resolution = CImageResolutionReader::FromFile(path);
            EXPECT_TRUE(resolution.declared);
            EXPECT_EQ(resolution.xDpi, 300);
            EXPECT_EQ(resolution.yDpi, 300);
        }
    }
    EXPECT_EQ(QImage(results[0][0]), QImage(results[1][0]));
}

TEST(InvoiceImageMaker, PathGainsTheEndingOfItsKind)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("endings"));
    // An ending is accepted in either case but must be the one of the kind being written: X.JPG
    // stays, while y.jpeg gains .jpg and b.jpg saved as BMP becomes b.jpg.bmp. A foreign ending is
    // kept and added to, so x.pdf becomes x.pdf.jpg.
    const struct
    {
        const char* name;
        InvoiceImageFormat format;
        const char* written;
    } cases[] = {
        {"x.pdf", InvoiceImageFormat::Jpeg, "x.pdf.jpg"},  {"X.JPG", InvoiceImageFormat::Jpeg, "X.JPG"},
        {"y.jpeg", InvoiceImageFormat::Jpeg, "y.jpeg.jpg"}, {"ab", InvoiceImageFormat::Jpeg, "ab.jpg"},
        {"p.PNG", InvoiceImageFormat::Png, "p.PNG"},        {"p", InvoiceImageFormat::Png, "p.png"},
        {"b.jpg", InvoiceImageFormat::Bmp, "b.jpg.bmp"},
    };
    InvoiceImageMaker maker;
    maker.ParseInvoiceDetail(SampleOf(1));
    for (const auto& c : cases) {
        ImgSizeInfo size;
        size.nImgType = int(c.format);
        size.nWidth = 120;
        size.nHeight = 70;
        const QString expected = folder + QLatin1Char('/') + QString::fromUtf8(c.written);
        EXPECT_EQ(maker.SaveInvoiceImage(folder + QLatin1Char('/') + QString::fromUtf8(c.name), size), expected);
        EXPECT_EQ(QImageReader(expected).size(), QSize(120, 70)) << c.written;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), qsizetype(std::size(cases)));
}

TEST(InvoiceImageMaker, NothingWrittenGivesEmptyPath)
{
    // A plain file where a folder should be: no user, root included, can write below it.
    const QString folder = testsupport::FreshFolder(QStringLiteral("unwritable"));
    QFile notAFolder(folder + QStringLiteral("/file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    EXPECT_EQ(MakeInvoiceImage(notAFolder.fileName() + QStringLiteral("/a.jpg"), SampleOf(1), 300), QString());
    EXPECT_EQ(MakeInvoiceImage(folder + QStringLiteral("/missing/a.jpg"), SampleOf(1), 300), QString());
    // Hidden entries are listed too, so neither a leftover temporary file nor a newly made missing
    // folder would go unnoticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("file")});
    ASSERT_TRUE(QFile::remove(notAFolder.fileName()));

    InvoiceImageMaker maker;
    maker.ParseInvoiceDetail(SampleOf(1));
    ImgSizeInfo size;
    size.nWidth = 10;
    size.nHeight = 10;
    EXPECT_EQ(maker.SaveInvoiceImage(QString(), size), QString());
    size.nImgType = 4;
    EXPECT_EQ(maker.SaveInvoiceImage(folder + QStringLiteral("/a"), size), QString());
    // Type 4 was refused above; moving off it leaves the zero width as the cause of this failure.
    size.nImgType = 1;
    size.nWidth = 0;
    EXPECT_EQ(maker.SaveInvoiceImage(folder + QStringLiteral("/a"), size), QString());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST(InvoiceImageMaker, ItineraryCarriesItsFlightRows)
{
    InvoiceImageMaker maker;
    maker.ParseInvoiceDetail(SampleOf(27));
    // The sample's goods list comes before its flights, and the first list field wins.
    ASSERT_EQ(maker.Renderer().m_vecGoodsRows.size(), 2u);
    EXPECT_EQ(maker.Renderer().m_vecGoodsRows[0][0].FieldName, QStringLiteral("commodityName"));
    maker.ParseInvoiceDetail(Record(27, {{"flights", "from:北京&0_0&carrier:CA&0_0&time:08:30&&from:上海&0_0&carrier:MU"}}));
    const GoodsRows& rows = maker.Renderer().m_vecGoodsRows;
    ASSERT_EQ(rows.size(), 2u);
    // Only the first colon divides name and value, so the time stays whole in the third cell.
    EXPECT_EQ(rows[0][2].strValue, QStringLiteral("08:30"));

    InvoiceFaceRenderer renderer(FaceVariant::ManagePage);
    // Record and rows are set directly, so what is drawn is what the maker parsed and not the
    // result of a second parse.
    renderer.m_invoiceInfo = maker.Renderer().m_invoiceInfo;
    renderer.m_vecGoodsRows = rows;
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, FaceRect{0, 0, 2811, 1251}, true);
    EXPECT_NE(canvas.findText(QStringLiteral("CA")), nullptr);
    EXPECT_NE(canvas.findText(QStringLiteral("MU")), nullptr);
    EXPECT_NE(canvas.findText(QStringLiteral("08:30")), nullptr);
}

}  // namespace
