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

}  // namespace
