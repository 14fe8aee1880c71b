#pragma once
// Poppler's renderer drawing one page picture. A fill whose path is a frame around an empty
// middle (a page border drawn as an outline, say) is drawn as four strips around that middle,
// each clipped to whole pixels: every pixel gets the value the single fill gives it, but the
// renderer no longer walks the empty middle row by row, which costs as much as filling it.

#include <SplashOutputDev.h>

class CSplashPageOutput : public SplashOutputDev {
public:
    using SplashOutputDev::SplashOutputDev;

    void startPage(int pageNumber, GfxState* state, XRef* xref) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;

private:
    void FillAroundEmptyMiddle(GfxState* state, bool evenOdd);
    void FillWhole(GfxState* state, bool evenOdd);

    const SplashBitmap* m_pagePicture = nullptr;
};
