#pragma once
// The proportions the program's texts keep to each other as the desktop scales: a window sized
// as a share of the screen, and a title sized as a share of its page, keep to the size the
// program's text and the lists' text have (the tool object's display scale, and the desktop's
// scale Qt gives as the screen's pixel ratio).

#include <QSize>

#include <optional>

class QScreen;

namespace uikit {

// How many times larger the program's text shows on that screen than on an unscaled desktop: the
// desktop's scale (the screen's pixel ratio) times the program's text size over its unscaled 12
// pixels. Not for growing a share of the screen Qt gives the program: that screen is already
// smaller by the desktop's scale (see ScaledDesktopFractionBase).
double TextScaleOn(const QScreen& screen);

// The screen whose shares size a window part that is a fraction of the screen (the sign-in
// window, the main window's toolbar), so that its words keep to the lists' text the proportion
// the program's usual screen (1600 x 1000) shows at 100 %. An unscaled desktop gives the shares
// of the screen itself, as they always were (std::nullopt: the caller takes its own). On a scaled
// desktop Qt already gives the program a screen smaller by the desktop's scale while the lists'
// text keeps its pixels, so the screen's own shares shrink beside the lists (a 1366 x 768 laptop
// at 150 %), and growing them by TextScaleOn counts the scale twice (a 2880 x 1800 screen at
// 200 % wrote the toolbar's words half as large again as the lists'): the shares are taken of the
// usual screen instead, grown as the lists' text grows with the display scale.
std::optional<QSize> ScaledDesktopFractionBase(const QScreen& screen);

// The cell height of the largest title a page writes at that display scale: one and a half lines
// of the lists' text (ScaledListFont), the proportion a 100 % screen shows, so a title that takes
// a share of a large page never dwarfs the words around it.
int LargestTitleCellHeight(double scale);

}  // namespace uikit
