#pragma once
// The selection of the program's navigator trees: the thin strokes of their 宋体 captions turn a
// light grey on the style's mid blue, so a selected item is written bold and white on a deep
// blue, in and out of focus alike.

class QAbstractItemView;

namespace uikit {
void ShowSelectionReadably(QAbstractItemView& view);
}
