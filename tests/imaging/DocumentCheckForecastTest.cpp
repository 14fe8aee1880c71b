// The forecast of a document's check refuses early only where even the least a page can cost,
// times the pages left, cannot fit what is left of the document's CPU time; no page counts as
// less than the least a page of any real document costs, so a document of more pages than that
// fits is refused before a page is checked.

#include "imaging/DocumentCheckForecast.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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
        {"empty pages asked for cannot fit", 1'900, 1'000, 1000, 700, 40'000, 59'800'000, true},
        {"empty pages alone fit", 1'900, 0, 1000, 700, 40'000, 59'800'000, false},
        // The pages checked count where they cost less than an empty one and its asking.
        {"cheaper than an empty page", 1'000, 200, 1000, 8'000, 50'000, 59'800'000, false},
        {"cheaper ones cannot fit", 1'000, 200, 1000, 8'000, 100'000, 59'800'000, true},
        // No page counts as less than the least any page costs, measured or not.
        {"cheaper than any page", 10, 0, 10'000, 5, 150'000, 59'800'000, false},
        {"more than any pages fit", 10, 0, 10'000, 5, 250'000, 59'800'000, true},
        {"too few pages to tell, within the least", 10, 0, 100, 10, 100'000, 59'800'000, false},
        {"nothing checked yet, within the least", 0, 0, 0, -1, 200'000, 90'000'000, false},
        {"nothing checked yet, past the least", 0, 0, 0, -1, 1'000'000, 90'000'000, true},
        {"no page left", 1'000'000, 0, 3, 8'000, 0, 0, false},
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

// Empty pages are measured over runs until the pages left fit: the first pages a fresh helper
// draws cost many times what the rest do, and a document that fits at the rest's cost is not
// refused for them (10^4 A4 pages were refused by a fresh helper and taken by one that had
// checked a document before). Where even the cheapest run cannot fit, the measure ends within
// its bound; pages cheaper than the clock can tell are measured over runs of many.
TEST(DocumentCheckForecast, MeasuresEmptyPagesPastTheFirstDrawingsOfAHelper)
{
    struct Case {
        const char* what;
        std::vector<qint64> firstPagesUs;  // then every empty page costs pageUs
        qint64 pageUs;
        qint64 pagesLeft;
        bool cannotFit;
        qint64 mostSpentUs;
    };
    const qint64 kLeftUs = 89'000'000;
    const Case cases[] = {
        {"a fresh helper, 10^4 A4 pages", {130'000, 110'000}, 6'500, 9'999, false, 260'000},
        {"a helper that drew before, 10^4 A4 pages", {}, 6'500, 9'999, false, 20'000},
        {"a fresh helper, 10^5 A4 pages", {130'000, 110'000}, 6'500, 99'999, true, DocumentCheckForecast::kMostEmptyUs + 130'000},
        {"10^6 tiny pages", {}, 60, 999'999, true, DocumentCheckForecast::kMostEmptyUs},
        {"2 x 10^5 tiny pages", {}, 60, 200'000, false, 20'000},
    };
    for (const Case& c : cases) {
        DocumentCheckForecast forecast(0);
        qint64 now = 0;
        size_t drawn = 0;
        const auto checkEmpty = [&] {
            now += drawn < c.firstPagesUs.size() ? c.firstPagesUs[drawn] : c.pageUs;
            ++drawn;
            return true;
        };
        // A first page of the document as costly as a fresh helper's first drawing.
        now += 150'000;
        forecast.PageChecked(now);
        forecast.MeasureEmptyPages(checkEmpty, [&] { return now; }, c.pagesLeft, [&] { return kLeftUs - now; });
        EXPECT_EQ(forecast.RestCannotFit(c.pagesLeft, kLeftUs - now), c.cannotFit) << c.what;
        EXPECT_LE(now - 150'000, c.mostSpentUs) << c.what;
    }
}
