/*
 * Takes one picture once the viewport has stopped changing, then counts matching pixels in each
 * row's visible strip. The tree gives row positions in widget units, which are scaled to the
 * picture's pixels first. Rows are named by their first column's text, in tree order.
 */
#pragma once
// Which top-level rows of a tree the screen shows highlighted: rows whose pixels, as last handed
// to the display, are for the most part the tree's highlight colour.

#include "support/ShownPixels.h"
#include "support/Waits.h"

#include <QPalette>
#include <QTreeWidget>

#include <cmath>

namespace testsupport {

inline QStringList HighlightedRows(QTreeWidget& tree)
{
    QWidget& viewport = *tree.viewport();
    QImage shown;
    // A marker entry, not an empty list, so a timeout cannot pass for a tree without highlight.
    if (!WaitForStill([&] { return ShownPixels(viewport); }, {}, kPatientMs, &shown))
        return {QStringLiteral("<the tree never stopped changing>")};
    const QColor highlight = tree.palette().color(QPalette::Active, QPalette::Highlight);
    const double ratio = static_cast<double>(shown.width()) / std::max(1, viewport.width());
    QStringList rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree.topLevelItem(i);
        QRect row = tree.visualItemRect(item);
        // Takes in the indentation left of the item too.
        row.setLeft(0);
        row = row.intersected(viewport.rect());
        if (row.isEmpty())
            continue;
        const QRect pixels(static_cast<int>(std::ceil(row.left() * ratio)), static_cast<int>(std::ceil(row.top() * ratio)),
                           static_cast<int>(row.width() * ratio), static_cast<int>(row.height() * ratio));
        int coloured = 0;
        int all = 0;
        for (int y = pixels.top(); y <= pixels.bottom() && y < shown.height(); ++y) {
            for (int x = pixels.left(); x <= pixels.right() && x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // Adds 1 when the channel differences sum to at most 24: (4, 10, 10) counts, (5,
                // 10, 10) does not.
                coloured += std::abs(pixel.red() - highlight.red()) + std::abs(pixel.green() - highlight.green()) +
                                std::abs(pixel.blue() - highlight.blue()) <= 24;
                ++all;
            }
        }
        // Strictly more than half: 50 of 100 is not enough.
        if (all > 0 && coloured * 2 > all)
            rows << item->text(0);
    }
    return rows;
}

}  // namespace testsupport
