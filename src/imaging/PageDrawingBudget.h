#pragma once
// How much work drawing a PDF page may ask for, whatever it draws, counted the same on every
// core and machine: the area its fills, strokes, pictures, glyphs, shadings and tiles cover, the
// rows its paths cross, the pictures' own pixels, the samples its shadings' functions compute,
// the dashes its strokes are cut into, and a share for every operator, path, saved state and form
// it goes through. A renderer charges what it is asked to draw and stops drawing once the page
// has spent its allowance, so a small file that fills its page millions of times through nested
// forms, Type 3 glyphs or tiny tiles, or clips to a path crossing the page 10^5 times, is refused
// within seconds instead of drawing for hours, by the same count wherever it is drawn.
//
// The work is counted in three parts, so that a walk of the page at one resolution foretells
// its drawing at any other: what does not change with the resolution (operators, paths, the
// pictures' own pixels, dashes), what grows with it (the rows paths cross, the length of
// strokes) and what grows with its square (the areas covered). Each part is counted as at the
// resolution charged (300 dpi): WorkAt(0.5) is the work of the page drawn at 150 dpi.
//
// The unit is the work of filling one pixel, about 9 ns on the machine measured (see
// kPageCovers): the allowance is a count of work, not of time, and the CPU time a helper is
// allowed stays only a backstop far above it (PdfPageChild).

class GfxState;
class Function;
class GfxShading;
class GfxGouraudTriangleShading;
class GfxPatchMeshShading;

class PageDrawingBudget {
public:
    // allowance is the work the page may ask for (Allowance()); areaScale how many pixels of the
    // page drawn at the resolution charged one pixel of the walk stands for (a check walking at
    // 72 dpi for a page drawn at 300 dpi charges as the drawing will cost).
    // coarsest is the least scale of the resolution charged the page may yet be drawn at: the
    // page has spent its allowance only once it is past it there too.
    explicit PageDrawingBudget(double allowance, double areaScale = 1.0, double coarsest = 1.0);

    // The work a page of pagePoints square points may ask for, drawn at up to 300 dpi: its area
    // at 300 dpi kPageCovers times over and kFixedWork on top, share of it.
    static double Allowance(double pagePoints, double share = 1.0);
    // The shares of the allowance: the capture's check takes a page only where the walk of it
    // foretells its drawing within kCheckShare, a later road (viewer, exports, print) draws it at
    // the finest resolution its walk foretells within kRoadShare, and the drawing itself is
    // stopped past the whole allowance. The walk and the drawing count alike within a few tenths
    // (the walk at 72 dpi, the drawing at its own resolution, Splash cutting some paths
    // otherwise), so a page the check takes is drawn on every road at the check's resolution or
    // finer, whatever the core, the load or the machine.
    static constexpr double kCheckShare = 0.5;
    static constexpr double kRoadShare = 0.75;

    // Whether the page has asked for more than its allowance, or one path of it for more
    // crossings than a drawing may hold at once.
    bool Spent() const { return !FitsAt(m_coarsest, m_allowance); }
    // The work the page asked for so far, drawn at scale times the resolution charged.
    double WorkAt(double scale) const { return m_fixed + m_rows * scale + m_area * scale * scale; }
    // Whether the page as walked so far fits allowance drawn at scale times the resolution charged.
    bool FitsAt(double scale, double allowance) const
    {
        return WorkAt(scale) <= allowance && m_mostPathCrossings * scale <= kMostPathCrossings;
    }

    void ChargeFill(const GfxState* state);
    void ChargeStroke(const GfxState* state);
    // A clip to the current path (or to its stroke): cut into rows as a fill is, drawing nothing.
    void ChargeClip(const GfxState* state);
    // A picture of width x height pixels drawn into the unit square of the current transform.
    void ChargePicture(const GfxState* state, int width, int height);
    // A picture's own pixels, read again.
    void ChargePicturePixels(int width, int height);
    void ChargeGlyph(const GfxState* state);
    // A shading painted over the clip: every pixel computed, each of a function shading's (type
    // 1) by its function; an axial or radial one samples its function along its axis once.
    void ChargeShading(const GfxState* state, const GfxShading* shading = nullptr);
    // A mesh of triangles or patches: each drawn over the part of the clip its corners span.
    void ChargeTriangles(const GfxState* state, GfxGouraudTriangleShading* shading);
    void ChargePatches(const GfxState* state, GfxPatchMeshShading* shading);
    // A transparency group of the bounding box (in user space): drawn into a bitmap of its own,
    // then painted onto the page.
    // Returns the pixels of the group's own bitmap.
    double ChargeGroup(const GfxState* state, const double* bbox);
    // A tiling pattern of this many tiles painted over the clip.
    void ChargeTiles(const GfxState* state, double tiles);
    // A saved state: every form, glyph procedure and tile drawn begins with one.
    void ChargeState();
    void ChargeOperators(int count);

