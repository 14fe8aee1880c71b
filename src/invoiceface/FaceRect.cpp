/*
 * Computes in floating point and truncates to whole pixels, so the order of the steps decides
 * single pixels.
 */
#include "invoiceface/FaceRect.h"

FaceRect InsetFaceRect(FaceRect rect, double leftFraction, double bottomFraction, double rightFraction,
                       double topFraction)
{
    // Each width() or height() call sees the edges moved so far: 0 to 110 with 0.05 on both sides
    // gives left 5, then right 110 - 0.05 × 105, cut to 104.
    rect.left = static_cast<int>(rect.left + leftFraction * rect.width());
    rect.bottom = static_cast<int>(rect.bottom - bottomFraction * rect.height());
    rect.right = static_cast<int>(rect.right - rightFraction * rect.width());
    rect.top = static_cast<int>(rect.top + topFraction * rect.height());
    return rect;
}

FaceRect InsetFaceRectByAmounts(FaceRect rect, double leftFraction, double bottomFraction, double rightFraction,
                                double topFraction)
{
    // The same 0 to 110 gives right 105 here, because 5.25 is cut to 5 before the subtraction.
    rect.left += static_cast<int>(leftFraction * rect.width());
    rect.bottom -= static_cast<int>(bottomFraction * rect.height());
    rect.right -= static_cast<int>(rightFraction * rect.width());
    rect.top += static_cast<int>(topFraction * rect.height());
    return rect;
}

FaceRect FitFaceRectToPaper(FaceRect rect, double paperWidth, double paperHeight)
{
    const int width = rect.width();
    const int height = rect.height();
    // A 300 × 100 rectangle for 240 × 140 paper is too wide: the excess is 128.57, its half is cut
    // to 64, and 172 pixels of width remain.
    if (height / paperHeight < width / paperWidth) {
        const float excess = static_cast<float>(width - height * paperWidth / paperHeight);
        const int half = static_cast<int>(excess / 2);
        rect.left += half;
        rect.right -= half;
    } else {
        const float excess = static_cast<float>(height - width * paperHeight / paperWidth);
        const int half = static_cast<int>(excess / 2);
        rect.top += half;
        rect.bottom -= half;
    }
    return rect;
}
