#include "imaging/PageDrawingBudget.h"

#include <Function.h>
#include <GfxState.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

PageDrawingBudget::PageDrawingBudget(double allowance, double areaScale, double coarsest)
    : m_areaScale(areaScale > 0 ? areaScale : 1.0), m_rowScale(std::sqrt(m_areaScale)), m_allowance(allowance), m_coarsest(coarsest)
{
}

double PageDrawingBudget::Allowance(double pagePoints, double share)
{
    constexpr double kPixelsPerPoint = 300.0 / 72.0;
    const double pixels = std::isfinite(pagePoints) ? std::max(pagePoints, 1.0) * kPixelsPerPoint * kPixelsPerPoint : 1.0;
    return (kPageCovers * pixels + kFixedWork) * share;
}

void PageDrawingBudget::ChargeCovered(double walkedPixels)
{
    m_area += walkedPixels * m_areaScale;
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
    m_fixed += kPathCost + path.points * kPointCost;
    ChargeCrossings(path.rows, 1);
    if (path.points > 0)
        ChargeCovered(path.box.AreaWithin(clip));
}

void PageDrawingBudget::ChargeClip(const GfxState* state)
{
    const PathOnPage path(state, ClipOf(state), 0);
    m_fixed += kPathCost + path.points * kPointCost;
    ChargeCrossings(path.rows, 1);
}

void PageDrawingBudget::ChargeCrossings(double rows, double sides)
{
    const double crossings = rows * m_rowScale * kRowsPerPixel * sides;
    m_rows += crossings * kCrossingCost;
    m_mostPathCrossings = std::max(m_mostPathCrossings, crossings);
}

// A stroke covers about its length times its width: a line across the page costs far less than
// filling the page. Curves are measured along their control points, which run no shorter.
void PageDrawingBudget::ChargeStroke(const GfxState* state)
{
    const double width = std::max(state->getTransformedLineWidth(), 1.0) + 2.0;
    const Box clip = ClipOf(state);
    const PathOnPage path(state, clip, width);
    m_fixed += kPathCost + path.points * kPointCost;
    ChargeCrossings(path.rows, 2);
    ChargeDashes(state, path.length);
    // A thin stroke covers its length a few pixels wide at any resolution: it grows with the
    // resolution, not with its square.
    const double clipArea = clip.Area();
    const double covered = path.length * width;
    const double charged = std::isfinite(covered) ? std::min(covered, clipArea) : clipArea;
    m_rows += charged * m_rowScale;
}

void PageDrawingBudget::ChargeDashes(const GfxState* state, double walkedLength)
{
    double start = 0;
    const std::vector<double>& dash = const_cast<GfxState*>(state)->getLineDash(&start);
    if (dash.empty())
        return;
    double period = 0;
    for (const double piece : dash)
        period += std::abs(piece);
    // The dashes' period as drawn on the page: the pattern is in user space, scaled as the
    // line's width is.
    period = state->transformWidth(period);
    const double dashes = period > 0 ? walkedLength / period * double(dash.size()) : std::numeric_limits<double>::infinity();
    m_fixed += std::isfinite(dashes) ? dashes * kDashCost : m_allowance + 1;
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
    m_fixed += kStateCost;
    ChargeCovered(2 * area);
    return area;
}

void PageDrawingBudget::ChargePicturePixels(int width, int height)
{
    m_fixed += double(std::max(width, 0)) * std::max(height, 0);
}

void PageDrawingBudget::ChargeGlyph(const GfxState* state)
{
    const double size = state->getTransformedFontSize();
    const double area = std::isfinite(size) ? size * size : ClipOf(state).Area();
    m_fixed += kGlyphCost;
    ChargeCovered(std::min(area, ClipOf(state).Area()));
}

double PageDrawingBudget::FunctionCost(const Function* function)
{
    // Stitching functions nest: a function deeper than a page's content would be is charged as
    // the costliest that could be.
    struct Walk {
        static double Cost(const Function* f, int depth)
        {
            if (!f)
                return 1;
            if (depth > 16)
                return std::numeric_limits<double>::infinity();
            switch (f->getType()) {
            case 0: {
                // Each output from the corners of the cell its inputs fall in.
                const double corners = std::ldexp(1.0, std::min(f->getInputSize(), 32));
                return 1 + corners * std::max(f->getOutputSize(), 1);
            }
            case 3: {
                const auto* stitching = static_cast<const StitchingFunction*>(f);
                double most = 1;
                for (int i = 0; i < stitching->getNumFuncs(); ++i)
                    most = std::max(most, Cost(stitching->getFunc(i), depth + 1));
                return 1 + most;
            }
            case 4: {
                // Every word of its code is an operator or an operand pushed.
                const GooString* code = static_cast<const PostScriptFunction*>(f)->getCodeString();
                double words = 0;
                bool inWord = false;
                for (int i = 0; code && i < code->getLength(); ++i) {
                    const char c = code->getChar(i);
                    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '{' || c == '}';
                    if (!space && !inWord)
                        ++words;
                    inWord = !space;
                }
                return 1 + words;
            }
            default: return 1;
            }
        }
    };
    return Walk::Cost(function, 0);
}

