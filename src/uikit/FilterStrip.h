#pragma once
// The filter strips above the list pages: what room each label and box needs to show its content
// whole at the font it has (which follows the desktop's scale), and where blocks of them go when
// the page is too narrow to hold them on one row.

#include <QPoint>

#include <vector>

class QWidget;

namespace uikit {

// The width a filter control needs: a label its text, a combo box its longest item and its
// current text, a date box its date, a text box about eight characters.
int FilterContentWidth(const QWidget& control);

// The top-left corners of blocks of the given widths laid left to right from (left, top) with
// gap between them; a block that would pass right starts a new row rowStep lower (a block wider
// than the whole row keeps a row of its own).
std::vector<QPoint> FlowBlocks(const std::vector<int>& widths, int left, int right, int top, int rowStep, int gap);

}  // namespace uikit
