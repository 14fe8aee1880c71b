#include "imaging/PageDrawingBudget.h"

#include <GfxState.h>

#include <algorithm>
#include <cmath>

namespace {

struct Box {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

    void Add(double x, double y, bool first)
    {
        if (first) {
            xMin = xMax = x;
            yMin = yMax = y;
            return;
        }
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
    // The area of the part inside the clip; NaNs and infinities from a broken transform count as
    // the whole clip.
    double AreaWithin(const Box& clip) const
    {
        const double width = std::min(xMax, clip.xMax) - std::max(xMin, clip.xMin);
        const double height = std::min(yMax, clip.yMax) - std::max(yMin, clip.yMin);
        if (std::isnan(width) || std::isnan(height))
            return clip.Area();
        return width > 0 && height > 0 ? width * height : 0;
    }
    double Area() const
    {
        const double area = (xMax - xMin) * (yMax - yMin);
        return std::isfinite(area) && area > 0 ? area : 0;
    }
};

Box ClipOf(const GfxState* state)
{
    Box clip;
    state->getClipBBox(&clip.xMin, &clip.yMin, &clip.xMax, &clip.yMax);
    return clip;
}

}  // namespace

PageDrawingBudget::PageDrawingBudget(double pagePixels, double areaScale)
    : m_areaScale(areaScale > 0 ? areaScale : 1.0)
    , m_rowScale(std::sqrt(m_areaScale))
    , m_allowance(kPageCovers * std::max(pagePixels, 1.0) * m_areaScale + kFixedWork)
{
}

void PageDrawingBudget::ChargeCovered(double walkedPixels)
{
    m_spent += walkedPixels * m_areaScale;
}

namespace {

// The current path as drawn on the page, gone through once: its points, its bounding box, the
// rows its segments cross within the clip, and its length with a stroke's width added at every
// segment. Each segment (a curve along its control points, which run no shorter) crosses the
// rows between its ends; NaNs and infinities from a broken transform count as the clip's whole
// height.
struct PathOnPage {
    int points = 0;
    Box box;
    double rows = 0;
    double length = 0;

    PathOnPage(const GfxState* state, const Box& clip, double strokeWidth)
    {
        const GfxPath* path = state->getPath();
        for (int i = 0; path && i < path->getNumSubpaths(); ++i) {
            const GfxSubpath* subpath = path->getSubpath(i);
            double lastX = 0, lastY = 0;
            for (int j = 0; j < subpath->getNumPoints(); ++j, ++points) {
                double x = 0, y = 0;
                state->transform(subpath->getX(j), subpath->getY(j), &x, &y);
                box.Add(x, y, points == 0);
                if (j > 0) {
                    length += std::hypot(x - lastX, y - lastY) + strokeWidth;
                    const double crossed = std::min(std::max(y, lastY), clip.yMax) - std::max(std::min(y, lastY), clip.yMin);
                    if (std::isnan(crossed))
                        rows += clip.yMax - clip.yMin;
                    else if (crossed > 0)
                        rows += crossed;
                }
                lastX = x;
                lastY = y;
            }
        }
    }
};

}  // namespace

void PageDrawingBudget::ChargeFill(const GfxState* state)
{
    const Box clip = ClipOf(state);
    const PathOnPage path(state, clip, 0);
    m_spent += path.points * kPointCost;
    ChargeCrossings(path.rows, 1);
    if (path.points > 0)
        ChargeCovered(path.box.AreaWithin(clip));
}

void PageDrawingBudget::ChargeClip(const GfxState* state)
{
    const PathOnPage path(state, ClipOf(state), 0);
    m_spent += path.points * kPointCost;
    ChargeCrossings(path.rows, 1);
}

void PageDrawingBudget::ChargeCrossings(double rows, double sides)
{
    m_spent += rows * m_rowScale * kRowsPerPixel * kCrossingCost * sides;
}

// A stroke covers about its length times its width: a line across the page costs far less than
// filling the page. Curves are measured along their control points, which run no shorter.
void PageDrawingBudget::ChargeStroke(const GfxState* state)
{
    const double width = std::max(state->getTransformedLineWidth(), 1.0) + 2.0;
    const Box clip = ClipOf(state);
    const PathOnPage path(state, clip, width);
    m_spent += path.points * kPointCost;
    ChargeCrossings(path.rows, 2);
    const double clipArea = clip.Area();
    const double covered = path.length * width;
    ChargeCovered(std::isfinite(covered) ? std::min(covered, clipArea) : clipArea);
}

namespace {

// The area a rectangle of user space covers on the page, within the clip.
double CoveredArea(const GfxState* state, double xMin, double yMin, double xMax, double yMax)
{
    Box box;
    const double corners[4][2] = {{xMin, yMin}, {xMax, yMin}, {xMin, yMax}, {xMax, yMax}};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        state->transform(corners[i][0], corners[i][1], &x, &y);
        box.Add(x, y, i == 0);
    }
    return box.AreaWithin(ClipOf(state));
}

}  // namespace

void PageDrawingBudget::ChargePicture(const GfxState* state, int width, int height)
{
    ChargeCovered(CoveredArea(state, 0, 0, 1, 1));
    ChargePicturePixels(width, height);
}

double PageDrawingBudget::ChargeGroup(const GfxState* state, const double* bbox)
{
    const double area = bbox ? CoveredArea(state, bbox[0], bbox[1], bbox[2], bbox[3]) : ClipOf(state).Area();
    ChargeCovered(2 * area);
    return area;
}

void PageDrawingBudget::ChargePicturePixels(int width, int height)
{
    m_spent += double(std::max(width, 0)) * std::max(height, 0);
}

void PageDrawingBudget::ChargeGlyph(const GfxState* state)
{
    const double size = state->getTransformedFontSize();
    const double area = std::isfinite(size) ? size * size : ClipOf(state).Area();
    m_spent += kGlyphCost;
    ChargeCovered(std::min(area, ClipOf(state).Area()));
}

void PageDrawingBudget::ChargeShading(const GfxState* state)
{
    ChargeCovered(kShadingWeight * ClipOf(state).Area());
}

void PageDrawingBudget::ChargeTiles(const GfxState* state, double tiles)
{
    m_spent += std::isfinite(tiles) ? std::max(tiles, 0.0) * kStateCost : m_allowance + 1;
    ChargeCovered(ClipOf(state).Area());
}

void PageDrawingBudget::ChargeState()
{
    m_spent += kStateCost;
}

void PageDrawingBudget::ChargeOperators(int count)
{
    m_spent += std::max(count, 0) * kOperatorCost;
}