namespace {

// The functions of a shading, one per colour component or one for all.
template <class Shading>
double FunctionsCost(const Shading* shading)
{
    double cost = 0;
    for (int i = 0; i < shading->getNFuncs(); ++i)
        cost += PageDrawingBudget::FunctionCost(shading->getFunc(i));
    return cost;
}

}  // namespace

void PageDrawingBudget::ChargeFunctionSamples(const GfxShading* shading, double walkedPixels)
{
    if (!shading)
        return;
    if (shading->getType() == 1) {
        const double cost = FunctionsCost(static_cast<const GfxFunctionShading*>(shading));
        ChargeCovered(std::isfinite(cost) ? cost * walkedPixels : m_allowance + 1);
    } else if (shading->getType() == 2 || shading->getType() == 3) {
        // Sampled once along the axis, at most once a pixel of the drawn page's diagonal.
        const double cost = FunctionsCost(static_cast<const GfxUnivariateShading*>(shading));
        m_rows += std::isfinite(cost) ? cost * std::sqrt(2 * walkedPixels * m_areaScale) : m_allowance + 1;
    }
}

void PageDrawingBudget::ChargeShading(const GfxState* state, const GfxShading* shading)
{
    const double area = ClipOf(state).Area();
    ChargeCovered(kShadingWeight * area);
    ChargeFunctionSamples(shading, area);
}

namespace {

// The part of the clip the box of these points (in user space) covers on the page.
double SpannedArea(const GfxState* state, const Box& clip, const double (*points)[2], int count)
{
    Box box;
    for (int i = 0; i < count; ++i) {
        double x = 0, y = 0;
        state->transform(points[i][0], points[i][1], &x, &y);
        box.Add(x, y, i == 0);
    }
    return box.AreaWithin(clip);
}

}  // namespace

void PageDrawingBudget::ChargeTriangles(const GfxState* state, GfxGouraudTriangleShading* shading)
{
    const Box clip = ClipOf(state);
    const int count = shading->getNTriangles();
    double colour[3] = {};
    GfxColor colours[3];
    for (int i = 0; i < count && !Spent(); ++i) {
        double corners[3][2];
        if (shading->isParameterized())
            shading->getTriangle(i, &corners[0][0], &corners[0][1], &colour[0], &corners[1][0], &corners[1][1], &colour[1], &corners[2][0],
                                 &corners[2][1], &colour[2]);
        else
            shading->getTriangle(i, &corners[0][0], &corners[0][1], &colours[0], &corners[1][0], &corners[1][1], &colours[1],
                                 &corners[2][0], &corners[2][1], &colours[2]);
        m_fixed += kPathCost;
        ChargeCovered(kShadingWeight * SpannedArea(state, clip, corners, 3));
    }
    if (shading->isParameterized())
        ChargeFunctionSamples(shading, 0);
}

void PageDrawingBudget::ChargePatches(const GfxState* state, GfxPatchMeshShading* shading)
{
    const Box clip = ClipOf(state);
    const int count = shading->getNPatches();
    // A patch is cut into smaller ones until each is small or even in colour, up to 4^6 of them,
    // each filled as a path of its own: charged as 64 of them.
    constexpr double kPiecesCharged = 64;
    for (int i = 0; i < count && !Spent(); ++i) {
        const GfxPatch* patch = shading->getPatch(i);
        double corners[16][2];
        for (int j = 0; j < 16; ++j) {
            corners[j][0] = patch->x[j / 4][j % 4];
            corners[j][1] = patch->y[j / 4][j % 4];
        }
        m_fixed += kPiecesCharged * (kPathCost + 4 * kPointCost);
        ChargeCovered(kShadingWeight * SpannedArea(state, clip, corners, 16));
    }
}

void PageDrawingBudget::ChargeTiles(const GfxState* state, double tiles)
{
    m_fixed += std::isfinite(tiles) ? std::max(tiles, 0.0) * kStateCost : m_allowance + 1;
    ChargeCovered(ClipOf(state).Area());
}

void PageDrawingBudget::ChargeState()
{
    m_fixed += kStateCost;
}

void PageDrawingBudget::ChargeOperators(int count)
{
    m_fixed += std::max(count, 0) * kOperatorCost;
}
