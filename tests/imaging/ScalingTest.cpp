/*
 * Checks three helpers of the scan path: the scaler that writes a picture to a work folder as a
 * JPEG of limited size, the resizer it can be compared with, which changes a CRawImage in place,
 * and the namer that hands out file names by time. The pictures are built in memory with known
 * sizes and pixels, so the expected numbers can be worked out by hand. The namer keeps the names
 * it issued across calls, so its test clears them before it relies on exact names.
 */
#include "ImagingTestImages.h"

#include "imaging/CA4Scaler.h"
#include "imaging/CImageResizer.h"
#include "imaging/CScanFileNamer.h"
#include "platform/Clock.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace imagingtest;

TEST(ScaleImageToA4, ShrinksToTheLandscapeBoxAndWritesAJpeg)
{
    struct Case { int w, h, depth; QSize expected; };
    // The limits are 3502 wide and 2476 high, and the tighter one rules: 4000 x 3000 shrinks by
    // 2476 / 3000, and the width of 3301.3 becomes 3302. An upright page is held to the same lying
    // box, hence 1751 x 2476. Smaller pictures are not enlarged.
    const Case cases[] = {
        {4000, 3000, 24, {3302, 2476}},
        {5000, 2000, 24, {3502, 1401}},
        {2480, 3508, 24, {1751, 2476}},
        {3000, 2000, 24, {3000, 2000}},
        {4000, 3000, 1, {4000, 3000}},   // bi-level pictures are not resized
    };
    const QString work = testsupport::FreshFolder("a4-work");
    const QString sources = testsupport::FreshFolder("a4-sources");
    for (const Case& c : cases) {
        CRawImage source;
        // Create and Save answer 1 for success, unlike Load, which answers 0.
        ASSERT_EQ(source.Create(c.w, c.h, c.depth, 300), 1);
        // The depth is part of the name because two cases share 4000 x 3000 and would otherwise
        // use the same file.
        const QString path = QString("%1/%2x%3x%4.bmp").arg(sources).arg(c.w).arg(c.h).arg(c.depth);
        ASSERT_EQ(source.Save(path, 3), 1);
        QString newPath;
        ASSERT_TRUE(CA4Scaler::ScaleImageToA4(path, newPath, work)) << path.toStdString();
        EXPECT_EQ(QFileInfo(newPath).absolutePath(), QDir(work).absolutePath());
        EXPECT_TRUE(newPath.endsWith(".jpg"));
        QImageReader reader(newPath);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.expected) << c.w << "x" << c.h;
    }
}

TEST(ScaleImageToA4, MissingSourceIsAFailureWithNoPathAndNoFile)
{
    const QString work = testsupport::FreshFolder("a4-missing");
    // The old text shows that a failure clears the path, so a caller can't go on with an earlier
    // one.
    QString newPath = "stale";
    EXPECT_FALSE(CA4Scaler::ScaleImageToA4(work + "/none.jpg", newPath, work));
    EXPECT_TRUE(newPath.isEmpty());
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
}

TEST(ImageResizer, FixedPointBilinearWeights)
{
    CRawImage grey;
    grey.Create(2, 1, 8, 72);
    grey.GetRow(0)[1] = 200;
    ASSERT_TRUE(CImageResizer::Resize(grey, 2.0f));
    ASSERT_EQ(grey.GetWidth(), 4);
    ASSERT_EQ(grey.GetHeight(), 2);
    // Target column x reads source position x / 2: column 1 lies midway between 0 and 200 and
    // gives 100. Column 3 lies at 1.5, past the last pixel, whose value is repeated.
    const int expected[] = {0, 100, 200, 200};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(grey.GetRow(0)[x], expected[x]) << x;
        EXPECT_EQ(grey.GetRow(1)[x], expected[x]) << x;
    }
    EXPECT_EQ(grey.GetXDpi(), 300) << "a resized grey image is 300 dpi";

    // Grey pictures get 300 dpi whatever the factor, so halving the pixels doesn't halve the
    // resolution.
    CRawImage square = Pattern(100, 100, 8, 72);
    ASSERT_TRUE(CImageResizer::Resize(square, 0.5f));
    EXPECT_EQ(square.GetWidth(), 50);
    EXPECT_EQ(square.GetHeight(), 50);
    EXPECT_EQ(square.GetXDpi(), 300);

    CRawImage colour = Pattern(10, 10, 24, 150);
    colour.SetDpi(150, 120);
    ASSERT_TRUE(CImageResizer::Resize(colour, 0.5f));
    EXPECT_EQ(colour.GetXDpi(), 150) << "colour keeps the horizontal resolution";
    EXPECT_EQ(colour.GetYDpi(), 150);

    CRawImage mono = Pattern(10, 10, 1);
    EXPECT_FALSE(CImageResizer::Resize(mono, 0.5f));
    EXPECT_EQ(mono.GetWidth(), 10);
    // The same bi-level picture was refused at 0.5, so the factor is looked at before the depth.
    EXPECT_TRUE(CImageResizer::Resize(mono, 1.0f)) << "factor 1 returns at once";
}

TEST(ScanFileNamer, TimeStampedNamesNeverRepeat)
{
    const QDateTime morning(QDate(2026, 12, 10), QTime(20, 15, 7, 45));
    // Milliseconds are padded to two digits, not three: 45 stays "45", 6 becomes "06" and 123
    // keeps all its digits, so names differ in length.
    EXPECT_EQ(CScanFileNamer::NameFor(morning, ".jpg"), "2026121020150745.jpg");
    EXPECT_EQ(CScanFileNamer::NameFor(morning.addMSecs(78), ".jpg"), "20261210201507123.jpg");
    EXPECT_EQ(CScanFileNamer::NameFor(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)), ".tif"), "2026010203040506.tif");

    const QString folder = testsupport::FreshFolder("names");
    platform::TestClock clock(QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9, 100)));
    // Issued names outlive a single call and would push the first name past the clock's time.
    CScanFileNamer::ForgetIssuedNames();
    const QString first = CScanFileNamer::NextPath(folder, ".jpg");
    const QString second = CScanFileNamer::NextPath(folder, ".jpg");
    EXPECT_EQ(QFileInfo(first).fileName(), "20300506070809100.jpg");
    // The clock stands still, so the second name moves on by one millisecond.
    EXPECT_EQ(QFileInfo(second).fileName(), "20300506070809101.jpg");

    // A file already there under the next name is skipped, never overwritten.
    clock.advanceMSecs(10);
    QFile taken(folder + "/20300506070809110.jpg");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(QFileInfo(CScanFileNamer::NextPath(folder, ".jpg")).fileName(), "20300506070809111.jpg");

    // A clock set back brings no name back, until the names issued so far are forgotten.
    clock.set(QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9, 100)));
    // Counting goes on from the last name issued, 111, and doesn't go back to fill the unused 102
    // to 109.
    EXPECT_EQ(QFileInfo(CScanFileNamer::NextPath(folder, ".jpg")).fileName(), "20300506070809112.jpg");
    CScanFileNamer::ForgetIssuedNames();
    // The very first name comes back because NextPath only hands out a path and creates no file
    // that would block it.
    EXPECT_EQ(QFileInfo(CScanFileNamer::NextPath(folder, ".jpg")).fileName(), "20300506070809100.jpg");
}
