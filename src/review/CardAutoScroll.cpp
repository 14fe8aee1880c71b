/*
 * Places the cursor against one shared band edge, so the zone test and the scroll step agree on
 * where scrolling begins.
 */
#include "review/CardAutoScroll.h"

namespace {

double UpperBandEdge(int top, int height) { return top + 0.06 * height; }

}  // namespace

bool IsInAutoScrollZone(int cursorY, int top, int height)
{
    return cursorY < UpperBandEdge(top, height) || cursorY > top + height;
}

int AutoScrollPosition(int current, int cursorY, int top, int height)
{
    const double band = UpperBandEdge(top, height);
    // With top 100 and height 500 the band ends at 130; a cursor at 110 scrolls up by 4.
    if (cursorY < band)
        return current - static_cast<int>((band - cursorY) / 5.0);
    const int bottom = top + height;
    if (cursorY > bottom)
        return current + (cursorY - bottom) / 5;
    return current;
}
