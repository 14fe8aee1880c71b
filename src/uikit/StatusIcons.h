#pragma once
// The four status icons shared by the status and option buttons, by index:
// 0 green tick, 1 red cross, 2 grey dots, 3 yellow exclamation mark.

#include <QImage>

#include <array>

namespace uikit {

constexpr int kStatusIconCount = 4;

// Resource numbers of the icons, by index.
constexpr std::array<unsigned, kStatusIconCount> kStatusIconResources = {406, 341, 347, 340};

// The icon of that index, or a null image for an index out of range or a missing file.
QImage LoadStatusIcon(int index);

}  // namespace uikit
