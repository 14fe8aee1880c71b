#pragma once
// Carries a layout's drawing out on a QPainter: a widget, a QImage on a worker, a printer.
// The painter gets back its own font, pen and render hints when the canvas ends.

#include "invoiceface/FaceCanvas.h"

#include <QFont>
#include <QPainter>
#include <QPen>

class FaceFontResolver;

class QPainterFaceCanvas : public FaceCanvas
{
public:
    // How a text stands in its box. AsGiven: aligned at the box's edges, cut there (the forms'
    // cells, whose texts keep their own margins). ClearOfEdges: an invoice face's cells, whose
    // ruled lines run along their boxes' edges: a text keeps a little room from the left and
    // right edges, and is written narrower, then smaller, where that room does not hold it, and
    // smaller where the box's height does not.
    enum class TextRoom { AsGiven, ClearOfEdges };

    QPainterFaceCanvas(QPainter& painter, FaceFontResolver& fonts, TextRoom room = TextRoom::AsGiven);
    ~QPainterFaceCanvas() override;
    QPainterFaceCanvas(const QPainterFaceCanvas&) = delete;
    QPainterFaceCanvas& operator=(const QPainterFaceCanvas&) = delete;

    FaceFont font() const override { return m_font; }
    void setFont(const FaceFont& font) override;
    FacePen pen() const override { return m_pen; }
    void setPen(const FacePen& pen) override { m_pen = pen; }
    QColor textColor() const override { return m_textColor; }
    void setTextColor(const QColor& color) override { m_textColor = color; }

    void fillRect(const FaceRect& rect, const QColor& color) override;
    void drawFrame(const FaceRect& rect) override;
    void drawLine(QPoint from, QPoint to) override;
    void drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text) override;
    void drawWrappedText(const FaceRect& rect, const QString& text) override;
    void drawTextAt(QPoint topLeft, const QString& text) override;
    QSize textExtent(const QString& text) override;
    void drawWatermark(const FaceRect& target, const QImage& image, const QRect& source) override;

protected:
    // Whether the painter puts what it draws on the whole pixels of a raster device as it is: no
    // scale, no fractional offset, no smoothing of shapes, full opacity, drawn over.
    bool DrawsOnWholeRasterPixels() const;

private:
    void useLinePen();
    // Whether a level or upright line is written as the rectangle of pixels the painter's own
    // stroke would cover: on a raster device at whole-pixel offsets, with a solid, opaque, narrow
    // pen and no smoothing, where filling that rectangle paints the same pixels at a fraction of
    // the cost (the stroke goes a span of one pixel at a time).
    bool FillsRuledLinesAsRects() const;

    QPainter& m_painter;
    FaceFontResolver& m_fonts;
    const QFont m_originalFont;
    const QPen m_originalPen;
    const QBrush m_originalBrush;
    const QPainter::RenderHints m_originalHints;
    FaceFont m_font;          // empty family: the painter's own font
    FacePen m_pen;
    QColor m_textColor = Qt::black;
    TextRoom m_textRoom;
};
