/*
 * Checks a list's header through pixels grabbed from it and through the state it reports:
 * gradient, height, title alignment, picture columns and sort arrow. Columns are inserted and
 * deleted on the list, and the effect is then read from the header that GetHeaderCtrl returns.
 * Tests that sample pixels show the list and wait for its exposure before grabbing. The rule for
 * fitting a picture into a cell is checked apart, on plain rectangles.
 */
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/PictureFit.h"

#include "WidgetPixels.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using widgetpixels::At;
using widgetpixels::CountNear;
using widgetpixels::Grab;

namespace {

// Two 80-pixel columns in a 300-pixel list put the items at x 0 to 79 and 80 to 159 and leave
// header beyond them. The titles are empty so that no glyph lies under a sampled pixel. The wait
// uses EXPECT because ASSERT returns without a value and would not compile in a function that
// returns the list.
std::unique_ptr<CListCtrlCl> MakeList()
{
    auto list = std::make_unique<CListCtrlCl>();
    list->InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, 80);
    list->InsertColumn(1, QString(), CListCtrlCl::kFormatLeft, 80);
    list->resize(300, 200);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    return list;
}

}  // namespace

TEST(HeaderCtrlCl, PaintsTheGradientRowByRowWithAWhiteSeparatorAndWhiteBeyond)
{
    auto list = MakeList();
    CHeaderCtrlCl* header = list->GetHeaderCtrl();
    ASSERT_EQ(header->height(), 20);
    const QImage image = Grab(*header);
    struct Row { int y; QColor colour; };
    // Start (18, 150, 220), 3 off per row, red stops at 0 from row 6 on.
    for (const Row& row : {Row{0, {18, 150, 220}}, Row{1, {15, 147, 217}}, Row{6, {0, 132, 202}},
                           Row{10, {0, 120, 190}}, Row{19, {0, 93, 163}}}) {
        // x 40 and x 120 are the middles of the two items, so equal colours show that the gradient
        // runs down only. Row 10 is 30 off the start: red 18 - 30 stops at 0, green is 120 and
        // blue 190.
        EXPECT_EQ(At(image, 40, row.y), row.colour) << "row " << row.y;
        EXPECT_EQ(At(image, 120, row.y), row.colour) << "row " << row.y;
    }
    EXPECT_EQ(At(image, 80, 10), QColor(Qt::white));   // first pixel column of item 1
    EXPECT_EQ(At(image, 250, 10), QColor(Qt::white));  // right of the last column

    list->SetHeaderBkColor(30, 144, 255, 5);
    EXPECT_EQ(At(Grab(*header), 40, 0), QColor(30, 144, 255));
    EXPECT_EQ(At(Grab(*header), 40, 1), QColor(25, 139, 250));

    // Disabled: the fixed grey gradient, whatever colour was set.
    EXPECT_FALSE(list->EnableWindow(false));
    EXPECT_FALSE(list->isEnabled());
    const QImage grey = Grab(*header);
    EXPECT_EQ(At(grey, 40, 0), QColor(200, 200, 200));
    // 19 rows at 3 off each take 57 from 200. The step of 5 set above does not apply to the grey
    // gradient.
    EXPECT_EQ(At(grey, 40, 19), QColor(143, 143, 143));
    // The rows keep their fills: only the header turns grey.
    list->InsertItem(0, QString());
    list->InsertItem(1, QString());
    // Row 1 is an odd row, whose normal fill is white, and its cell in column 1 has no text at the
    // centre.
    const QRect odd = list->GetSubItemRect(1, 1);
    const QPoint spot = list->viewport()->mapTo(list.get(), odd.center());
    EXPECT_EQ(At(Grab(*list), spot.x(), spot.y()), QColor(Qt::white));
    EXPECT_TRUE(list->EnableWindow(true));
    // The colour set before disabling is kept and comes back with the enabled state.
    EXPECT_EQ(At(Grab(*header), 40, 0), QColor(30, 144, 255));
}

TEST(HeaderCtrlCl, AnEmptyHeaderIsWhiteAndTheHeightIsTheListsToSet)
{
    CListCtrlCl list;
    list.resize(200, 100);
    // A fractional height is cut, not rounded: 31.9 gives 31.
    list.SetHeaderHeight(31.9f);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.GetHeaderCtrl()->GetHeaderHeight(), 31);
    EXPECT_EQ(list.GetHeaderCtrl()->height(), 31);
    const QImage image = Grab(*list.GetHeaderCtrl());
    // With tolerance 0 the count equals the area only if every pixel is pure white, so without
    // columns no gradient is painted.
    EXPECT_EQ(CountNear(image, image.rect(), Qt::white, 0), image.width() * image.height());
}

