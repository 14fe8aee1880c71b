#pragma once
// Passes a form's drawing on to another canvas, leaving out what lies wholly outside the visible
// area: a long form drawn at a scroll position lays out only the rows that show.

#include "invoiceface/FaceCanvas.h"

#include <QRect>

class VisibleAreaFaceCanvas : public FaceCanvas
{
public:
    VisibleAreaFaceCanvas(FaceCanvas& target, const QRect& visible) : m_target(target), m_visible(visible) {}

    FaceFont font() const override { return m_target.font(); }
    void setFont(const FaceFont& font) override { m_target.setFont(font); }
    FacePen pen() const override { return m_target.pen(); }
    void setPen(const FacePen& pen) override { m_target.setPen(pen); }
    QColor textColor() const override { return m_target.textColor(); }
    void setTextColor(const QColor& color) override { m_target.setTextColor(color); }

    void fillRect(const FaceRect& rect, const QColor& color) override;
    void drawFrame(const FaceRect& rect) override;
    void drawLine(QPoint from, QPoint to) override;
    void drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text) override;
    void drawWrappedText(const FaceRect& rect, const QString& text) override;
    void drawTextAt(QPoint topLeft, const QString& text) override;
    QSize textExtent(const QString& text) override { return m_target.textExtent(text); }
    void drawWatermark(const FaceRect& target, const QImage& image, const QRect& source) override;
    bool shows(const FaceRect& rect) const override { return Shows(rect) && m_target.shows(rect); }

private:
    bool Shows(const FaceRect& rect) const;

    FaceCanvas& m_target;
    QRect m_visible;
};
