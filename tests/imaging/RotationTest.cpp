/*
 * Checks how CRawImage turns pictures of 1, 8 and 24 bits per pixel. Modes 1 to 3 of Rotate are
 * exact right-angle turns, compared pixel by pixel with positions worked out here, while mode 0
 * and RotateEx take an angle and are checked by canvas size, corners and centre. A null target
 * turns the picture in place; otherwise the result goes into the target. The checks rely on a
 * newly created picture being all zero bits, which reads as black at 8 and 24 bits but as white at
 * 1 bit.
 */
#include "ImagingTestImages.h"

#include "imaging/CRawImage.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace imagingtest;

namespace {

// Where a pixel (x, y) of a W x H picture lands after each right-angle mode.
QPoint Landing(int mode, int x, int y, int W, int H)
{
    // For a 13x5 picture, pixel (0, 0) lands at (4, 0) in mode 1, a clockwise quarter turn, at
    // (12, 4) in mode 2 and at (0, 12) in mode 3, the counterclockwise one.
    switch (mode) {
    case 1: return {H - 1 - y, x};
    case 2: return {W - 1 - x, H - 1 - y};
    default: return {y, W - 1 - x};
    }
}

}  // namespace

TEST(Rotation, RightAngleTurnsMoveEveryPixelOfEveryDepth)
{
    for (int depth : {1, 8, 24})
        for (int mode : {1, 2, 3}) {
            // 13 wide: a 1-bit row ends in a partial byte whose pixels must move too.
            CRawImage source = Pattern(13, 5, depth, 200);
            // The two resolutions differ so that the checks below can tell which one the target
            // took; even the half turn does not keep the 100.
            source.SetDpi(200, 100);
            CRawImage target;
            ASSERT_EQ(source.Rotate(&target, mode, 0.0), 1);
            const bool half = mode == 2;
            ASSERT_EQ(target.GetWidth(), half ? 13 : 5);
            ASSERT_EQ(target.GetHeight(), half ? 5 : 13);
            EXPECT_EQ(target.GetXDpi(), 200);
            EXPECT_EQ(target.GetYDpi(), 200) << "both resolutions from the horizontal one";
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 13; ++x) {
                    const QPoint to = Landing(mode, x, y, 13, 5);
                    if (depth == 1) {
                        ASSERT_EQ(GetBit(target, to.x(), to.y()), GetBit(source, x, y)) << mode << " " << x << "," << y;
                    } else {
                        // One byte for grey, three for colour; comparing each of them also catches
                        // channels that change places within a pixel.
                        const int bytes = depth / 8;
                        for (int k = 0; k < bytes; ++k)
                            ASSERT_EQ(target.GetRow(to.y())[to.x() * bytes + k], source.GetRow(y)[x * bytes + k]);
                    }
                }
        }
}

TEST(Rotation, FourQuarterTurnsInPlaceGiveBackThePicture)
{
    for (int depth : {1, 8, 24}) {
        const CRawImage original = Pattern(13, 6, depth);
        CRawImage image = original;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.Rotate(nullptr, 1, 0.0), 1);
        EXPECT_TRUE(SamePixels(image, original)) << depth;
        // Mode 3 undoes mode 1, so the pair must restore the picture without a full round of
        // turns.
        image.Rotate(nullptr, 1, 0.0);
        image.Rotate(nullptr, 3, 0.0);
        EXPECT_TRUE(SamePixels(image, original)) << depth;
    }
}

TEST(Rotation, EmptySourceAndTinyAngles)
{
    // Only target gets the pattern; empty stays without pixels. Turning it into a target fails
    // with 0 and leaves that target alone, while turning it in place counts as done and returns 1.
    CRawImage empty, target = Pattern(3, 3, 8);
    EXPECT_EQ(empty.Rotate(&target, 1, 0.0), 0);
    EXPECT_EQ(empty.RotateEx(&target, 0, 0.5, 1, 0, 1), 0);
    EXPECT_EQ(target.GetWidth(), 3) << "target left as it was";
    EXPECT_EQ(empty.Rotate(nullptr, 1, 0.0), 1);

    const CRawImage source = Pattern(9, 4, 24);
    // Angles this small count as no turn: the call returns 1 but writes nothing to the target, so
    // a caller cannot take 1 to mean that the target holds a copy.
    for (double angle : {0.0, 5e-8, -5e-8}) {
        CRawImage untouched = Pattern(2, 2, 8);
        const CRawImage before = untouched;
        EXPECT_EQ(CRawImage(source).RotateEx(&untouched, 0, angle, 1, 0, 1), 1);
        EXPECT_TRUE(SamePixels(untouched, before));
        EXPECT_EQ(CRawImage(source).Rotate(&untouched, 0, angle), 1);
        EXPECT_TRUE(SamePixels(untouched, before));
        CRawImage inPlace = source;
        EXPECT_EQ(inPlace.RotateEx(nullptr, 0, angle, 1, 0, 1), 1);
        EXPECT_TRUE(SamePixels(inPlace, source));
    }
}

