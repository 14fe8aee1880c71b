#pragma once
// Whether a report list shows a row's check box ticked, read from the pixels the list handed to
// the screen: an empty box is plain inside (a faint shading at most), a ticked one carries a mark
// that stands out from the box's lightest pixel, whatever the style draws it in and whether the row
// is selected or not.

#include "ShownPixels.h"

#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListDelegate.h"

#include <QAbstractItemModel>
#include <QImage>

#include <algorithm>

namespace testsupport {

inline bool TickShown(CListCtrlCl& list, int row)
{
    list.scrollTo(list.model()->index(row, 0));
    list.viewport()->repaint();
    const QImage shown = ShownPixels(*list.viewport());
    const QRect box = ReportListDelegate::CheckBoxRect(list.GetSubItemRect(row, 0));
    const QRect middle = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
    int lightest = 0;
    int darkest = 255;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
    }
    return lightest - darkest > 60;
}

}  // namespace testsupport
