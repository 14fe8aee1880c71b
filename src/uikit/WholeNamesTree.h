#pragma once
// The navigators' trees of company names, months and bills: a pane holding such a tree is at least
// as wide as its names need at the program's text size (which follows the desktop's scale), as far
// as a share of the window allows. A name that still does not fit shows its first and its last
// characters with "…" between them, so two names alike but for their ends never look the same, and
// shows whole in a tip on hover.

#include <QStringList>

#include <functional>

class QFontMetrics;
class QModelIndex;
class QTreeView;

namespace uikit {

// Fits the tree's one column to the tree's width, a name too long for it cut in the middle with
// "…" and shown whole in a tip. The tree keeps its model. Once its names, icons or fonts changed,
// the tree asks its parent to lay it out again (QWidget::updateGeometry), so a pane sized by
// PaneWidthForNames follows them.
void ElideNamesWithTips(QTreeView* tree);

// How many characters at the start of an item's name the item above it already tells (a month
// over its bills, which all begin with that month); 0 where it tells none.
using StartToldAbove = std::function<qsizetype(const QModelIndex&)>;

// Makes the tree cut a name too long for it apart from its siblings' names: the start the item
// above tells (toldAbove: a month over its bills) goes first, unmarked, where the rest then fits;
// an end every sibling shares ("有限公司") gives way next, marked; else the start every name
// under the same parent shares, or the start the item above tells, gives way, cut from its end and marked "…" (as much of its
// beginning kept as the room holds), and what is the name's own is cut in the middle, its first
// and last characters kept, only where it still does not fit. Selected items write in bold
// (ShowSelectionReadably). Call after ShowSelectionReadably.
void ElideNamesApart(QTreeView* tree, StartToldAbove toldAbove = {});

// The text of `name` that fits `width` in those metrics, cut as ElideNamesApart cuts it beside
// `siblings` (the names under the same parent, the name itself among them) under a parent that
// tells `toldAbove` characters of its start.
QString ElideApart(const QString& name, const QStringList& siblings, const QFontMetrics& metrics, int width,
                   qsizetype toldAbove = 0);

// The width the tree needs to show whole the names of its items down to `depth` levels below the
// top (0: the top level alone), expanded or not: their indentation, icon and text, the tree's
// frame and a vertical scroll bar.
int NamesWidth(const QTreeView& tree, int depth);

// The width of a pane holding the tree: `given` (its share by the page's layout), widened where
// the names down to `depth` need more (NamesWidth), but never past `most`; a name still cut
// shows "…" and shows whole in a tip.
int PaneWidthForNames(const QTreeView& tree, int depth, int given, int most);

// The least width of the tree at which a name at `depth` levels below the top still reads: room
// for `characters` Chinese characters of it (the rest cut in the middle with "…", as
// ElideNamesWithTips does), with its indentation, an icon, the margins, frame and a vertical
// scroll bar. It does not depend on the names the tree holds, so a long name never widens a pane.
int LeastNamesWidth(const QTreeView& tree, int depth, int characters);

// The width of the tree that shows each top-level name's own part: the name without the end its
// siblings all share, at most `characters` characters of it, and the "…" mark of what is cut.
// 0 without items.
int OwnPartsWidth(const QTreeView& tree, int characters);

// The width of the tree that shows `text` whole as the name of an item `depth` levels below the
// top, written in bold as a selected name is: its indentation, an icon, the margins, frame and a
// vertical scroll bar.
int TextItemWidth(const QTreeView& tree, int depth, const QString& text);

}  // namespace uikit
