#include "invoiceface/FaceRect.h"

FaceRect InsetFaceRect(FaceRect rect, double leftFraction, double bottomFraction, double rightFraction,
                       double topFraction)
{
    rect.left = static_cast<int>(rect.left + leftFraction * rect.width());
    rect.bottom = static_cast<int>(rect.bottom - bottomFraction * rect.height());
    rect.right = static_cast<int>(rect.right - rightFraction * rect.width());
    rect.top = static_cast<int>(rect.top + topFraction * rect.height());
    return rect;
}

FaceRect InsetFaceRectByAmounts(FaceRect rect, double leftFraction, double bottomFraction, double rightFraction,
                                double topFraction)
{
    rect.left += static_cast<int>(leftFraction * rect.width());
    rect.bottom -= static_cast<int>(bottomFraction * rect.height());
    rect.right -= static_cast<int>(rightFraction * rect.width());
    rect.top += static_cast<int>(topFraction * rect.height());
    return rect;
}
