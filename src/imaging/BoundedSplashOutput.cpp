/*
 * Puts a budget in front of Poppler's Splash renderer. Most overrides follow one pattern: charge
 * the work to the budget, ask whether drawing is cut short, and only then pass the call to the
 * base class, so the operation that overspends is itself not drawn. Transparency groups need more
 * care, because their begin, end and paint or soft mask calls must stay matched: a stack records
 * for each group whether the base class ever began it. The budget, the group limit and the
 * caller's stop token all meet in CutShort, which every gate asks.
 */
#include "imaging/BoundedSplashOutput.h"

#include <GfxState.h>

// The base class is set up for 8-bit RGB with rows padded to 4 bytes and no reversed video.
BoundedSplashOutput::BoundedSplashOutput(SplashColorPtr paper, double pagePixels, double allowance, double areaScale, std::stop_token stop)
    : SplashOutputDev(splashModeRGB8, 4, false, paper)
    , m_budget(allowance, areaScale)
    , m_pagePixels(pagePixels)
    , m_stop(std::move(stop))
{
}

bool BoundedSplashOutput::AbortCheck(void* output)
{
    // The pointer travels as void*, so it must have been made from a BoundedSplashOutput pointer;
    // one converted from a pointer to another base could carry a different address.
    auto* self = static_cast<BoundedSplashOutput*>(output);
    // Poppler asks every 11 operators or so.
    self->m_budget.ChargeOperators(11);
    return self->CutShort();
}

// Passed on even when cut short: the matching restore is not overridden and still reaches the base
// class, so skipping a save would leave its states unbalanced.
void BoundedSplashOutput::saveState(GfxState* state)
{
    m_budget.ChargeState();
    SplashOutputDev::saveState(state);
}

void BoundedSplashOutput::stroke(GfxState* state)
{
    m_budget.ChargeStroke(state);
    if (!CutShort())
        SplashOutputDev::stroke(state);
}

void BoundedSplashOutput::fill(GfxState* state)
{
    m_budget.ChargeFill(state);
    if (!CutShort())
        SplashOutputDev::fill(state);
}

void BoundedSplashOutput::eoFill(GfxState* state)
{
    m_budget.ChargeFill(state);
    if (!CutShort())
        SplashOutputDev::eoFill(state);
}

void BoundedSplashOutput::clip(GfxState* state)
{
    m_budget.ChargeClip(state);
    if (!CutShort())
        SplashOutputDev::clip(state);
}

void BoundedSplashOutput::eoClip(GfxState* state)
{
    m_budget.ChargeClip(state);
    if (!CutShort())
        SplashOutputDev::eoClip(state);
}

void BoundedSplashOutput::clipToStrokePath(GfxState* state)
{
    m_budget.ChargeClip(state);
    if (!CutShort())
        SplashOutputDev::clipToStrokePath(state);
}

// Tiles too small for Poppler's tiled bitmap are drawn one by one by the interpreter, each
// charged as it is drawn; their number alone can be past any page's allowance.
bool BoundedSplashOutput::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* tPat, const double* mat,
                                            int x0, int y0, int x1, int y1, double xStep, double yStep)
{
    // The tile count is columns times rows, taken as double before subtracting so that extreme int
    // bounds cannot overflow: x from 0 to 100 and y from 0 to 50 charge 5000 tiles.
    m_budget.ChargeTiles(state, (double(x1) - x0) * (double(y1) - y0));
    // True reports the pattern as handled; false would send the interpreter on to draw the tiles
    // one by one.
    if (CutShort())
        return true;
    return SplashOutputDev::tilingPatternFill(state, gfx, catalog, tPat, mat, x0, y0, x1, y1, xStep, yStep);
}

bool BoundedSplashOutput::functionShadedFill(GfxState* state, GfxFunctionShading* shading)
{
    m_budget.ChargeShading(state, shading);
    // Once cut short the shading is reported as drawn, which keeps the interpreter from falling
    // back to filling it in small pieces. The axial, radial and triangle versions below do the
    // same.
    return CutShort() || SplashOutputDev::functionShadedFill(state, shading);
}

bool BoundedSplashOutput::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax)
{
    m_budget.ChargeShading(state, shading);
    return CutShort() || SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
}

bool BoundedSplashOutput::radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax)
{
    m_budget.ChargeShading(state, shading);
    return CutShort() || SplashOutputDev::radialShadedFill(state, shading, tMin, tMax);
}

bool BoundedSplashOutput::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading)
{
    m_budget.ChargeTriangles(state, shading);
    return CutShort() || SplashOutputDev::gouraudTriangleShadedFill(state, shading);
}

