#include "invoiceface/RecordingFaceCanvas.h"

#include "invoiceface/WrappedTextLayout.h"

#include <QFontMetrics>

void RecordingFaceCanvas::setFont(const FaceFont& font)
{
    m_font = font;
    m_metrics = QFontMetrics(font.family.isEmpty() ? QFont() : m_fonts.resolve(font));
    FaceOp op;
    op.kind = FaceOp::Kind::SetFont;
    op.font = font;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::setPen(const FacePen& pen)
{
    m_pen = pen;
    FaceOp op;
    op.kind = FaceOp::Kind::SetPen;
    op.pen = pen;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::setTextColor(const QColor& color)
{
    m_textColor = color;
    FaceOp op;
    op.kind = FaceOp::Kind::SetTextColor;
    op.color = color;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::fillRect(const FaceRect& rect, const QColor& color)
{
    FaceOp op;
    op.kind = FaceOp::Kind::Fill;
    op.rect = rect;
    op.color = color;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::drawFrame(const FaceRect& rect)
{
    FaceOp op;
    op.kind = FaceOp::Kind::Frame;
    op.rect = rect;
    op.pen = m_pen;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::drawLine(QPoint from, QPoint to)
{
    FaceOp op;
    op.kind = FaceOp::Kind::Line;
    op.from = from;
    op.to = to;
    op.pen = m_pen;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text)
{
    FaceOp op;
    op.kind = FaceOp::Kind::Text;
    op.rect = rect;
    op.alignment = alignment;
    op.text = text;
    op.color = m_textColor;
    op.font = m_font;
    m_ops.push_back(op);
}

void RecordingFaceCanvas::drawWrappedText(const FaceRect& rect, const QString& text)
{
    FaceOp op;
    op.kind = FaceOp::Kind::WrappedText;
    op.rect = rect;
    op.text = text;
    op.color = m_textColor;
    op.font = m_font;
    const QFont font = m_font.family.isEmpty() ? QFont() : m_fonts.resolve(m_font);
    for (const WrappedTextLine& line : LayOutWrappedText(font, text, rect.width(), rect.height()))
        op.lines.push_back(line.text);
    m_ops.push_back(op);
}

void RecordingFaceCanvas::drawTextAt(QPoint topLeft, const QString& text)
{
    FaceOp op;
    op.kind = FaceOp::Kind::TextAt;
    op.from = topLeft;
    op.text = text;
    op.color = m_textColor;
    op.font = m_font;
    m_ops.push_back(op);
}

QSize RecordingFaceCanvas::textExtent(const QString& text)
{
    return QSize(m_metrics.horizontalAdvance(text), m_metrics.height());
}

void RecordingFaceCanvas::drawWatermark(const FaceRect& target, const QImage& image, const QRect& source)
{
    FaceOp op;
    op.kind = FaceOp::Kind::Watermark;
    op.rect = target;
    op.source = source;
    op.imageSize = image.size();
    m_ops.push_back(op);
}

std::vector<FaceOp> RecordingFaceCanvas::opsOf(FaceOp::Kind kind) const
{
    std::vector<FaceOp> result;
    for (const FaceOp& op : m_ops)
        if (op.kind == kind)
            result.push_back(op);
    return result;
}

const FaceOp* RecordingFaceCanvas::findText(const QString& text) const
{
    for (const FaceOp& op : m_ops)
        if ((op.kind == FaceOp::Kind::Text || op.kind == FaceOp::Kind::WrappedText || op.kind == FaceOp::Kind::TextAt) &&
            op.text == text)
            return &op;
    return nullptr;
}
