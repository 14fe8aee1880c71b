#pragma once
// The navigators' trees of company names, months and bills: a pane holding such a tree is at least
// as wide as its names need at the program's text size (which follows the desktop's scale), as far
// as a share of the window allows. A name that still does not fit shows its first and its last
// characters with "…" between them, so two names alike but for their ends never look the same, and
// shows whole in a tip on hover.

#include <QStringList>

class QFontMetrics;
class QTreeView;

namespace uikit {

// Fits the tree's one column to the tree's width, a name too long for it cut in the middle with
// "…" and shown whole in a tip. The tree keeps its model. Once its names, icons or fonts changed,
// the tree asks its parent to lay it out again (QWidget::updateGeometry), so a pane sized by
// PaneWidthForNames follows them.
void ElideNamesWithTips(QTreeView* tree);

// Makes the tree cut a name too long for it apart from its siblings' names: the start every name
// under the same parent shares (a month's bills all begin with the month) gives way first, cut
// from its end and marked "…" (as much of its beginning kept as the room holds), and what differs
// is cut in the middle only where it still does not fit. Selected items
// write in bold (ShowSelectionReadably). Call after ShowSelectionReadably.
void ElideNamesApart(QTreeView* tree);

// The text of `name` that fits `width` in those metrics, cut as ElideNamesApart cuts it beside
// `siblings` (the names under the same parent, the name itself among them).
QString ElideApart(const QString& name, const QStringList& siblings, const QFontMetrics& metrics, int width);

// The width the tree needs to show the names of its items `depth` levels below the top apart from
// their siblings, as ElideApart cuts them: what each name has of its own after the start it shares
// with them, behind "…", whole or cut in the middle to its first and last two characters (a name
// whole where that is shorter), with their indentation, icon, the tree's frame and a vertical
// scroll bar; a name sharing no start, whose first character no sibling begins with, asks for
// nothing (cut in the middle it still shows that character). 0 without such items.
int NamesApartWidth(const QTreeView& tree, int depth);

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

}  // namespace uikit
