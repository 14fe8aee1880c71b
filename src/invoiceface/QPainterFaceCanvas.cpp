#include "invoiceface/QPainterFaceCanvas.h"

#include "invoiceface/FaceFontResolver.h"
#include "invoiceface/FittedFaceText.h"
#include "invoiceface/WrappedTextLayout.h"

#include <QFontMetrics>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace {

// The room a text keeps from its box's left and right edges, where a cell's ruled line runs: two
// pixels, or an eighth of the text's size where that is more.
int TextGap(const QFont& font)
{
    return std::max(2, QFontMetrics(font).height() / 8);
}

// The font that writes text whole within room: as wide as its width and no taller than its
// height. Too wide, it is written narrower first, as the faces fit a long value (FittedFaceText),
// and only past the narrowest made smaller; too tall, smaller. The font itself where it fits.
QFont FontWithin(const QFont& font, const QString& text, QSize room)
{
    int width = QFontMetrics(font).horizontalAdvance(text);
    const int height = QFontMetrics(font).height();
    if (width <= room.width() && height <= room.height())
        return font;
    QFont fitted = font;
    if (height <= room.height()) {
        int stretch = font.stretch() > 0 ? font.stretch() : 100;
        while (width > room.width() && stretch > kLeastFittedStretch) {
            stretch = NarrowerFittedStretch(stretch, room.width(), width);
            fitted.setStretch(stretch);
            width = QFontMetrics(fitted).horizontalAdvance(text);
        }
        if (width <= room.width())
            return fitted;
    }
    const double share = std::min(width > 0 ? double(room.width()) / width : 1.0, height > 0 ? double(room.height()) / height : 1.0);
    const int pixels = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontMetrics(fitted).height();
    int size = std::max(1, int(pixels * share));
    fitted.setPixelSize(size);
    while (size > 1 && (QFontMetrics(fitted).horizontalAdvance(text) > room.width() || QFontMetrics(fitted).height() > room.height()))
        fitted.setPixelSize(--size);
    return fitted;
}

// The widest pen whose lines are filled as rectangles; RuledLinePixels is checked up to it.
constexpr int kLargestRectRuledLine = 5;

// The pixels QPainter's aliased stroke of a level or upright line from `from` to `to`, both ends
// painted, covers with a square-capped solid pen penWidth wide.
QRect RuledLinePixels(QPoint from, QPoint to, int penWidth)
{
    // A square-capped pen w pixels wide reaches w / 2 pixels before a line's start and below
    // (left of) its axis and (w - 1) / 2 beyond its end and above (right of) it, as Qt's
    // aliased stroker lays it on the pixel grid; a width of 0 is a one-pixel pen.
    const int before = std::max(penWidth, 1) / 2;
    const int after = (std::max(penWidth, 1) - 1) / 2;
    return QRect(QPoint(std::min(from.x(), to.x()) - before, std::min(from.y(), to.y()) - before),
                 QPoint(std::max(from.x(), to.x()) + after, std::max(from.y(), to.y()) + after));
}

}  // namespace

