#pragma once
// A report list's rows as a person sees them at the list's edge: what the screen shows against
// what the list draws afresh, and the marks of the cells the edge cuts.

#include "support/TextRecorder.h"
#include "support/Waits.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListDelegate.h"

#include <QHeaderView>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testsupport {

inline const QChar kCutMark(0x2026);

// The rows as the screen shows them now, and as the list draws them afresh, in device pixels.
inline QImage ShownRows(CListCtrlCl& list)
{
    QWidget& window = *list.window();
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    const double ratio = window.devicePixelRatioF();
    const QRect rows(list.viewport()->mapTo(&window, QPoint(0, 0)), list.viewport()->size());
    const QRect pixels(qRound(rows.x() * ratio), qRound(rows.y() * ratio), qRound(rows.width() * ratio), qRound(rows.height() * ratio));
    return screen.copy(pixels).convertToFormat(QImage::Format_RGB32);
}

// The rows as the screen shows them once nothing changes any more.
inline QImage StillRows(CListCtrlCl& list)
{
    QImage rows;
    EXPECT_TRUE(WaitForStill([&list] { return ShownRows(list); }, {}, kPatientMs, &rows));
    return rows;
}

// The number of pixels the screen shows otherwise than after the list drew all its rows afresh.
inline int StalePixels(CListCtrlCl& list)
{
    const QImage shown = StillRows(list);
    list.viewport()->repaint();
    const QImage fresh = StillRows(list);
    if (shown.size() != fresh.size() || shown.isNull())
        return std::max(1, shown.width() * shown.height());
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            stale += shown.pixel(x, y) != fresh.pixel(x, y);
    return stale;
}

// Every cell text the list draws: cut with the mark where its column, or what the list's edge
// leaves in sight of it, is narrower than the text and its air; whole where it fits. Returns the cells the
// edge cuts.
inline int ExpectMarksWhereCut(CListCtrlCl& list)
{
    TextRecorder recorder(list.viewport()->size());
    list.viewport()->render(&recorder);
    const QHeaderView& header = *list.horizontalHeader();
    const int sight = list.viewport()->width();
    const QFontMetrics metrics(list.Appearance().cellFont);
    int cutByTheEdge = 0;
    const PaintedTexts painted = recorder.Painted();
    for (const DrawnText& drawn : painted.Texts()) {
        const QModelIndex index = list.indexAt(drawn.position.toPoint() + QPoint(0, -1));
        if (!index.isValid())
            continue;
        const QString text = list.GetItemText(index.row(), index.column());
        const int left = header.sectionViewportPosition(index.column());
        const int inSight = std::min(header.sectionSize(index.column()), sight - left);
        SCOPED_TRACE("row " + std::to_string(index.row()) + ", column " + std::to_string(index.column()) + " from " +
                     std::to_string(left) + " with " + std::to_string(inSight) + " of it in sight: " + text.toStdString() +
                     " drawn as " + drawn.text.toStdString());
        if (ReportListDelegate::TextFitsRoom(metrics.horizontalAdvance(text), inSight - 1)) {
            EXPECT_EQ(drawn.text, text);
            continue;
        }
        EXPECT_TRUE(drawn.text.endsWith(kCutMark) && text.startsWith(drawn.text.chopped(1)));
        EXPECT_LE(drawn.position.x() + QFontMetrics(drawn.font).horizontalAdvance(drawn.text), sight + 1);
        cutByTheEdge += left + header.sectionSize(index.column()) > sight;
    }
    return cutByTheEdge;
}

// Every column title the header draws lies inside what the list shows of its column, cut with the
// mark where that is narrower than the title, whatever the title's alignment. Returns the titles
// the edge cuts.
inline int ExpectTitlesMarkedWhereCut(CListCtrlCl& list)
{
    const QHeaderView& header = *list.horizontalHeader();
    TextRecorder recorder(header.viewport()->size());
    header.viewport()->render(&recorder);
    const int sight = header.viewport()->width();
    int cutByTheEdge = 0;
    const PaintedTexts painted = recorder.Painted();
    for (const DrawnText& drawn : painted.Texts()) {
        const int column = header.logicalIndexAt(static_cast<int>(drawn.position.x()));
        if (column < 0)
            continue;
        const QString title = list.GetColumnTitle(column);
        const int left = header.sectionViewportPosition(column);
        const int right = std::min(left + header.sectionSize(column), sight);
        SCOPED_TRACE("the title " + title.toStdString() + " of the column from " + std::to_string(left) + " shown to " +
                     std::to_string(right) + " drawn as " + drawn.text.toStdString());
        EXPECT_LE(drawn.position.x() + QFontMetrics(drawn.font).horizontalAdvance(drawn.text), right + 1) << "runs past what is in sight";
        if (drawn.text != title) {
            EXPECT_TRUE(drawn.text.endsWith(kCutMark) && title.startsWith(drawn.text.chopped(1)));
        }
        cutByTheEdge += left + header.sectionSize(column) > sight;
    }
    return cutByTheEdge;
}

}  // namespace testsupport
