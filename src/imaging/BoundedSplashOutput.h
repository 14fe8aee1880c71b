#pragma once
// Poppler's own renderer drawing a page within a PageDrawingBudget: each fill, stroke, picture,
// glyph, shading and tiling is charged before it is drawn, and once the page has spent its
// allowance (or the caller asked to stop) nothing more is drawn and the interpreter is told to
// stop, also inside nested forms and Type 3 glyphs, which Poppler's abort check does not reach.

#include "imaging/PageDrawingBudget.h"

#include <SplashOutputDev.h>

#include <optional>
#include <stop_token>
#include <vector>

class BoundedSplashOutput : public SplashOutputDev {
public:
    // pagePixels is the area of the page as drawn, allowance the work it may ask for
    // (PageDrawingBudget::Allowance) and areaScale how many pixels of the drawing at 300 dpi one
    // pixel drawn stands for (a check drawing at 72 dpi a page the roads draw at 300 charges as
    // they will; 1 where the page is drawn at 300 dpi, 1/4 at 150).
    BoundedSplashOutput(SplashColorPtr paper, double pagePixels, double allowance, double areaScale, std::stop_token stop);

    // Whether the page asked for more drawing than any page may.
    bool TooComplex() const { return m_budget.Spent() || m_groupsTooLarge; }
    // Whether drawing was cut short, by the budget or by the caller.
    bool CutShort() const { return TooComplex() || m_stop.stop_requested(); }

    // For PDFDoc::displayPageSlice: called every few operators of a content stream.
    static bool AbortCheck(void* output);

    void saveState(GfxState* state) override;
    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    // A clip is cut into rows as a fill is; once cut short it is not made (nothing more is drawn).
    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;
    void clipToStrokePath(GfxState* state) override;
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* tPat, const double* mat, int x0, int y0, int x1,
                           int y1, double xStep, double yStep) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    // Patch meshes are drawn by the interpreter as many small fills, each charged; past the
    // budget the mesh is passed over instead of being cut into fills that draw nothing.
    // Triangle meshes are charged triangle by triangle.
    bool useShadedFills(int type) override { return type == 6 || type == 7 || SplashOutputDev::useShadedFills(type); }
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY, CharCode code, int nBytes,
                  const Unicode* u, int uLen) override;
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u, int uLen) override;
    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
                       bool inlineImg) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool interpolate,
                   const int* maskColors, bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool interpolate,
                         Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert, bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                             bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                             bool maskInterpolate) override;
    // Each group open at once holds a bitmap of its own: groups nested past kMostGroupPages
    // pages of bitmaps are too complex. A group not begun (cut short) is not ended or painted.
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated, bool knockout,
                                bool forSoftMask) override;
    void endTransparencyGroup(GfxState* state) override;
    void paintTransparencyGroup(GfxState* state, const double* bbox) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc, GfxColor* backdropColor) override;
    static constexpr double kMostGroupPages = 8;
    // Once cut short, a form is passed over instead of being interpreted.
    bool useDrawForm() override { return CutShort(); }
    void drawForm(Ref) override {}

private:
    // The group last begun is closed: its bitmap's pixels, none when it was not begun.
    std::optional<double> CloseGroup();

    PageDrawingBudget m_budget;
    double m_pagePixels;
    double m_groupPixels = 0;                      // of the groups open now
    std::vector<std::optional<double>> m_groups;  // open groups, innermost last; none: not begun
    bool m_groupsTooLarge = false;
    std::stop_token m_stop;
};
