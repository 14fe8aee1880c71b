/*
 * Renders page fills, sparing the renderer the empty middle of frame-like shapes. Both fill kinds
 * go through FillAroundEmptyMiddle, which either fills the path whole or fills it four times,
 * clipped to strips around the empty rectangle. startPage has to run first, as it records the
 * bitmap by which fills on the page itself are recognised.
 */
#include "imaging/CSplashPageOutput.h"

#include "imaging/FillHollow.h"

#include <GfxState.h>
#include <splash/Splash.h>
#include <splash/SplashErrorCodes.h>

#include <QPolygonF>
#include <QRectF>

#include <array>
#include <cmath>
#include <vector>

namespace {

// The path's subpaths in pixels, or nothing when one holds a curve.
std::optional<std::vector<QPolygonF>> PixelSubpaths(const GfxState& state)
{
    const GfxPath* path = state.getPath();
    std::vector<QPolygonF> subpaths;
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
        const GfxSubpath* subpath = path->getSubpath(i);
        QPolygonF polygon;
        for (int point = 0; point < subpath->getNumPoints(); ++point) {
            // The points of a curve are control points, not corners, so a polygon through them
            // would not be the filled shape.
            if (subpath->getCurve(point))
                return std::nullopt;
            double x = 0, y = 0;
            state.transform(subpath->getX(point), subpath->getY(point), &x, &y);
            polygon.append(QPointF(x, y));
        }
        subpaths.push_back(std::move(polygon));
    }
    return subpaths;
}

}  // namespace

void CSplashPageOutput::startPage(int pageNumber, GfxState* state, XRef* xref)
{
    SplashOutputDev::startPage(pageNumber, state, xref);
    m_pagePicture = getBitmap();
}

void CSplashPageOutput::fill(GfxState* state)
{
    FillAroundEmptyMiddle(state, false);
}

void CSplashPageOutput::eoFill(GfxState* state)
{
    FillAroundEmptyMiddle(state, true);
}

void CSplashPageOutput::FillWhole(GfxState* state, bool evenOdd)
{
    if (evenOdd)
        SplashOutputDev::eoFill(state);
    else
        SplashOutputDev::fill(state);
}

void CSplashPageOutput::FillAroundEmptyMiddle(GfxState* state, bool evenOdd)
{
    // Only plain fills on the page itself: inside transparency groups, soft masks and Type 3
    // glyphs the renderer does more than paint pixels one by one.
    Splash* splash = getSplash();
    // A single subpath is filled whole without further search.
    if (state->getPath()->getNumSubpaths() < 2 || getBitmap() != m_pagePicture || !splash || splash->getSoftMask()) {
        FillWhole(state, evenOdd);
        return;
    }
    const auto subpaths = PixelSubpaths(*state);
    const auto middle = subpaths ? EmptyInsideOfFill(*subpaths, evenOdd) : std::nullopt;
    if (!middle) {
        FillWhole(state, evenOdd);
        return;
    }
    // Subpaths are present here, because middle is only set when they are.
    QRectF bounds;
    for (const QPolygonF& subpath : *subpaths)
        bounds = bounds.united(subpath.boundingRect());
    // Whole pixels around the path, two more on each side than its edges reach.
    const int left = int(std::floor(bounds.left())) - 2, top = int(std::floor(bounds.top())) - 2;
    const int right = int(std::ceil(bounds.right())) + 2, bottom = int(std::ceil(bounds.bottom())) + 2;
    const int innerLeft = middle->left(), innerTop = middle->top();
    const int innerRight = innerLeft + middle->width(), innerBottom = innerTop + middle->height();
    // Top and bottom strips run the full width, left and right ones fill the height between. For
    // bounds 0 to 100 and a middle from 10 to 90 both ways, they are (-2, -2, 102, 10), (-2, 90,
    // 102, 102), (-2, 10, 10, 90) and (90, 10, 102, 90).
    const std::array<std::array<int, 4>, 4> strips = {{{left, top, right, innerTop},
                                                        {left, innerBottom, right, bottom},
                                                        {left, innerTop, innerLeft, innerBottom},
                                                        {innerRight, innerTop, right, innerBottom}}};
    for (const auto& [x0, y0, x1, y1] : strips) {
        if (x0 >= x1 || y0 >= y1)
            continue;
        // Clips add up by intersection, so the state is restored after each strip; otherwise the
        // next strip would be cut by the previous one.
        splash->saveState();
        if (splash->clipToRect(x0, y0, x1, y1) == splashOk)
            FillWhole(state, evenOdd);
        splash->restoreState();
    }
}
