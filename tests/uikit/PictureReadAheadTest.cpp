// Shipped pictures: read ahead on a worker thread, and read as PNG without guessing.
#include "uikit/PictureReadAhead.h"
#include "uikit/ProgramResource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PictureReadAheadTest, GivesThePictureReadOnTheSpotAndNothingForAMissingOne)
{
    const QImage expected = uikit::LoadResourceImage(460);
    ASSERT_FALSE(expected.isNull());
    uikit::PictureReadAhead background(460);
    EXPECT_EQ(background.picture(), expected);
    EXPECT_EQ(background.picture(), expected) << "a second look after the worker was joined";

    uikit::PictureReadAhead missing(99999);
    EXPECT_TRUE(missing.picture().isNull());

    // Never looked at: the worker is joined before the picture it writes goes.
    { uikit::PictureReadAhead unused(460); }
}

}  // namespace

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
