#pragma once
// Whether a report list shows some of its columns to a person without a scroll sideways: each
// named column's title and every cell of it drawn whole inside what the list shows, scrolled to
// its left edge.

#include "support/TextRecorder.h"
#include "uikit/CListCtrlCl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>

namespace testsupport {

// Returns the number of cells looked at, so a caller can see the list had its rows.
inline int ExpectColumnsWhollyInSight(CListCtrlCl& list, std::initializer_list<const char*> titles)
{
    list.horizontalScrollBar()->setValue(0);
    const QHeaderView& header = *list.horizontalHeader();
    const int sight = list.viewport()->width();
    const QFontMetrics cells(list.viewport()->font());
    int looked = 0;
    for (const char* title : titles) {
        int column = -1;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            if (list.GetColumnTitle(c) == QString::fromUtf8(title))
                column = c;
        SCOPED_TRACE(std::string(title) + " in a list showing " + std::to_string(sight) + " pixels across");
        EXPECT_GE(column, 0) << "no such column";
        if (column < 0)
            continue;
        const int left = header.sectionViewportPosition(column);
        const int width = header.sectionSize(column);
        EXPECT_FALSE(header.isSectionHidden(column));
        EXPECT_GE(left, 0);
        EXPECT_LE(left + width, sight) << "the column runs from " << left << " to " << left + width;
        EXPECT_GE(width, cells.horizontalAdvance(QString::fromUtf8(title))) << "its title is cut";
        for (int row = 0; row < list.GetItemCount(); ++row) {
            ++looked;
            const QString text = list.GetItemText(row, column);
            EXPECT_LE(cells.horizontalAdvance(text), width) << text.toStdString() << " is cut";
        }
    }
    return looked;
}

// The least width across that shows the named columns in the list's order: the columns before
// firstColumn as they are, the named ones as wide as their title and texts, the others before the
// last named one as wide as their title (as far as a list may narrow them).
inline int LeastWidthShowingColumns(const CListCtrlCl& list, int firstColumn, std::initializer_list<const char*> titles)
{
    const QHeaderView& header = *list.horizontalHeader();
    const QFontMetrics cells(list.viewport()->font());
    int reach = 0;
    int least = 0;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (header.isSectionHidden(column))
            continue;
        const QString title = list.GetColumnTitle(column);
        bool named = false;
        for (const char* wanted : titles)
            named = named || title == QString::fromUtf8(wanted);
        int width = column < firstColumn ? header.sectionSize(column) : cells.horizontalAdvance(title) + 10;
        if (named) {
            // As wide as the list planned it (from the usual values, not the rows) or its rows need.
            width = std::max(width, header.sectionSize(column));
            for (int row = 0; row < list.GetItemCount(); ++row)
                width = std::max(width, cells.horizontalAdvance(list.GetItemText(row, column)) + 10);
        }
        reach += width;
        if (named)
            least = reach;
    }
    return least;
}

// The title each column's header section draws, as painted (a title cut to its column ends in
// "…"), by the column's index; a section drawing no text is left out.
inline std::map<int, QString> DrawnColumnTitles(CListCtrlCl& list)
{
    const QHeaderView& header = *list.horizontalHeader();
    TextRecorder recorder(header.viewport()->size());
    header.viewport()->render(&recorder);
    std::map<int, QString> titles;
    const PaintedTexts painted = recorder.Painted();
    for (const DrawnText& drawn : painted.Texts()) {
        const int column = header.logicalIndexAt(static_cast<int>(drawn.position.x()));
        if (column >= 0)
            titles[column] += drawn.text;
    }
    return titles;
}

}  // namespace testsupport
