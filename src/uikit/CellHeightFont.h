#pragma once
// Fonts asked for by cell height, the way the screens give font sizes: the whole line height
// (ascent plus descent) in pixels rather than the em size Qt's pixel size means.

#include <QFont>
#include <QString>

namespace uikit {

// The face at the largest pixel size whose line height does not exceed the cell height.
QFont FontByCellHeight(const QString& face, int cellHeight, int weight = 400);

}  // namespace uikit
