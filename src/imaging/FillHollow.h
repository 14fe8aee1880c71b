#pragma once
// The empty middle of a filled path drawn as a frame: an outline whose inner edge runs around a
// large area that the fill leaves untouched. Poppler's renderer walks every pixel between a
// row's leftmost and rightmost edge, so a page frame costs as much as filling the whole page;
// knowing the untouched middle lets the fill be drawn around it instead.

#include <QPolygonF>
#include <QRect>

#include <optional>
#include <vector>

// subpaths are closed polygons in pixel coordinates (each is closed back to its first point).
// A box of whole pixels, at least kMinHollowSide on each side, that no edge comes within a pixel
// of and that the fill rule (even-odd or non-zero winding) leaves unfilled; nothing when the
// path has no such middle.
std::optional<QRect> EmptyInsideOfFill(const std::vector<QPolygonF>& subpaths, bool evenOdd);

constexpr int kMinHollowSide = 32;
