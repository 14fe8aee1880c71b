#pragma once
// A canvas that draws nothing and logs every operation with the state it was drawn in, so a
// test can check a layout's rectangles, texts, fonts, colours and flags. Text extents come from
// the real fonts, as the layouts' arithmetic needs.

#include "invoiceface/FaceCanvas.h"
#include "invoiceface/FaceFontResolver.h"

#include <QFontMetrics>
#include <QRect>
#include <utility>
#include <vector>

struct FaceOp
{
    enum class Kind { Fill, Frame, Line, Text, WrappedText, TextAt, Watermark, SetFont, SetPen, SetTextColor };

    Kind kind = Kind::Fill;
    FaceRect rect;                      // Fill, Frame, Text, Watermark target
    QPoint from;                        // Line start, TextAt point
    QPoint to;                          // Line end
    QString text;                       // Text, WrappedText, TextAt
    std::vector<QString> lines;         // WrappedText: the lines that fit wholly
    Qt::Alignment alignment;            // Text
    QColor color;                       // Fill colour; text colour of Text/TextAt
    FaceFont font;                      // current font of Text/TextAt, new font of SetFont
    FacePen pen;                        // current pen of Frame/Line, new pen of SetPen
    QRect source;                       // Watermark source part
    QSize imageSize;                    // Watermark image size
};

class RecordingFaceCanvas : public FaceCanvas
{
public:
    FaceFont font() const override { return m_font; }
    void setFont(const FaceFont& font) override;
    FacePen pen() const override { return m_pen; }
    void setPen(const FacePen& pen) override;
    QColor textColor() const override { return m_textColor; }
    void setTextColor(const QColor& color) override;

    void fillRect(const FaceRect& rect, const QColor& color) override;
    void drawFrame(const FaceRect& rect) override;
    void drawLine(QPoint from, QPoint to) override;
    void drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text) override;
    void drawWrappedText(const FaceRect& rect, const QString& text) override;
    void drawTextAt(QPoint topLeft, const QString& text) override;
    QSize textExtent(const QString& text) override;
    void drawWatermark(const FaceRect& target, const QImage& image, const QRect& source) override;

    const std::vector<FaceOp>& ops() const { return m_ops; }
    std::vector<FaceOp> opsOf(FaceOp::Kind kind) const;
    // The text operations in drawing order, empty texts included.
    std::vector<FaceOp> texts() const { return opsOf(FaceOp::Kind::Text); }
    // The first text operation drawing exactly this text; nullptr when none.
    const FaceOp* findText(const QString& text) const;
    void clear() { m_ops.clear(); }
    // Hands the log over and leaves it empty.
    std::vector<FaceOp> takeOps() { return std::exchange(m_ops, {}); }

private:
    // Appends an operation of that kind; the reference lives until the next one.
    FaceOp& record(FaceOp::Kind kind);
    // A text operation, with the colour and font it is drawn in.
    FaceOp& recordText(FaceOp::Kind kind, const QString& text);
    // An empty family stands for the default font.
    QFont resolvedFont(const FaceFont& font);

    FaceFontResolver m_fonts;
    QFontMetrics m_metrics{QFont()};
    std::vector<FaceOp> m_ops;
    FaceFont m_font;
    FacePen m_pen;
    QColor m_textColor = Qt::black;
};