TEST(Rotation, FreeAngleCanvasSizes)
{
    struct Case { int w, h, depth, keep, expectW, expectH; };
    // The sizes fit a box around the corner pixels' centres, rounded to the nearest pixel. 1.5705
    // is about 0.0003 short of a quarter turn, so 2480x3508 gives a width of 3507 + 2479 * 0.0003,
    // about 3507.7, hence 3508, and 100x50 gives 49.03 by 99.01, hence 49x99. With keep set, the
    // canvas stays as it was.
    const Case cases[] = {
        {2480, 3508, 24, 0, 3508, 2480},
        {100, 50, 24, 0, 49, 99},
        {100, 50, 1, 0, 49, 99},
        {100, 50, 24, 1, 100, 50},
    };
    for (const Case& c : cases) {
        CRawImage source;
        ASSERT_EQ(source.Create(c.w, c.h, c.depth, 200), 1);
        CRawImage target;
        ASSERT_EQ(source.RotateEx(&target, 0, 1.5705, 1, c.keep, 1), 1);
        EXPECT_EQ(target.GetWidth(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(target.GetHeight(), c.expectH) << c.w << "x" << c.h;
        // The result carries 300 in both directions although Create was given 200.
        EXPECT_EQ(target.GetXDpi(), 300);
        EXPECT_EQ(target.GetYDpi(), 300);
    }
}

TEST(Rotation, FillModesGiveWhiteOrBlackBackgrounds)
{
    // Both fills are needed at each depth. A set bit is black at 1 bit, so fill 0 has to set bits
    // there, while at 8 and 24 bits fill 1 has to write 255; a target merely left zeroed would
    // pass one of the two.
    for (int depth : {1, 8, 24})
        for (int fill : {0, 1}) {
            CRawImage source;
            source.Create(100, 50, depth, 300);   // black (8/24) or white (1) picture
            CRawImage target;
            ASSERT_EQ(source.RotateEx(&target, 0, 1.5705, 1, 1, fill), 1);
            // Keep size: the corner (0, 0) lies outside the turned 50-wide strip.
            const bool cornerWhite = depth == 1 ? !GetBit(target, 0, 0) : target.GetRow(0)[0] == 255;
            EXPECT_EQ(cornerWhite, fill == 1) << depth << " fill " << fill;
        }
}

TEST(Rotation, PositiveAnglesTurnClockwise)
{
    // At a quarter turn the source's bottom-left corner lands at the target's top-left, as
    // with mode 1 (the box around the corner pixels' centres is one pixel smaller each way).
    for (int depth : {1, 8, 24}) {
        CRawImage source;
        source.Create(12, 8, depth, 300);
        // Marks the 2x2 block in the bottom-left corner, columns 0 and 1 of rows 6 and 7; the rest
        // stays zero.
        for (int y = 6; y < 8; ++y)
            for (int x = 0; x < 2; ++x) {
                if (depth == 1)
                    SetBit(source, x, y);
                else
                    std::memset(source.GetRow(y) + x * depth / 8, 0x7F, size_t(depth / 8));
            }
        CRawImage byAngle;
        ASSERT_EQ(source.RotateEx(&byAngle, 0, M_PI / 2, 0, 0, 1), 1);
        EXPECT_EQ(byAngle.GetWidth(), 7);
        EXPECT_EQ(byAngle.GetHeight(), 11);
        if (depth == 1) {
            EXPECT_TRUE(GetBit(byAngle, 0, 0));
            EXPECT_FALSE(GetBit(byAngle, 6, 0));
            EXPECT_FALSE(GetBit(byAngle, 0, 10));
        } else {
            EXPECT_EQ(byAngle.GetRow(0)[0], 0x7F) << depth;
            // The fill is white, so a 0 in these corners also shows that they were taken from the
            // source and not from the background.
            EXPECT_EQ(byAngle.GetRow(0)[6 * depth / 8], 0) << depth;
            EXPECT_EQ(byAngle.GetRow(10)[0], 0) << depth;
        }
    }
}

TEST(Rotation, InterpolationBlendsNeighbours)
{
    CRawImage source;
    source.Create(2, 1, 8, 300);
    source.GetRow(0)[1] = 200;
    CRawImage target;
    ASSERT_EQ(source.RotateEx(&target, 0, 0.3, 1, 1, 1), 1);
    // Every sample lies between the two source values or is the white fill.
    for (int x = 0; x < 2; ++x) {
        const int v = target.GetRow(0)[x];
        // A value from 201 to 254 would mean that something brighter than the source, such as the
        // white fill, had been mixed into a sample.
        EXPECT_TRUE(v <= 200 || v == 255) << v;
    }
}

TEST(Rotation, DeskewBySlopeFillsWhite)
{
    for (int depth : {1, 8, 24}) {
        CRawImage source;
        source.Create(40, 20, depth, 300);
        // A new 1-bit picture is white and could not be told from the fill, so it is blackened
        // first.
        if (depth == 1)
            std::memset(source.GetBits(), 0xFF, size_t(source.GetBufferBytes()));   // all black
        CRawImage target;
        ASSERT_EQ(source.Rotate(&target, 0, 0.2), 1);
        // Only the 8-bit result grows to hold the whole turned picture; the other depths keep the
        // 40x20 canvas and lose the corners.
        if (depth == 8) {
            EXPECT_GT(target.GetWidth(), 40);
            EXPECT_GT(target.GetHeight(), 20);
        } else {
            EXPECT_EQ(target.GetWidth(), 40);
            EXPECT_EQ(target.GetHeight(), 20);
        }
        // Turned by 0.2 about the centre, the corner at (-20, -10) maps back to about (-21.6,
        // -5.8) or (-17.6, -13.8), outside the picture whichever way it turns.
        const bool cornerWhite = depth == 1 ? !GetBit(target, 0, 0) : target.GetRow(0)[0] == 255;
        EXPECT_TRUE(cornerWhite) << depth;
        // Taken from the target's own size, since that differs by depth.
        const int cx = target.GetWidth() / 2, cy = target.GetHeight() / 2;
        const bool centreBlack = depth == 1 ? GetBit(target, cx, cy) : target.GetRow(cy)[cx * depth / 8] == 0;
        EXPECT_TRUE(centreBlack) << depth;
    }
}
