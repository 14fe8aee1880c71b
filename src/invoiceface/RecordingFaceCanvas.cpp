/*
 * Keeps a layout's drawing calls as a list of FaceOp entries instead of painting them. The font,
 * pen and text colour set last are held as state and copied into the drawing entries that use
 * them, so such an entry can be read without replaying the setters before it. Text is still
 * measured with real font metrics, because a layout may place things by the sizes it gets back.
 * The finished list is searched by kind or by text.
 */
#include "invoiceface/RecordingFaceCanvas.h"

#include "invoiceface/WrappedTextLayout.h"

#include <QFontMetrics>

// Each caller finishes filling the returned entry before another is recorded, so no reference has
// to outlive a growth of m_ops.
FaceOp& RecordingFaceCanvas::record(FaceOp::Kind kind)
{
    FaceOp& op = m_ops.emplace_back();
    op.kind = kind;
    return op;
}

FaceOp& RecordingFaceCanvas::recordText(FaceOp::Kind kind, const QString& text)
{
    FaceOp& op = record(kind);
    op.text = text;
    op.color = m_textColor;
    op.font = m_font;
    return op;
}

QFont RecordingFaceCanvas::resolvedFont(const FaceFont& font)
{
    // An empty family means the default QFont here, as there is no painter whose own font could
    // stand in.
    return font.family.isEmpty() ? QFont() : m_fonts.resolve(font);
}

void RecordingFaceCanvas::setFont(const FaceFont& font)
{
    m_font = font;
    // Refreshed with m_font, since textExtent measures with these metrics and would otherwise
    // answer for the previous font.
    m_metrics = QFontMetrics(resolvedFont(font));
    record(FaceOp::Kind::SetFont).font = font;
}

void RecordingFaceCanvas::setPen(const FacePen& pen)
{
    m_pen = pen;
    record(FaceOp::Kind::SetPen).pen = pen;
}

void RecordingFaceCanvas::setTextColor(const QColor& color)
{
    m_textColor = color;
    record(FaceOp::Kind::SetTextColor).color = color;
}

void RecordingFaceCanvas::fillRect(const FaceRect& rect, const QColor& color)
{
    FaceOp& op = record(FaceOp::Kind::Fill);
    op.rect = rect;
    op.color = color;
}

void RecordingFaceCanvas::drawFrame(const FaceRect& rect)
{
    FaceOp& op = record(FaceOp::Kind::Frame);
    op.rect = rect;
    op.pen = m_pen;
}

void RecordingFaceCanvas::drawLine(QPoint from, QPoint to)
{
    FaceOp& op = record(FaceOp::Kind::Line);
    op.from = from;
    // The end point is kept as given: a line from x 0 to 10 records 10, though QPainterFaceCanvas
    // paints only up to 9.
    op.to = to;
    op.pen = m_pen;
}

void RecordingFaceCanvas::drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text)
{
    FaceOp& op = recordText(FaceOp::Kind::Text, text);
    op.rect = rect;
    op.alignment = alignment;
}

void RecordingFaceCanvas::drawWrappedText(const FaceRect& rect, const QString& text)
{
    FaceOp& op = recordText(FaceOp::Kind::WrappedText, text);
    op.rect = rect;
    // The layout function QPainterFaceCanvas uses breaks the text here too; only the lines' texts
    // are kept, not their positions.
    for (const WrappedTextLine& line : LayOutWrappedText(resolvedFont(m_font), text, rect.width(), rect.height()))
        op.lines.push_back(line.text);
}

void RecordingFaceCanvas::drawTextAt(QPoint topLeft, const QString& text)
{
    recordText(FaceOp::Kind::TextAt, text).from = topLeft;
}

QSize RecordingFaceCanvas::textExtent(const QString& text)
{
    return QSize(m_metrics.horizontalAdvance(text), m_metrics.height());
}

void RecordingFaceCanvas::drawWatermark(const FaceRect& target, const QImage& image, const QRect& source)
{
    FaceOp& op = record(FaceOp::Kind::Watermark);
    op.rect = target;
    op.source = source;
    // The picture itself is not kept, only its size.
    op.imageSize = image.size();
}

std::vector<FaceOp> RecordingFaceCanvas::opsOf(FaceOp::Kind kind) const
{
    std::vector<FaceOp> result;
    for (const FaceOp& op : m_ops)
        if (op.kind == kind)
            result.push_back(op);
    return result;
}

// Matches the whole text exactly and gives the first entry recorded, or null. The pointer leads
// into m_ops, so don't hold it while recording goes on.
const FaceOp* RecordingFaceCanvas::findText(const QString& text) const
{
    for (const FaceOp& op : m_ops)
        if ((op.kind == FaceOp::Kind::Text || op.kind == FaceOp::Kind::WrappedText || op.kind == FaceOp::Kind::TextAt) &&
            op.text == text)
            return &op;
    return nullptr;
}
