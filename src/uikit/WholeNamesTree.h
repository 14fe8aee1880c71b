#pragma once
// The navigators' trees of company names, months and bills: a long name shows whole and the tree
// scrolls sideways, as a desktop tree control does, instead of cutting the name short with "…".

class QTreeView;

namespace uikit {

// Lets the tree's one column grow with its longest shown name. The tree keeps its model.
void ShowNamesWhole(QTreeView* tree);

}  // namespace uikit
