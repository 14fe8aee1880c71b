// The forecast of a document's check refuses early only where even the least a page can cost,
// times the pages left, cannot fit what is left of the document's CPU time.

#include "imaging/DocumentCheckForecast.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DocumentCheckForecast, RefusesOnlyWhereTheCheapestWayTheRestCouldGoCannotFit)
{
    struct Case {
        const char* what;
        qint64 pageUs;       // each page checked so far, asking for it included
        qint64 askingUs;     // of which asking for it
        int pages;
        qint64 emptyPageUs;  // -1: not measured
        qint64 pagesLeft;
        qint64 leftUs;
        bool cannotFit;
    };
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        // Five heavy drawings, then 95 text pages: an empty page costs little, the rest fits.
        {"heavy drawings first", 1'500'000, 40, 5, 8'000, 95, 52'000'000, false},
        // 10^6 tiny pages: not even empty ones, each asked for, fit a minute.
        {"a million tiny pages", 190, 100, 1000, 70, 999'000, 59'800'000, true},
        // The asking counts: without it the empty pages would fit.
        {"empty pages alone fit", 190, 0, 1000, 55, 999'000, 59'800'000, false},
        // The pages checked count where they cost less than an empty one and its asking.
        {"cheaper than an empty page", 100, 20, 1000, 8'000, 100'000, 59'800'000, false},
        {"cheaper ones cannot fit", 100, 20, 1000, 8'000, 600'000, 59'800'000, true},
        // Before a run of pages long enough to measure, nothing is foretold.
        {"too few pages to tell", 10, 0, 100, 10, 1'000'000'000, 1'000, false},
        {"no page left", 1'000'000, 0, 3, 8'000, 0, 0, false},
        {"nothing checked yet", 0, 0, 0, -1, 1'000'000, 1, false},
        {"overflow-safe", kMost / 4, 0, 1, -1, kMost, 1'000, true},
    };
    for (const Case& c : cases) {
        DocumentCheckForecast forecast(0);
        qint64 now = 0;
        for (int page = 0; page < c.pages; ++page) {
            now += c.pageUs;
            forecast.PageChecked(now);
            forecast.Asked(c.askingUs);
        }
        if (c.emptyPageUs >= 0)
            forecast.EmptyPagesChecked(c.emptyPageUs * 10, 10);
        EXPECT_EQ(forecast.RestCannotFit(c.pagesLeft, c.leftUs), c.cannotFit) << c.what;
    }
}

// A run of pages shorter than the clock can tell is not taken alone: runs are measured whole,
// and the time spent on other work between pages does not count to them.
TEST(DocumentCheckForecast, TakesThePagesCostOverRunsLongEnoughToMeasure)
{
    DocumentCheckForecast forecast(1'000);
    qint64 now = 1'000;
    for (int page = 0; page < 999; ++page) {
        now += 50;
        forecast.PageChecked(now);
    }
    EXPECT_EQ(forecast.LeastPageUs(), DocumentCheckForecast::kNone);
    forecast.Paused(5'000'000);  // empty pages measured meanwhile
    now += 5'000'000;
    now += 50;
    forecast.PageChecked(now);
    EXPECT_EQ(forecast.LeastPageUs(), 50);
}
