#pragma once
// How much work drawing a PDF page may ask for, whatever it draws: the area its fills, strokes,
// pictures, glyphs, shadings and tiles cover, the pictures' own pixels, and a share for every
// operator, saved state and form it goes through. A renderer charges what it is asked to draw
// and stops drawing once the page has spent its allowance, so a small file that fills its page
// millions of times through nested forms, Type 3 glyphs or tiny tiles is refused within seconds
// instead of drawing for hours. The allowance is many times what real scans and invoice pages
// need, so they are drawn as before.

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

private:
    void ChargeCovered(double walkedPixels);

    double m_areaScale;
    double m_allowance;
    double m_spent = 0;
};
