#pragma once
// The navigators' trees of company names, months and bills: a long name shows whole and the tree
// scrolls sideways, as a desktop tree control does, instead of cutting the name short with "…";
// a name reaching past the tree's edge shows whole in a tip on hover. A pane holding such a tree
// is at least as wide as its folder names need at the program's text size (which follows the
// desktop's scale), as far as a share of the window allows.

class QTreeView;

namespace uikit {

// Lets the tree's one column grow with its longest shown name. The tree keeps its model. Once
// its names, icons or fonts changed, the tree asks its parent to lay it out again
// (QWidget::updateGeometry), so a pane sized by PaneWidthForNames follows them.
void ShowNamesWhole(QTreeView* tree);

// The width the tree needs to show whole the names of its items down to `depth` levels below the
// top (0: the top level alone), expanded or not: their indentation, icon and text, the tree's
// frame and a vertical scroll bar.
int NamesWidth(const QTreeView& tree, int depth);

// The width of a pane holding the tree: `given` (its share by the page's layout), widened where
// the names down to `depth` need more (NamesWidth), but never past `most`; a name still cut
// shows whole in a tip.
int PaneWidthForNames(const QTreeView& tree, int depth, int given, int most);

}  // namespace uikit
