#pragma once
// A rectangle with GDI edges: right and bottom lie one past the last pixel, so a layout's
// arithmetic ("left += 0.02 × width") reads as the paper form was measured.

#include <QPoint>
#include <QRect>

struct FaceRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    // Strictly inside: a point on an edge misses.
    constexpr bool containsStrictly(QPoint p) const
    {
        return p.x() > left && p.x() < right && p.y() > top && p.y() < bottom;
    }

    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static FaceRect fromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

    friend constexpr bool operator==(const FaceRect&, const FaceRect&) = default;
};

// Moves the edges inward in the frame's order (left, bottom, right, top), each fraction taken
// of the size as already moved and each new coordinate truncated toward zero.
FaceRect InsetFaceRect(FaceRect rect, double leftFraction, double bottomFraction, double rightFraction,
                       double topFraction);

// The same order, but each amount (fraction × size) truncated before it moves its edge.
FaceRect InsetFaceRectByAmounts(FaceRect rect, double leftFraction, double bottomFraction, double rightFraction,
                                double topFraction);

// The part of rect with the paper's proportions, centred: the excess of the side that is too
// long is worked out in double precision, kept in single precision, halved and truncated.
FaceRect FitFaceRectToPaper(FaceRect rect, double paperWidth, double paperHeight);
