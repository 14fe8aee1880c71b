#pragma once
// What a person sees of a reimbursement sheet (the form, the detail table) on a bill page: where
// its totals are drawn and how large, whether the scrolling that brings them in stays one bar per
// direction, and whether every scroll bar lies inside the page.

#include "invoiceface/FaceFontResolver.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/ReimbSheetPage.h"
#include "support/PageShot.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace testsupport {

// The sheet's totals as drawn: the label and every text beside it on its rows, in the sheet
// viewport's coordinates; the smallest of their line heights.
struct DrawnTotals
{
    QRect rect;
    int smallestLine = 0;
};

inline DrawnTotals TotalsOf(const std::vector<FaceOp>& texts, const QString& label)
{
    DrawnTotals totals;
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const FaceOp& op) { return op.text == label; });
    if (found == texts.end())
        return totals;
    const QRect band = found->rect.toQRect();
    FaceFontResolver fonts;
    for (const FaceOp& op : texts) {
        const QRect r = op.rect.toQRect();
        if (op.text.trimmed().isEmpty() || r.center().y() < band.top() || r.center().y() > band.bottom() || r.center().x() < band.left())
            continue;
        totals.rect |= r;
        const int line = QFontMetrics(fonts.resolve(op.font)).height();
        totals.smallestLine = totals.smallestLine == 0 ? line : std::min(totals.smallestLine, line);
    }
    return totals;
}

// The size, in pixels, of the smallest text drawn among the texts (spaces aside): what a person
// compares with the lists' text beside the sheet.
inline int SmallestTextPixels(const std::vector<FaceOp>& texts)
{
    FaceFontResolver fonts;
    int smallest = 0;
    for (const FaceOp& op : texts) {
        if (op.text.trimmed().isEmpty())
            continue;
        const int pixels = fonts.resolve(op.font).pixelSize();
        smallest = smallest == 0 ? pixels : std::min(smallest, pixels);
    }
    return smallest;
}

// The nearest scroll area holding the widget that shows its bar that way; null for none.
inline QAbstractScrollArea* ScrollingAncestor(QWidget* widget, Qt::Orientation orientation)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area)
            continue;
        const QScrollBar* bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        if (bar->isVisible())
            return area;
    }
    return nullptr;
}

// Scrolls the sheet, or the pane that scrolls it, until rect (in the sheet viewport's coordinates
// as drawn, at the sheet's own scroll position `drawnAt`) is in view: the one bar up and down
// that scrolls it; the sideways position is left at its start.
inline void ScrollIntoView(ReimbSheetPage& sheet, const QRect& rect, int drawnAt)
{
    QScrollBar& own = *sheet.verticalScrollBar();
    if (own.isVisible() && own.maximum() > 0) {
        const int top = drawnAt + rect.top();
        const int bottom = drawnAt + rect.bottom();
        int value = own.value();
        if (bottom + 4 > value + sheet.viewport()->height())
            value = bottom + 4 - sheet.viewport()->height();
        if (top - 4 < value)
            value = top - 4;
        own.setValue(std::clamp(value, own.minimum(), own.maximum()));
    }
    if (auto* pane = qobject_cast<QScrollArea*>(ScrollingAncestor(&sheet, Qt::Vertical))) {
        QWidget* inside = pane->widget();
        const QRect there(sheet.viewport()->mapTo(inside, rect.topLeft()), rect.size());
        pane->ensureVisible(there.center().x(), there.center().y(), there.width() / 2 + 2, there.height() / 2 + 2);
        pane->horizontalScrollBar()->setValue(0);
    }
    QApplication::processEvents();
}

// Whether the rect of the sheet's viewport lies whole in what the page shows of it.
inline bool ShownWhole(const ReimbSheetPage& sheet, const QRect& rect, const QWidget& page)
{
    const QRect shown = sheet.viewport()->visibleRegion().boundingRect();
    const QRect onPage(sheet.viewport()->mapTo(&page, rect.topLeft()), rect.size());
    return shown.contains(rect) && page.rect().contains(onPage);
}

inline std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// No scrolling area inside another that scrolls the same way (text boxes aside), and every shown
// scroll bar whole inside the page, with something to scroll. Returns the number of scroll bars shown.
inline int ExpectOneScrollBarEachWayInsidePage(QWidget& page)
{
    int shown = 0;
    for (QAbstractScrollArea* area : page.findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || qobject_cast<QPlainTextEdit*>(area) || qobject_cast<QTextEdit*>(area))
            continue;
        for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
            const QScrollBar* bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
            if (!bar->isVisible())
                continue;
            ++shown;
            const char* way = orientation == Qt::Vertical ? "up and down" : "sideways";
            const QRect onPage(bar->mapTo(&page, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(page.rect().contains(onPage))
                << area->metaObject()->className() << "'s bar " << way << " at " << Describe(onPage) << " off a page of "
                << page.width() << "x" << page.height();
            EXPECT_EQ(bar->visibleRegion().boundingRect().size(), bar->size())
                << area->metaObject()->className() << "'s bar " << way << " is cut";
            // A bar stands only where there is something to scroll.
            EXPECT_GT(bar->maximum(), bar->minimum())
                << area->metaObject()->className() << "'s bar " << way << " shows with nothing to scroll";
            if (const QAbstractScrollArea* outer = ScrollingAncestor(area, orientation)) {
                ADD_FAILURE() << area->metaObject()->className() << " scrolls " << way << " inside "
                              << outer->metaObject()->className() << ", which scrolls " << way << " too";
            }
        }
    }
    return shown;
}

}  // namespace testsupport