    // What evaluating a function once costs: the operators of a PostScript function, the
    // corners a sampled one interpolates, the worst of a stitching one's parts.
    static double FunctionCost(const Function* function);

    // The allowance: the page's area this many times over, and a fixed share of work on top.
    // Measured with the helper's renderer at 300, 150 and 72 dpi on this machine (load 10-30):
    // fills of the whole page cost 5-6 ns a covered pixel, the plan of 2 * 10^5 strokes and the
    // scatter plot of 10^5 dots of tests/data/heavy-pages 4-7 ns a unit as charged, so an A4
    // page's allowance (1.1 * 10^9) is about 6-7 s of drawing, an A3 page's (1.65 * 10^9) about
    // 10 s, the check's share half that. Real pages ask for far less: LibreOffice's and
    // Ghostscript's invoices 0.1 % of it, a plan of 12,000 strokes and 600 shapes 1 %, 200
    // transparency groups 2 %; the plan of 2 * 10^5 strokes fits at 150 dpi (pdftoppm 4 s), the
    // scatter plot at 150 dpi on the roads and 100 dpi in the check.
    static constexpr double kPageCovers = 64;
    static constexpr double kFixedWork = double(1 << 29);
    // What one operator, path, saved state, glyph and path point cost, in covered pixels.
    // Measured as the CPU time of the walk at 72 dpi (where the areas cost little) over pages of
    // 10^5 small paths, dots and glyphs: about 15-25 us a path of a dozen points with its
    // operators, of which the content's parsing (about 1 us an operator with its operands) and
    // the path's setting up in the renderer (about 5 us) do not change with the resolution.
    static constexpr double kOperatorCost = 64;
    static constexpr double kPathCost = 512;
    static constexpr double kStateCost = 512;
    static constexpr double kGlyphCost = 64;
    static constexpr double kPointCost = 32;
    // Shadings compute every pixel they cover, at kShadingWeight and their function's cost for
    // each (a PostScript function about one covered pixel an operator).
    static constexpr double kShadingWeight = 4;
    // A path filled, stroked or clipped to is cut into rows: each segment at every row it
    // crosses, four rows to a pixel where edges are drawn smooth (as the program draws). A
    // crossing costs about 37 ns (pdftoppm at 300 dpi, a clip of 10^5 segments and a plan of
    // 2 * 10^5 strokes alike), about 4 covered pixels. The renderer keeps every crossing of a
    // path (16 bytes) until the path is done, so one path of many segments crossing the page
    // costs its crossings in memory too: past kMostPathCrossings (256 MB of them) a page is past
    // its allowance, before anything is drawn, on every road and load. One clip of 10^5
    // segments from corner to corner is 1.4 * 10^9 crossings at 300 dpi.
    static constexpr double kRowsPerPixel = 4;
    static constexpr double kCrossingCost = 8;
    static constexpr double kMostPathCrossings = double(1 << 24);
    // A dashed stroke is cut into its dashes, each stroked as a path of its own.
    static constexpr double kDashCost = kPathCost;

private:
    void ChargeCovered(double walkedPixels);
    // Rows of the walk crossed by a path's segments, each counted sides times (a stroke's outline
    // has two sides).
    void ChargeCrossings(double rows, double sides);
    // The dashes a stroke of this length (in pixels of the walk) is cut into.
    void ChargeDashes(const GfxState* state, double walkedLength);
    // The samples of a function along the page's diagonal and at each covered pixel.
    void ChargeFunctionSamples(const GfxShading* shading, double walkedPixels);

    double m_areaScale;
    double m_rowScale;  // how many rows of the drawn page one row of the walk stands for
    double m_allowance;
    double m_coarsest;
    double m_fixed = 0;  // work that does not change with the resolution
    double m_rows = 0;   // work that grows with it
    double m_area = 0;   // work that grows with its square
    double m_mostPathCrossings = 0;  // of one path, as drawn at the resolution charged
};
