#pragma once
// The sort arrow a list's header shows at the right end of a column, read from the pixels on the
// screen.

#include "support/ShownPixels.h"

#include <QColor>
#include <QHeaderView>
#include <QImage>

#include <algorithm>
#include <ostream>
#include <vector>

namespace testsupport {

enum class Arrow { None, Up, Down };

inline std::ostream& operator<<(std::ostream& out, Arrow arrow)
{
    return out << (arrow == Arrow::Up ? "up" : arrow == Arrow::Down ? "down" : "none");
}

// The shape of the white ink at the right end of a header section: the arrow of the column the
// list is sorted by, a triangle whose rows widen towards its base, or none.
inline Arrow ArrowAtRightEnd(const QHeaderView& header, int column)
{
    const QImage shown = ShownPixels(*header.viewport()).convertToFormat(QImage::Format_RGB32);
    const int left = header.sectionViewportPosition(column) + 1;  // past the white separator
    const int right = header.sectionViewportPosition(column) + header.sectionSize(column) - 1;
    const auto white = [&](int x, int y) { return QColor(shown.pixel(x, y)).lightness() > 200; };
    const auto inkIn = [&](int x) {
        for (int y = 0; y < shown.height(); ++y)
            if (white(x, y)) return true;
        return false;
    };
    // The rightmost run of columns with white ink in them.
    int end = right;
    while (end > left && !inkIn(end)) --end;
    int start = end;
    while (start > left && inkIn(start - 1)) --start;
    if (end <= left || end - start < 3)
        return Arrow::None;
    std::vector<int> widths;
    for (int y = 0; y < shown.height(); ++y) {
        int width = 0;
        for (int x = start; x <= end; ++x) width += white(x, y) ? 1 : 0;
        if (width > 0) widths.push_back(width);
    }
    if (widths.size() < 3)
        return Arrow::None;
    if (std::is_sorted(widths.begin(), widths.end()) && widths.back() > widths.front())
        return Arrow::Up;
    if (std::is_sorted(widths.rbegin(), widths.rend()) && widths.front() > widths.back())
        return Arrow::Down;
    return Arrow::None;
}

}  // namespace testsupport
