#pragma once
// The fixed font of the report list's cells and header titles: face "宋体" at a height in
// pixels and an average character width (0 for the face's natural width).

#include <QFont>

namespace uikit {

QFont MakeCellFont(int height, int width);

}  // namespace uikit
