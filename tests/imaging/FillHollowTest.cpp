/*
 * Checks that EmptyInsideOfFill reports a middle where a filled path leaves its inside unpainted,
 * and none otherwise. Two helpers build the outlines: a plain box turning either way, and a thin
 * frame with crossing corners. A table pairs them with a fill rule and the expected answer; one
 * loop runs each row, then checks that a middle found keeps clear of the outlines.
 */
#include "imaging/FillHollow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QPolygonF Box(double left, double top, double right, double bottom, bool clockwise = true)
{
    QPolygonF box{{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    // Reversing the corners keeps the area and flips only the turning, which decides whether
    // windings add up or cancel under the non-zero rule.
    if (!clockwise)
        std::reverse(box.begin(), box.end());
    return box;
}

// A frame as the PDF writer draws an outlined rectangle (scaled to pixels): an outer outline
// with cut corners and an inner one that crosses itself at the corners.
std::vector<QPolygonF> WriterFrame(double left, double top, double right, double bottom, double pen)
{
    const double h = pen / 2;
    QPolygonF outer{{left, top - h},  {right, top - h},    {right + h, top}, {right + h, bottom},
                    {right, bottom + h}, {left, bottom + h}, {left - h, bottom}, {left - h, top}};
    // Goes down the left side first, against the outer outline's turning, so the windings cancel
    // to 0 in the middle.
    QPolygonF inner{{left + h, top},     {left + h, bottom}, {left, bottom},     {left, bottom - h},
                    {right, bottom - h}, {right, bottom},    {right - h, bottom}, {right - h, top},
                    {right, top},        {right, top + h},   {left, top + h},    {left, top}};
    return {outer, inner};
}

}  // namespace

TEST(EmptyInsideOfFill, FramesHaveAnEmptyMiddleOtherPathsNot)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<QPolygonF> subpaths;
        bool evenOdd;
        bool hollow;
    };
    // Two outlines turning alike wind twice round the middle: filled by non-zero, empty by
    // even-odd. The stroke covers y 250 to 252 while the middle's centre is at 255, so looking at
    // the centre alone would miss it.
    const Case cases[] = {
        {"the writer's frame", WriterFrame(83.3, 41.7, 2395.8, 3458.3, 0.42), false, true},
        {"outlines turning opposite ways", {Box(10, 10, 500, 500), Box(20, 20, 490, 490, false)}, false, true},
        {"outlines turning alike, non-zero", {Box(10, 10, 500, 500), Box(20, 20, 490, 490)}, false, false},
        {"outlines turning alike, even-odd", {Box(10, 10, 500, 500), Box(20, 20, 490, 490)}, true, true},
        {"one rectangle", {Box(10, 10, 500, 500)}, false, false},
        {"a stroke across the middle", {Box(10, 10, 500, 500), Box(20, 20, 490, 490, false), Box(100, 250, 400, 252)}, false, false},
        {"a middle too small", {Box(10, 10, 45, 45), Box(15, 15, 40, 40, false)}, false, false},
        {"no common inside", {Box(10, 10, 100, 100), Box(200, 200, 300, 300, false)}, false, false},
        {"a point that is no number", {Box(10, 10, 500, nan), Box(20, 20, 490, 490, false)}, false, false},
    };
    for (const Case& c : cases) {
        const auto middle = EmptyInsideOfFill(c.subpaths, c.evenOdd);
        EXPECT_EQ(middle.has_value(), c.hollow) << c.what;
        if (!middle)
            continue;
        EXPECT_GE(middle->width(), kMinHollowSide) << c.what;
        // Every corner pixel of the middle lies at least a pixel inside every outline's edges.
        for (const QPolygonF& subpath : c.subpaths) {
            // For the writer's frame the inner outline's bounds start at 83.3, though its left
            // edge runs at 83.51, because its corners reach outwards.
            const QRectF bounds = subpath.boundingRect();
            EXPECT_GE(middle->left(), bounds.left() + 1) << c.what;
            EXPECT_LE(middle->right() + 1, bounds.right() - 1) << c.what;
            EXPECT_GE(middle->top(), bounds.top() + 1) << c.what;
            EXPECT_LE(middle->bottom() + 1, bounds.bottom() - 1) << c.what;
        }
    }
}
