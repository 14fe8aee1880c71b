#include "imaging/FillHollow.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the segment a-b touches the box (edges included).
bool SegmentMeetsBox(QPointF a, QPointF b, const QRectF& box)
{
    double from = 0, to = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double toward[4] = {-dx, dx, -dy, dy};
    const double room[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int side = 0; side < 4; ++side) {
        if (toward[side] == 0) {
            if (room[side] < 0)
                return false;
            continue;
        }
        const double at = room[side] / toward[side];
        if (toward[side] < 0)
            from = std::max(from, at);
        else
            to = std::min(to, at);
        if (from > to)
            return false;
    }
    return true;
}

// Whether the fill rule fills the point, counting the edges of every subpath that cross the
// horizontal through it.
bool Filled(const std::vector<QPolygonF>& subpaths, QPointF point, bool evenOdd)
{
    // Only the edges that cross right of the point count: upward ones add one turn, downward
    // ones take one away.
    int winding = 0, crossings = 0;
    for (const QPolygonF& subpath : subpaths) {
        for (qsizetype i = 0; i < subpath.size(); ++i) {
            const QPointF a = subpath[i], b = subpath[(i + 1) % subpath.size()];
            const double side = (b.x() - a.x()) * (point.y() - a.y()) - (point.x() - a.x()) * (b.y() - a.y());
            if (a.y() <= point.y() && b.y() > point.y() && side > 0) {
                ++crossings;
                ++winding;
            } else if (b.y() <= point.y() && a.y() > point.y() && side < 0) {
                ++crossings;
                --winding;
            }
        }
    }
    return evenOdd ? (crossings % 2) != 0 : winding != 0;
}

}  // namespace

std::optional<QRect> EmptyInsideOfFill(const std::vector<QPolygonF>& subpaths, bool evenOdd)
{
    // A frame has an outer and an inner outline: the middle can only lie inside every subpath's
    // bounds, and two pixels in from them.
    if (subpaths.size() < 2)
        return std::nullopt;
    QRectF common;
    for (const QPolygonF& subpath : subpaths) {
        if (subpath.size() < 3)
            return std::nullopt;
        for (const QPointF& point : subpath) {
            if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
                return std::nullopt;
        }
        const QRectF bounds = subpath.boundingRect();
        common = common.isNull() ? bounds : common.intersected(bounds);
        if (common.isEmpty())
            return std::nullopt;
    }
    const double left = std::ceil(common.left() + 2), top = std::ceil(common.top() + 2);
    const double right = std::floor(common.right() - 2), bottom = std::floor(common.bottom() - 2);
    if (right - left < kMinHollowSide || bottom - top < kMinHollowSide || right > 1e6 || bottom > 1e6 || left < -1e6 || top < -1e6)
        return std::nullopt;
    // No edge within a pixel of the box: the fill is then the same everywhere inside it, and
    // its middle tells whether that is filled.
    const QRectF guard(QPointF(left - 1, top - 1), QPointF(right + 1, bottom + 1));
    for (const QPolygonF& subpath : subpaths) {
        for (qsizetype i = 0; i < subpath.size(); ++i) {
            if (SegmentMeetsBox(subpath[i], subpath[(i + 1) % subpath.size()], guard))
                return std::nullopt;
        }
    }
    if (Filled(subpaths, QPointF((left + right) / 2, (top + bottom) / 2), evenOdd))
        return std::nullopt;
    return QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
}
