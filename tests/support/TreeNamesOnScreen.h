#pragma once
// Whether a navigator's tree lets its names be read at the pane's width: the names down to a
// level show whole in the pane as it opens (scrolled to its left edge); every other shown name
// shows whole there or its whole text comes in the tip that shows while the pointer rests on it.

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace testsupport {

// wholeDepth: the deepest level whose names must show whole (0: the top level; -1: none).
// Returns the number of names looked at, so a caller can see that the tree had its names.
inline int ExpectNamesWholeOrTipped(QTreeView& tree, int wholeDepth)
{
    const QAbstractItemModel& model = *tree.model();
    tree.horizontalScrollBar()->setValue(0);
    int names = 0;
    std::vector<std::pair<QModelIndex, int>> parents{{tree.rootIndex(), 0}};
    while (!parents.empty()) {
        const auto [parent, level] = parents.back();
        parents.pop_back();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (tree.isExpanded(index))
                parents.emplace_back(index, level + 1);
            const QString name = index.data(Qt::DisplayRole).toString();
            SCOPED_TRACE(name.toStdString() + " in a tree " + std::to_string(tree.width()) + " wide");
            ++names;
            tree.scrollTo(index);
            tree.horizontalScrollBar()->setValue(0);
            // The item's icon and text as the tree draws them, against what the pane shows of them.
            const QRect item = tree.visualRect(index);
            const int needed = tree.sizeHintForIndex(index).width();
            const int shown = std::min(item.right(), tree.viewport()->width() - 1) - item.left() + 1;
            if (level <= wholeDepth) {
                EXPECT_GE(shown, needed);
                continue;
            }
            if (shown >= needed)
                continue;
            QToolTip::hideText();
            const QPoint at(item.left() + std::max(1, shown / 2), item.center().y());
            QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(tree.viewport(), &help);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text().toStdString(), name.toStdString());
            QToolTip::hideText();
        }
    }
    return names;
}

}  // namespace testsupport