bool BoundedSplashOutput::patchMeshShadedFill(GfxState*, GfxPatchMeshShading*)
{
    // False asks the interpreter to cut the mesh into fills, which come back through fill and are
    // charged there.
    return CutShort();
}

void BoundedSplashOutput::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                                   CharCode code, int nBytes, const Unicode* u, int uLen)
{
    m_budget.ChargeGlyph(state);
    if (!CutShort())
        SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
}

// True tells the interpreter the glyph is drawn already: once cut short, its procedure is not run.
bool BoundedSplashOutput::beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u,
                                         int uLen)
{
    m_budget.ChargeGlyph(state);
    if (CutShort())
        return true;
    // When the base class returns false, the interpreter runs the glyph's procedure, and the
    // operators in it are charged through the other overrides.
    return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
}

void BoundedSplashOutput::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
                                        bool inlineImg)
{
    m_budget.ChargePicture(state, width, height);
    if (!CutShort())
        SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
}

void BoundedSplashOutput::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                                    bool interpolate, const int* maskColors, bool inlineImg)
{
    m_budget.ChargePicture(state, width, height);
    if (!CutShort())
        SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
}

void BoundedSplashOutput::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                                          bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert,
                                          bool maskInterpolate)
{
    m_budget.ChargePicture(state, width, height);
    // The mask is a picture with its own dimensions, possibly far larger than the one it covers,
    // so its pixels are charged as well.
    m_budget.ChargePicturePixels(maskWidth, maskHeight);
    if (!CutShort())
        SplashOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth, maskHeight, maskInvert,
                                         maskInterpolate);
}

void BoundedSplashOutput::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                              GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                                              int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate)
{
    m_budget.ChargePicture(state, width, height);
    m_budget.ChargePicturePixels(maskWidth, maskHeight);
    if (!CutShort())
        SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth, maskHeight,
                                             maskColorMap, maskInterpolate);
}

// A group is drawn into a bitmap of its own and then painted onto the page: it covers its area
// twice.
void BoundedSplashOutput::beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated,
                                                 bool knockout, bool forSoftMask)
{
    const double pixels = m_budget.ChargeGroup(state, bbox);
    // The limit is on the sum of the groups open now, this one included. For a page of 1,000,000
    // pixels it is 8,000,000: with 7,500,000 open, a group of 600,000 is too much, while one of
    // 500,000 just fits. The flag is not cleared again, so closing groups later does not resume
    // drawing.
    if (m_groupPixels + pixels > kMostGroupPages * m_pagePixels)
        m_groupsTooLarge = true;
    if (CutShort()) {
        // An empty entry keeps the stack in step with the interpreter, which still makes the
        // closing calls for this group; they must find this entry and not that of the group around
        // it.
        m_groups.push_back(std::nullopt);
        return;
    }
    m_groups.push_back(pixels);
    m_groupPixels += pixels;
    SplashOutputDev::beginTransparencyGroup(state, bbox, blendingColorSpace, isolated, knockout, forSoftMask);
}

void BoundedSplashOutput::endTransparencyGroup(GfxState* state)
{
    // The test is whether an entry holds a value, not whether that value is above zero, so a group
    // of 0 pixels still counts as begun. The entry stays on the stack, because the paint or soft
    // mask call that follows removes it.
    if (!m_groups.empty() && m_groups.back())
        SplashOutputDev::endTransparencyGroup(state);
}

// Takes the innermost entry off and gives its pixels back to the running sum. With groups of 300
// and 200 open the sum is 500, and closing the inner one leaves 300. A group that was not begun
// added nothing, so nothing is taken off for it.
std::optional<double> BoundedSplashOutput::CloseGroup()
{
    if (m_groups.empty())
        return std::nullopt;
    const std::optional<double> pixels = m_groups.back();
    m_groups.pop_back();
    if (pixels)
        m_groupPixels -= *pixels;
    return pixels;
}

void BoundedSplashOutput::paintTransparencyGroup(GfxState* state, const double* bbox)
{
    // Asks whether this group was begun, not whether drawing is cut short now: a group begun
    // before the budget ran out must still be painted, since the base class lets go of its bitmap
    // there.
    if (CloseGroup())
        SplashOutputDev::paintTransparencyGroup(state, bbox);
}

void BoundedSplashOutput::setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc, GfxColor* backdropColor)
{
    // A group drawn for a soft mask ends here instead of being painted, so this call closes its
    // entry. Each group must pass through just one of the two, or the stack would lose the entry
    // of the group around it.
    if (CloseGroup())
        SplashOutputDev::setSoftMask(state, bbox, alpha, transferFunc, backdropColor);
}
