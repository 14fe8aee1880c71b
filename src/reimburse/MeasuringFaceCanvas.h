#pragma once
// A canvas that draws nothing but measures text with the real fonts, so a form's layout (where
// its cells lie) can be worked out without painting it.

#include "invoiceface/FaceCanvas.h"
#include "invoiceface/FaceFontResolver.h"

#include <QFontMetrics>

class MeasuringFaceCanvas : public FaceCanvas
{
public:
    explicit MeasuringFaceCanvas(FaceFontResolver& fonts) : m_fonts(fonts) {}

    FaceFont font() const override { return m_font; }
    void setFont(const FaceFont& font) override;
    FacePen pen() const override { return m_pen; }
    void setPen(const FacePen& pen) override { m_pen = pen; }
    QColor textColor() const override { return m_textColor; }
    void setTextColor(const QColor& color) override { m_textColor = color; }

    void fillRect(const FaceRect&, const QColor&) override {}
    void drawFrame(const FaceRect&) override {}
    void drawLine(QPoint, QPoint) override {}
    void drawText(const FaceRect&, Qt::Alignment, const QString&) override {}
    void drawWrappedText(const FaceRect&, const QString&) override {}
    void drawTextAt(QPoint, const QString&) override {}
    QSize textExtent(const QString& text) override;
    void drawWatermark(const FaceRect&, const QImage&, const QRect&) override {}

private:
    FaceFontResolver& m_fonts;
    QFontMetrics m_metrics{QFont()};
    FaceFont m_font;
    FacePen m_pen;
    QColor m_textColor = Qt::black;
};
