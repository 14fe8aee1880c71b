/*
 * Checks the mapping from image format numbers to file extensions, where unlisted numbers,
 * negative ones included, give .jpg.
 */
#include "foundation/ScanFileExtension.h"

#include <gtest/gtest.h>

TEST(ScanFileExtension, FollowsTheImageFormatAndFallsBackToJpeg)
{
    const struct {
        int imageFormat;
        const char* extension;
    } cases[] = {{0, ".jpg"}, {1, ".tif"}, {2, ".bmp"}, {3, ".jpg"}, {7, ".jpg"}, {-1, ".jpg"}};
    for (const auto& c : cases)
        EXPECT_EQ(ScanFileExtension(c.imageFormat), QString::fromLatin1(c.extension)) << c.imageFormat;
}
