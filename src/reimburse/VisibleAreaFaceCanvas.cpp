/*
 * Each call that draws tests its extent against the visible area and is then either forwarded
 * unchanged or dropped whole; nothing is clipped or shifted, so both must use the same
 * coordinates.
 */
#include "reimburse/VisibleAreaFaceCanvas.h"

#include <algorithm>

namespace {

// Thick pens reach a pixel or two beyond their line.
constexpr int kPenReach = 2;

}  // namespace

bool VisibleAreaFaceCanvas::Shows(const FaceRect& rect) const
{
    // The bounds are inclusive, so a flat line's zero-height extent still counts. With a visible
    // QRect(0, 0, 100, 50), right() is 99: a shape starting at x 101 passes, one at 102 is
    // dropped.
    return rect.left <= m_visible.right() + kPenReach && rect.right >= m_visible.left() - kPenReach &&
           rect.top <= m_visible.bottom() + kPenReach && rect.bottom >= m_visible.top() - kPenReach;
}

void VisibleAreaFaceCanvas::fillRect(const FaceRect& rect, const QColor& color)
{
    if (Shows(rect))
        m_target.fillRect(rect, color);
}

void VisibleAreaFaceCanvas::drawFrame(const FaceRect& rect)
{
    if (Shows(rect))
        m_target.drawFrame(rect);
}

void VisibleAreaFaceCanvas::drawLine(QPoint from, QPoint to)
{
    // Sorted because a line may run leftwards or upwards: unsorted, one from x 200 to -50 would
    // fail the test although it crosses the area.
    const FaceRect bounds{std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::max(from.x(), to.x()),
                          std::max(from.y(), to.y())};
    if (Shows(bounds))
        m_target.drawLine(from, to);
}

void VisibleAreaFaceCanvas::drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text)
{
    if (Shows(rect))
        m_target.drawText(rect, alignment, text);
}

void VisibleAreaFaceCanvas::drawWrappedText(const FaceRect& rect, const QString& text)
{
    if (Shows(rect))
        m_target.drawWrappedText(rect, text);
}

void VisibleAreaFaceCanvas::drawTextAt(QPoint topLeft, const QString& text)
{
    // Unclipped text may run anywhere to the right and below; only what starts past the area is left out.
    if (topLeft.x() <= m_visible.right() && topLeft.y() <= m_visible.bottom())
        m_target.drawTextAt(topLeft, text);
}

void VisibleAreaFaceCanvas::drawWatermark(const FaceRect& target, const QImage& image, const QRect& source)
{
    // Only the destination decides; source is passed on untouched.
    if (Shows(target))
        m_target.drawWatermark(target, image, source);
}
