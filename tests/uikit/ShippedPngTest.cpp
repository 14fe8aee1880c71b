// Shipped pictures, read as PNG without guessing.
#include "uikit/ProgramResource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Shipped pictures are read as PNG without guessing: a shipped picture comes out as a guessing
// reader reads it, and a file that is no PNG gives nothing.
TEST(ShippedPngTest, ReadsAShippedPictureAndRefusesAFileThatIsNoPng)
{
    const QString shipped = uikit::ResourceImagePath(459u);
    const QImage guessed = QImage(shipped);
    ASSERT_FALSE(guessed.isNull());
    EXPECT_EQ(uikit::ReadShippedPng(shipped), guessed);

    QTemporaryDir folder;
    const QString notPng = folder.filePath(QStringLiteral("jpeg.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(notPng, "JPEG"));
    EXPECT_TRUE(uikit::ReadShippedPng(notPng).isNull());
    EXPECT_TRUE(uikit::ReadShippedPng(folder.filePath(QStringLiteral("missing.png"))).isNull());
}

// Large pictures, whatever the PNG's colour type and at a width whose lines need padding, come
// out with the pixels Qt reads itself.
TEST(ShippedPngTest, ReadsLargePicturesOfEveryColourTypeAsQtDoes)
{
    EXPECT_EQ(uikit::ReadShippedPng(uikit::ResourceImagePath(460u)), QImage(uikit::ResourceImagePath(460u)));

    QTemporaryDir folder;
    const QSize oddSize(1027, 1031);
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_Grayscale8,
                                        QImage::Format_Indexed8, QImage::Format_Mono}) {
        SCOPED_TRACE(int(format));
        QImage source(oddSize, QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                line[x] = qRgba(x * 7, y * 3, (x ^ y) & 0xff, 128 + ((x + y) & 0x7f));
        }
        const QString path = folder.filePath(QStringLiteral("large%1.png").arg(int(format)));
        ASSERT_TRUE(source.convertToFormat(format).save(path, "PNG"));
        const QImage read = uikit::ReadShippedPng(path);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read, QImage(path));
    }
}

}  // namespace