TEST(HeaderCtrlCl, PlacesTitlesByTheirAlignmentCodes)
{
    CListCtrlCl list;
    list.SetHeaderFontSize(16, 0);
    list.InsertColumn(0, QStringLiteral("■"), CListCtrlCl::kFormatLeft, 100);   // column 0: always centred
    list.InsertColumn(1, QStringLiteral("■"), CListCtrlCl::kFormatRight, 100);  // takes code 1 ("0": left)
    list.InsertColumn(2, QStringLiteral("■"), CListCtrlCl::kFormatRight, 100);  // takes code 2 ("2": right)
    // The string starts with "1" and each insertion appends its own code, here 0, 2 and 2. Column
    // n reads position n, so column 2 is right-aligned by the code that column 1 appended.
    EXPECT_EQ(list.GetHeaderCtrl()->m_alignCodes, QStringLiteral("1022"));
    list.resize(400, 100);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage image = Grab(*list.GetHeaderCtrl());

    // Gives the first and last pixel column of the title, relative to the item's left edge. The
    // scan starts one pixel in because the item's first column is the white separator, which would
    // otherwise count as text.
    auto whiteSpan = [&](int left) {
        int first = -1, last = -1;
        for (int x = left + 1; x < left + 100; ++x) {
            if (CountNear(image, QRect(x, 0, 1, 20), Qt::white, 30) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return std::make_pair(first - left, last - left);
    };
    const auto centred = whiteSpan(0);
    EXPECT_NEAR((centred.first + centred.second) / 2.0, 50, 3);
    const auto left = whiteSpan(100);
    EXPECT_LE(left.first, 4);           // starts right of the item's first pixel
    const auto right = whiteSpan(200);
    EXPECT_GE(right.second, 94);        // ends 2 pixels before the right edge
    EXPECT_LE(right.second, 98);
}

TEST(HeaderCtrlCl, FitsPicturesIntoACentredSquareInsetByFifteenPercent)
{
    struct Case { QRect cell; QSize picture; QRect box; };
    // In the wide cell the square is 20 by 20 at x 40, and the box starts 3 across and 2 down from
    // it. In the high cell the square starts at (10, 15), which gives (13, 17). These exact
    // numbers hold the rounding in place.
    for (const Case& c : {
             Case{{0, 0, 100, 20}, {60, 60}, {43, 2, 15, 15}},   // wide cell: square of the height, centred
             Case{{10, 5, 20, 40}, {60, 60}, {13, 17, 15, 15}},  // high cell: square of the width
             Case{{0, 0, 100, 20}, {30, 60}, {50, 2, 0, 15}},    // higher than wide: nothing drawn
         }) {
        EXPECT_EQ(uikit::FitPictureIntoRect(c.cell, c.picture), c.box) << c.cell.width() << "x" << c.cell.height();
    }
}

TEST(HeaderCtrlCl, PictureColumnsKeepTheirPictureAndAZeroTitleAsColumnsComeAndGo)
{
    CListCtrlCl list;
    list.InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, 24);
    ASSERT_EQ(list.InsertImageColumn(1, 2, 24), 1);
    const QString title = list.GetColumnTitle(1);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(title, QString(title.size(), QLatin1Char('0')));
    // Together the two checks say that the title is the shortest run of zeros at least as wide as
    // the column: one zero fewer falls below 24 pixels.
    EXPECT_GE(list.fontMetrics().horizontalAdvance(title), 24);
    EXPECT_LT(list.fontMetrics().horizontalAdvance(title.left(title.size() - 1)), 24);

    CHeaderCtrlCl* header = list.GetHeaderCtrl();
    // Inserting in front moves picture 2 from column 1 to column 2, and deleting that column moves
    // it back.
    list.InsertColumn(0, QStringLiteral("序号"));
    EXPECT_FALSE(header->HasColumnImage(1));
    EXPECT_EQ(header->ColumnImage(2), 2);
    list.DeleteColumn(0);
    EXPECT_EQ(header->ColumnImage(1), 2);
    // Rebuilt without a picture column: no stale picture over a title.
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
    list.InsertColumn(0, QStringLiteral("A"));
    list.InsertColumn(1, QStringLiteral("B"));
    EXPECT_FALSE(header->HasColumnImage(1));
}

TEST(HeaderCtrlCl, TheSortArrowStaysWithItsColumnAndLeavesWithIt)
{
    auto list = MakeList();
    list->InsertColumn(2, QStringLiteral("金额"), CListCtrlCl::kFormatLeft, 80);
    CHeaderCtrlCl* header = list->GetHeaderCtrl();
    header->SetSortArrow(2, false);
    list->InsertColumn(0, QStringLiteral("序号"), CListCtrlCl::kFormatLeft, 80);
    // The arrow's column goes from 2 to 3 with the insertion in front, then back to 2 when column
    // 1, also left of it, is deleted.
    EXPECT_EQ(header->SortArrowColumn(), 3);
    list->DeleteColumn(1);
    EXPECT_EQ(header->SortArrowColumn(), 2);
    EXPECT_FALSE(header->SortArrowAscending());
    // The title width asked of a column takes the arrow's room too.
    list->SetColumnWidth(2, -2);
    const int withArrow = list->GetColumnWidth(2);
    // The same title is put back without an arrow, so the difference between the two fitted widths
    // is the arrow's room.
    list->DeleteColumn(2);
    EXPECT_EQ(header->SortArrowColumn(), -1);
    list->InsertColumn(2, QStringLiteral("金额"), CListCtrlCl::kFormatLeft, 80);
    list->SetColumnWidth(2, -2);
    EXPECT_LT(list->GetColumnWidth(2), withArrow);
}
