#pragma once
// How much work drawing a PDF page may ask for, whatever it draws: the area its fills, strokes,
// pictures, glyphs, shadings and tiles cover, the rows its paths cross, the pictures' own pixels,
// and a share for every operator, saved state and form it goes through. A renderer charges what
// it is asked to draw and stops drawing once the page has spent its allowance, so a small file
// that fills its page millions of times through nested forms, Type 3 glyphs or tiny tiles, or
// clips to a path crossing the page 10^5 times, is refused within seconds instead of drawing for
// hours. The allowance is many times what real scans and invoice pages need, so they are drawn
// as before.

class GfxState;

class PageDrawingBudget {
public:
    // pagePixels is the page's area in pixels as the walk sees it; areaScale how many pixels of
    // the drawn page one pixel of the walk stands for (a check walking at 72 dpi for a page drawn
    // at 300 dpi charges as the drawing will cost).
    explicit PageDrawingBudget(double pagePixels, double areaScale = 1.0);

    // Whether the page has asked for more than its allowance.
    bool Spent() const { return m_spent > m_allowance; }

    void ChargeFill(const GfxState* state);
    void ChargeStroke(const GfxState* state);
    // A clip to the current path (or to its stroke): cut into rows as a fill is, drawing nothing.
    void ChargeClip(const GfxState* state);
    // A picture of width x height pixels drawn into the unit square of the current transform.
    void ChargePicture(const GfxState* state, int width, int height);
    // A picture's own pixels, read again.
    void ChargePicturePixels(int width, int height);
    void ChargeGlyph(const GfxState* state);
    // A shading painted over the clip.
    void ChargeShading(const GfxState* state);
    // A transparency group of the bounding box (in user space): drawn into a bitmap of its own,
    // then painted onto the page.
    // Returns the pixels of the group's own bitmap.
    double ChargeGroup(const GfxState* state, const double* bbox);
    // A tiling pattern of this many tiles painted over the clip.
    void ChargeTiles(const GfxState* state, double tiles);
    // A saved state: every form, glyph procedure and tile drawn begins with one.
    void ChargeState();
    void ChargeOperators(int count);

    // The allowance: the page's area this many times over, and a fixed share of work on top.
    static constexpr double kPageCovers = 32;
    static constexpr double kFixedWork = double(1 << 28);
    // What one operator, saved state, glyph and path point cost, in covered pixels.
    static constexpr double kOperatorCost = 32;
    static constexpr double kStateCost = 512;
    static constexpr double kGlyphCost = 64;
    static constexpr double kPointCost = 8;
    // Shadings compute every pixel they cover.
    static constexpr double kShadingWeight = 4;
    // A path filled, stroked or clipped to is cut into rows: each segment at every row it
    // crosses, four rows to a pixel where edges are drawn smooth (as the program draws), and the
    // renderer keeps every crossing (16 bytes) until the path is done. A path of many segments
    // crossing the page costs its crossings in time and memory alike, whatever area it covers:
    // one clip of 10^5 segments from corner to corner is 1.4 * 10^9 crossings at 300 dpi, which
    // run a helper out of its memory after about 4 s of CPU, so that which of its two limits it
    // reaches first, and so the verdict, depends on the load. Charged ahead instead, such a page
    // is past its allowance before anything is drawn, on every road and load. Measured with
    // pdftoppm at 300 dpi on this machine (load 13): held to 2 GB that clip ran out after 3.7 s of
    // CPU, about 10^8 crossings, 37 ns each; 320 fills of the whole page took 25 s, 9 ns a
    // covered pixel. A crossing costs about 4 covered pixels; it is charged 16, so that crossings
    // alone spend the allowance at about 3.4 * 10^7 (0.5-1 GB, about 1.3 s), before the helper's
    // memory or CPU time ends it on any load. Real pages cross few rows: a plan of 12,000 strokes
    // and 600 shapes (Ghostscript, cairo) spends 3 % of its allowance on crossings, a page of 200
    // transparency groups 3 %, LibreOffice's and Ghostscript's invoices 0.2 %; a page of 300
    // tracks, 20,000 dots and 80 contours that pdftoppm draws in 4.4 s, 20 %.
    static constexpr double kRowsPerPixel = 4;
    static constexpr double kCrossingCost = 16;

private:
    void ChargeCovered(double walkedPixels);
    // Rows of the walk crossed by a path's segments, each counted sides times (a stroke's outline
    // has two sides).
    void ChargeCrossings(double rows, double sides);

    double m_areaScale;
    double m_rowScale;  // how many rows of the drawn page one row of the walk stands for
    double m_allowance;
    double m_spent = 0;
};
