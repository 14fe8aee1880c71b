#pragma once
// A line of text kept inside its box the way the faces fit a long value: written narrower first,
// down to kLeastFittedStretch of its width, and only then smaller, so a long name or a large
// amount stays whole inside its cell instead of being cut at its edge or running over the next
// border. Text that fits is drawn as it is.

#include "invoiceface/FaceCanvas.h"

#include <algorithm>
#include <cstdint>

// The narrowest a fitted text is written, in percent of its usual width, before it is made smaller.
inline constexpr int kLeastFittedStretch = 50;

// The next stretch, in percent, of a text `width` wide at `stretch` that must fit `room`: as far as
// the ratio asks in one step, at least a percent, never below kLeastFittedStretch.
inline int NarrowerFittedStretch(int stretch, int room, int width)
{
    return std::max(kLeastFittedStretch, std::min(stretch - 1, static_cast<int>(int64_t(stretch) * room / width)));
}

// The font, narrowed and then made smaller from the canvas's current one where needed, that
// writes text no wider than width; the current font where it fits or width is not positive.
FaceFont FontFittingWidth(FaceCanvas& canvas, const QString& text, int width);

// Draws text in rect as FaceCanvas::drawText does, in FontFittingWidth of the rect's width; the
// canvas's font is left as it was.
void DrawFittedText(FaceCanvas& canvas, const FaceRect& rect, Qt::Alignment alignment, const QString& text);
