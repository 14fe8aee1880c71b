#pragma once
// The proportions the program's texts keep to each other as the desktop scales: a window sized
// as a share of the screen, and a title sized as a share of its page, keep to the size the
// program's text and the lists' text have (the tool object's display scale, and the desktop's
// scale Qt gives as the screen's pixel ratio).

class QScreen;

namespace uikit {

// How many times larger the program's text shows on that screen than on an unscaled desktop: the
// desktop's scale (the screen's pixel ratio) times the program's text size over its unscaled 12
// pixels. A window sized as a share of the screen grows by it to keep the proportions a 100 %
// screen shows between its words and the rest of the program.
double TextScaleOn(const QScreen& screen);

// The cell height of the largest title a page writes at that display scale: one and a half lines
// of the lists' text (ScaledListFont), the proportion a 100 % screen shows, so a title that takes
// a share of a large page never dwarfs the words around it.
int LargestTitleCellHeight(double scale);

}  // namespace uikit
