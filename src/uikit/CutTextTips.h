#pragma once
// Item views whose widths the screens fix (a navigator tree, a list column sized to its title):
// a text that does not show whole, cut by its column or by the view's edge, shows whole in a tip
// while the pointer rests on it, as desktop trees and lists do with their cut labels. A tip the
// model gives an item itself wins.

class QAbstractItemView;
class QModelIndex;

namespace uikit {

// Whether the item's text is cut where the view shows it now.
bool IsTextCut(const QAbstractItemView& view, const QModelIndex& index);

// Gives the view the tips above; the view keeps its model and its own tips.
void TipCutTexts(QAbstractItemView* view);

}  // namespace uikit
