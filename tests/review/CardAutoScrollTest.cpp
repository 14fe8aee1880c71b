#include "review/CardAutoScroll.h"

#include <gtest/gtest.h>

TEST(CardAutoScroll, ScrollsByAFifthOfTheDistanceTruncated)
{
    // A view at global y 100, 500 pixels high: the upper band ends at 130, the bottom is 600.
    struct Case { int cursorY; bool inZone; int position; };
    const Case cases[] = {
        {129, true, 200},   // 1 pixel into the band: a fifth of it is nothing
        {125, true, 199},   // 5 pixels: one
        {100, true, 194},   // the top edge: 30 / 5
        {47, true, 184},    // above the view: 83 / 5 = 16.6
        {130, false, 200},  // the band's edge itself
        {600, false, 200},  // the bottom edge
        {604, true, 200},   // 4 / 5
        {623, true, 204},   // 23 / 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInAutoScrollZone(c.cursorY, 100, 500), c.inZone) << c.cursorY;
        EXPECT_EQ(AutoScrollPosition(200, c.cursorY, 100, 500), c.position) << c.cursorY;
    }
}
