#pragma once
// Whether a navigator's tree lets its names be read at the pane's width: the names down to a
// level show whole in the pane as it opens (scrolled to its left edge); every other shown name
// shows whole there, or is drawn visibly cut ("…" in place of its middle characters) with its
// whole text in the tip that shows while the pointer rests on it. Two names are never drawn alike.

#include "support/TextRecorder.h"

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace testsupport {

// The text the tree draws in an item's row, its pieces (a "…" may come in a font of its own)
// joined from left to right.
inline QString DrawnItemText(QTreeView& tree, const QModelIndex& index)
{
    TextRecorder recorder(tree.viewport()->size());
    tree.viewport()->render(&recorder);
    const QRect item = tree.visualRect(index);
    std::vector<DrawnText> pieces;
    const PaintedTexts painted = recorder.Painted();
    for (const DrawnText& drawn : painted.Texts()) {
        const QPoint at = drawn.position.toPoint();
        if (at.y() > item.top() && at.y() <= item.bottom() + 1 && at.x() >= item.left() - 1)
            pieces.push_back(drawn);
    }
    std::sort(pieces.begin(), pieces.end(), [](const DrawnText& a, const DrawnText& b) { return a.position.x() < b.position.x(); });
    QString text;
    for (const DrawnText& piece : pieces)
        text += piece.text;
    return text;
}

// wholeDepth: the deepest level whose names must show whole (0: the top level; -1: none).
// Returns the number of names looked at, so a caller can see that the tree had its names.
inline int ExpectNamesWholeOrTipped(QTreeView& tree, int wholeDepth)
{
    const QAbstractItemModel& model = *tree.model();
    tree.horizontalScrollBar()->setValue(0);
    int names = 0;
    std::map<QString, QString> drawnNames;  // each drawn text and the name drawn so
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
            const QString drawnText = DrawnItemText(tree, index);
            if (!name.isEmpty()) {
                EXPECT_FALSE(drawnText.isEmpty());
                const auto [alike, first] = drawnNames.emplace(drawnText, name);
                EXPECT_TRUE(first || alike->second == name)
                    << "drawn as " << drawnText.toStdString() << " like " << alike->second.toStdString();
            }
            if (level <= wholeDepth) {
                EXPECT_GE(shown, needed);
                EXPECT_EQ(drawnText.toStdString(), name.toStdString());
                continue;
            }
            if (shown >= needed) {
                EXPECT_EQ(drawnText.toStdString(), name.toStdString());
                continue;
            }
            // Cut where a person sees it: "…" in place of what is left out, the pieces between
            // in the name's order, its last characters at the end (a start shared with the names
            // beside it may give way: the name then starts with "…", or, in the least room, with
            // what is its own).
            // Or its end alone, unmarked: the start the item above tells left out (a bill's own
            // part under its month).
            const QStringList pieces = drawnText.split(QChar(0x2026));
            bool inOrder = (pieces.size() > 1 || name.endsWith(drawnText)) && name.endsWith(pieces.back());
            qsizetype from = 0;
            for (const QString& piece : pieces) {
                const qsizetype at = name.indexOf(piece, from);
                inOrder = inOrder && at >= 0;
                from = at + piece.size();
            }
            EXPECT_TRUE(inOrder) << "drawn as " << drawnText.toStdString();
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

// How many characters at the start of a name the item above it tells (a month over its bills);
// 0 where it tells none.
using StartToldAbove = std::function<qsizetype(const QModelIndex&)>;

// The start a bill's name shares with its month ("2026年4月" under "2026-4"), as a person reads it
// off the month above; 0 where the name does not begin so.
inline qsizetype MonthStartOfBill(const QModelIndex& index)
{
    const QStringList month = index.parent().data(Qt::DisplayRole).toString().split(QLatin1Char('-'));
    if (month.size() != 2)
        return 0;
    const QString start = month[0] + QStringLiteral("年") + QString::number(month[1].toInt()) + QStringLiteral("月");
    return index.data(Qt::DisplayRole).toString().startsWith(start) ? start.size() : 0;
}

// The names `depth` levels below the top, under the expanded items, as a person tells them apart
// from their siblings: no two of them drawn alike, and each showing what it has of its own after
// the start all of them share, or the start the item above tells (toldAbove) where that is longer
// (for 2026年4月费用报销（2） beside 2026年4月费用报销 and 2026年4月差旅报销, "费用报销（2）"; for
// 2026年4月差旅费报销 alone in its month, "差旅费报销"): whole at its end, or its first and last
// characters with "…" between them ("…费…）"), or, where no sibling begins with its first
// character and the item above tells none of it, that character first. A name alone under its
// parent shares its start with nobody: what tells it is its own part, never the year it shares
// with its month ("20…报销"). Returns the number of names looked at.
inline int ExpectNamesApart(QTreeView& tree, int depth, const StartToldAbove& toldAbove = {})
{
    const QAbstractItemModel& model = *tree.model();
    int names = 0;
    std::vector<std::pair<QModelIndex, int>> parents{{tree.rootIndex(), 0}};
    while (!parents.empty()) {
        const auto [parent, level] = parents.back();
        parents.pop_back();
        if (level < depth) {
            for (int row = 0; row < model.rowCount(parent); ++row)
                parents.emplace_back(model.index(row, 0, parent), level + 1);
            continue;
        }
        if (parent.isValid() && !tree.isExpanded(parent))
            continue;
        QStringList siblings;
        for (int row = 0; row < model.rowCount(parent); ++row)
            if (const QString name = model.index(row, 0, parent).data(Qt::DisplayRole).toString(); !name.isEmpty())
                siblings << name;
        qsizetype shared = siblings.size() < 2 ? 0 : siblings.front().size();
        for (const QString& name : siblings) {
            qsizetype same = 0;
            while (same < std::min(shared, name.size()) && name[same] == siblings.front()[same])
                ++same;
            shared = same;
        }
        // Each name keeps two characters of its own after the shared start: one that is all the
        // start tells itself apart by how it ends.
        for (const QString& name : siblings)
            shared = std::min(shared, std::max<qsizetype>(0, name.size() - 2));
        std::map<QString, QString> drawnNames;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const QString name = index.data(Qt::DisplayRole).toString();
            if (name.isEmpty())
                continue;
            ++names;
            tree.scrollTo(index);
            tree.horizontalScrollBar()->setValue(0);
            const QString drawn = DrawnItemText(tree, index);
            SCOPED_TRACE(name.toStdString() + " drawn as " + drawn.toStdString() + " in a tree " + std::to_string(tree.width()) +
                         " wide");
            const auto [alike, first] = drawnNames.emplace(drawn, name);
            EXPECT_TRUE(first) << "drawn like " << alike->second.toStdString();
            const qsizetype told = toldAbove ? toldAbove(index) : 0;
            const QString own = name.mid(std::min(std::max(shared, told), std::max<qsizetype>(0, name.size() - 2)));
            const QStringList pieces = drawn.split(QChar(0x2026));
            bool ownInSight = !own.isEmpty() && drawn.endsWith(own);
            // A name no sibling shares its first character with reads apart by that character.
            const auto alikeStart = std::count_if(siblings.begin(), siblings.end(), [&](const QString& other) { return other.front() == name.front(); });
            if (!ownInSight && siblings.size() > 1 && told == 0 && alikeStart == 1)
                ownInSight = drawn.startsWith(name.front());
            if (!ownInSight && pieces.size() > 1 && own.size() > 2) {
                const QString& last = pieces.back();
                const QString& start = pieces[pieces.size() - 2];
                ownInSight = !last.isEmpty() && own.endsWith(last) && !start.isEmpty() && own.startsWith(start);
                // Or, where the start the siblings share holds a bill's kind, the kind's beginning
                // and the name's own end (its number) kept: the start shown begins inside the
                // shared start.
                const auto startsInShared = [&] {
                    for (qsizetype at = 0; at <= shared; ++at)
                        if (name.mid(at).startsWith(start))
                            return true;
                    return false;
                };
                if (!ownInSight && shared > 0)
                    ownInSight = !last.isEmpty() && own.endsWith(last) && !start.isEmpty() && startsInShared();
            }
            // Or, where its kind's first character and its bracketed number do not both fit, its
            // number with its brackets ("…（2）").
            const qsizetype bracket = own.lastIndexOf(QChar(0xFF08));
            if (!ownInSight && bracket > 0 && own.endsWith(QChar(0xFF09)) && drawn.startsWith(QChar(0x2026)))
                ownInSight = own.endsWith(drawn.mid(1)) && drawn.mid(1).startsWith(QChar(0xFF08));
            EXPECT_TRUE(ownInSight) << "its own part " << own.toStdString() << " is not in sight";
            // A bracket kept without its partner reads as lost ("费…2）").
            int depth = 0;
            for (const QChar c : drawn) {
                depth += c.category() == QChar::Punctuation_Open ? 1 : c.category() == QChar::Punctuation_Close ? -1 : 0;
                EXPECT_GE(depth, 0) << "a closing bracket without its opening one";
            }
            EXPECT_EQ(depth, 0) << "an opening bracket without its closing one";
        }
    }
    return names;
}

// Each bill under an expanded month drawn whole or as what it has of its own after the month
// (its kind and number: "差旅费报销（2）" under "2026-12"), never cut. Returns the bills looked at.
inline int ExpectBillsOwnPartsWhole(QTreeView& tree)
{
    const QAbstractItemModel& model = *tree.model();
    int bills = 0;
    for (int row = 0; row < model.rowCount(tree.rootIndex()); ++row) {
        const QModelIndex month = model.index(row, 0, tree.rootIndex());
        if (!tree.isExpanded(month))
            continue;
        for (int child = 0; child < model.rowCount(month); ++child) {
            const QModelIndex index = model.index(child, 0, month);
            tree.scrollTo(index);
            const QString name = index.data(Qt::DisplayRole).toString();
            const QString drawn = DrawnItemText(tree, index);
            EXPECT_TRUE(drawn == name || drawn == name.mid(MonthStartOfBill(index)))
                << name.toStdString() << " drawn as " << drawn.toStdString() << " in a tree " << tree.width() << " wide";
            ++bills;
        }
    }
    return bills;
}

// Each top-level name (the companies) drawn from its start up to the first character no other
// name has there and one more, within the part before the end all of them share ("有限公司"):
// "武汉楚天…", never "武汉…公司". Returns the names looked at.
inline int ExpectNamesKeepWhatTellsThemApart(QTreeView& tree)
{
    const QAbstractItemModel& model = *tree.model();
    QStringList names;
    for (int row = 0; row < model.rowCount(tree.rootIndex()); ++row)
        names << model.index(row, 0, tree.rootIndex()).data(Qt::DisplayRole).toString();
    qsizetype sharedEnd = 0;
    while (names.size() > 1 && sharedEnd < names.front().size() &&
           std::all_of(names.begin(), names.end(), [&](const QString& name) { return name.endsWith(names.front().right(sharedEnd + 1)); }))
        ++sharedEnd;
    for (int row = 0; row < names.size(); ++row) {
        const QString& name = names[row];
        qsizetype telling = 1;
        for (const QString& other : names)
            if (other != name)
                while (telling < name.size() && other.startsWith(name.left(telling)))
                    ++telling;
        const QModelIndex index = model.index(row, 0, tree.rootIndex());
        tree.scrollTo(index);
        const QString drawn = DrawnItemText(tree, index);
        EXPECT_TRUE(drawn.startsWith(name.left(std::min<qsizetype>(telling + 1, name.size() - sharedEnd))))
            << name.toStdString() << " drawn as " << drawn.toStdString() << " in a tree " << tree.width() << " wide";
    }
    return static_cast<int>(names.size());
}

// A sideways bar under the tree only where it moves something.
inline void ExpectNoIdleSidewaysBar(QTreeView& tree)
{
    EXPECT_TRUE(!tree.horizontalScrollBar()->isVisible() || tree.horizontalScrollBar()->maximum() > 0)
        << "a sideways bar that moves nothing under a tree " << tree.width() << " wide";
}

}  // namespace testsupport