QPainterFaceCanvas::QPainterFaceCanvas(QPainter& painter, FaceFontResolver& fonts, TextRoom room)
    : m_painter(painter),
      m_fonts(fonts),
      m_originalFont(painter.font()),
      m_originalPen(painter.pen()),
      m_originalBrush(painter.brush()),
      m_originalHints(painter.renderHints()),
      m_textRoom(room)
{
    // GDI draws hard-edged rules; text keeps its own smoothing.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

QPainterFaceCanvas::~QPainterFaceCanvas()
{
    m_painter.setFont(m_originalFont);
    m_painter.setPen(m_originalPen);
    m_painter.setBrush(m_originalBrush);
    m_painter.setRenderHints(m_painter.renderHints(), false);
    m_painter.setRenderHints(m_originalHints, true);
}

void QPainterFaceCanvas::setFont(const FaceFont& font)
{
    m_font = font;
    m_painter.setFont(font.family.isEmpty() ? m_originalFont : m_fonts.resolve(font));
}

void QPainterFaceCanvas::fillRect(const FaceRect& rect, const QColor& color)
{
    if (!rect.isEmpty())
        m_painter.fillRect(rect.toQRect(), color);
}

void QPainterFaceCanvas::useLinePen()
{
    QPen pen(m_pen.color, m_pen.width, m_pen.style, Qt::SquareCap, Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
}

void QPainterFaceCanvas::drawFrame(const FaceRect& rect)
{
    if (rect.isEmpty())
        return;
    useLinePen();
    m_painter.drawRect(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1));
}

void QPainterFaceCanvas::drawLine(QPoint from, QPoint to)
{
    // LineTo leaves its end point unpainted; Qt paints both ends of a line.
    QPoint end = to;
    if (from.y() == to.y() && from.x() != to.x())
        end.rx() += from.x() < to.x() ? -1 : 1;
    else if (from.x() == to.x() && from.y() != to.y())
        end.ry() += from.y() < to.y() ? -1 : 1;
    else if (from == to)
        return;
    if ((from.x() == end.x() || from.y() == end.y()) && FillsRuledLinesAsRects()) {
        m_painter.fillRect(RuledLinePixels(from, end, m_pen.width), m_pen.color);
        return;
    }
    useLinePen();
    m_painter.drawLine(from, end);
}

bool QPainterFaceCanvas::DrawsOnWholeRasterPixels() const
{
    const QPaintEngine* engine = m_painter.paintEngine();
    const QTransform transform = m_painter.deviceTransform();
    return engine && engine->type() == QPaintEngine::Raster && m_painter.opacity() == 1.0 &&
           m_painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           !m_painter.testRenderHint(QPainter::Antialiasing) && transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::trunc(transform.dx()) && transform.dy() == std::trunc(transform.dy());
}

bool QPainterFaceCanvas::FillsRuledLinesAsRects() const
{
    return m_pen.style == Qt::SolidLine && m_pen.color.alpha() == 255 && m_pen.width <= kLargestRectRuledLine &&
           DrawsOnWholeRasterPixels();
}

void QPainterFaceCanvas::drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text)
{
    if (rect.isEmpty() || text.isEmpty())
        return;
    m_painter.setPen(m_textColor);
    if (m_textRoom == TextRoom::AsGiven) {
        m_painter.drawText(rect.toQRect(), static_cast<int>(alignment) | Qt::TextSingleLine, text);
        return;
    }
    const QFont font = m_painter.font();
    // The room is counted from the inner side of the line on the box's edge: a cell's line is
    // drawn on its box's first column (and a frame's on its last), so a gap counted from the
    // edge itself left a label a pixel from its line.
    const int gap = TextGap(font) + std::max(1, m_pen.width);
    const QRect box = rect.toQRect();
    // Sideways: a label begun at its cell's left edge stood on the line there, and a value as wide
    // as its cell touched the next one. Up and down a text centred in its box keeps its place: it
    // is made smaller only where it is taller than the box.
    const QRect room = box.adjusted(gap, 0, -gap, 0);
    // A box too small for any room keeps the text as it always was: cut at its edges.
    if (room.width() < 1) {
        m_painter.drawText(box, static_cast<int>(alignment) | Qt::TextSingleLine, text);
        return;
    }
    m_painter.setFont(FontWithin(font, text, room.size()));
    m_painter.drawText(room, static_cast<int>(alignment) | Qt::TextSingleLine, text);
    m_painter.setFont(font);
}

void QPainterFaceCanvas::drawWrappedText(const FaceRect& rect, const QString& text)
{
    if (rect.isEmpty() || text.isEmpty())
        return;
    m_painter.setPen(m_textColor);
    for (const WrappedTextLine& line : LayOutWrappedText(m_painter.font(), text, rect.width(), rect.height()))
        m_painter.drawText(QRect(rect.left, rect.top + line.top, rect.width(), line.height),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.text);
}

void QPainterFaceCanvas::drawTextAt(QPoint topLeft, const QString& text)
{
    if (text.isEmpty())
        return;
    m_painter.setPen(m_textColor);
    const QFontMetrics metrics(m_painter.font());
    m_painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

QSize QPainterFaceCanvas::textExtent(const QString& text)
{
    const QFontMetrics metrics(m_painter.font());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void QPainterFaceCanvas::drawWatermark(const FaceRect& target, const QImage& image, const QRect& source)
{
    if (target.isEmpty() || source.isEmpty() || image.isNull())
        return;
    const auto mode = m_painter.compositionMode();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.drawImage(target.toQRect(), image, source);
    m_painter.setCompositionMode(mode);
}
