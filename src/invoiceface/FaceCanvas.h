#pragma once
// What a face layout draws on. The layouts speak GDI's vocabulary (cells, pens, text colour,
// text boxes that clip); QPainterFaceCanvas carries it out on any QPainter, and
// RecordingFaceCanvas logs it so tests can check a layout's geometry without pixels.

#include "invoiceface/FaceFont.h"
#include "invoiceface/FaceRect.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

struct FacePen
{
    QColor color = Qt::black;
    int width = 1;
    Qt::PenStyle style = Qt::SolidLine;
    friend bool operator==(const FacePen&, const FacePen&) = default;
};

class FaceCanvas
{
public:
    virtual ~FaceCanvas() = default;

    virtual FaceFont font() const = 0;
    virtual void setFont(const FaceFont& font) = 0;
    virtual FacePen pen() const = 0;
    virtual void setPen(const FacePen& pen) = 0;
    virtual QColor textColor() const = 0;
    virtual void setTextColor(const QColor& color) = 0;

    virtual void fillRect(const FaceRect& rect, const QColor& color) = 0;
    // The outline of rect with the current pen, right and bottom edges one pixel inside.
    virtual void drawFrame(const FaceRect& rect) = 0;
    // A line with the current pen; like GDI's LineTo the end point itself stays unpainted.
    virtual void drawLine(QPoint from, QPoint to) = 0;
    // One line of text in the current font and text colour, aligned in rect and clipped to it.
    virtual void drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text) = 0;
    // Text wrapped into rect from its top (see WrappedTextLayout.h); lines that do not fit wholly
    // are left out.
    virtual void drawWrappedText(const FaceRect& rect, const QString& text) = 0;
    // Text with its top-left corner at a point, unclipped.
    virtual void drawTextAt(QPoint topLeft, const QString& text) = 0;
    // Width and cell height of text in the current font.
    virtual QSize textExtent(const QString& text) = 0;
    // Part source of a premultiplied image stretched over target, blended by its alpha.
    virtual void drawWatermark(const FaceRect& target, const QImage& image, const QRect& source) = 0;
    // Whether anything drawn within rect may show: false only where the canvas shows part of its
    // area and rect lies wholly outside it, so a layout can skip working out what it would draw
    // there.
    virtual bool shows(const FaceRect& /*rect*/) const { return true; }
};

// Restores the canvas's font and pen when a layout returns, early or not.
class FaceCanvasStateKeeper
{
public:
    explicit FaceCanvasStateKeeper(FaceCanvas& canvas)
        : m_canvas(canvas), m_font(canvas.font()), m_pen(canvas.pen())
    {
    }
    ~FaceCanvasStateKeeper()
    {
        m_canvas.setFont(m_font);
        m_canvas.setPen(m_pen);
    }
    FaceCanvasStateKeeper(const FaceCanvasStateKeeper&) = delete;
    FaceCanvasStateKeeper& operator=(const FaceCanvasStateKeeper&) = delete;

private:
    FaceCanvas& m_canvas;
    FaceFont m_font;
    FacePen m_pen;
};
