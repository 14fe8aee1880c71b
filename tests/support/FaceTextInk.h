#pragma once
// What a person sees of a drawn invoice face's texts against its ruled lines: the face is painted
// by a real painter at a page's size and pixel ratio, once with only its lines and frames and once
// per text with only that text, and every dark pixel of a text that lies on a line or touches one
// is counted against it. A text written over its cell's border, or begun on the border line, shows
// there.

#include "invoiceface/FaceCanvas.h"
#include "invoiceface/FaceFontResolver.h"
#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/QPainterFaceCanvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// Passes a face's drawing on to a real canvas, all of it measured but only a part of it drawn:
// the lines and frames, or the text operation numbered `onlyText` (counting from 0).
class FacePartCanvas : public FaceCanvas {
public:
    static constexpr int kLinesOnly = -1;

    FacePartCanvas(FaceCanvas& real, int onlyText) : m_real(real), m_onlyText(onlyText) {}

    FaceFont font() const override { return m_real.font(); }
    void setFont(const FaceFont& font) override { m_real.setFont(font); }
    FacePen pen() const override { return m_real.pen(); }
    void setPen(const FacePen& pen) override { m_real.setPen(pen); }
    QColor textColor() const override { return m_real.textColor(); }
    void setTextColor(const QColor& color) override { m_real.setTextColor(color); }
    void fillRect(const FaceRect&, const QColor&) override {}
    void drawFrame(const FaceRect& rect) override
    {
        if (m_onlyText == kLinesOnly) m_real.drawFrame(rect);
    }
    void drawLine(QPoint from, QPoint to) override
    {
        if (m_onlyText == kLinesOnly) m_real.drawLine(from, to);
    }
    void drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text) override
    {
        if (TakeText(text, rect)) m_real.drawText(rect, alignment, text);
    }
    void drawWrappedText(const FaceRect& rect, const QString& text) override
    {
        if (TakeText(text, rect)) m_real.drawWrappedText(rect, text);
    }
    void drawTextAt(QPoint topLeft, const QString& text) override
    {
        if (TakeText(text, FaceRect{})) m_real.drawTextAt(topLeft, text);
    }
    QSize textExtent(const QString& text) override { return m_real.textExtent(text); }
    void drawWatermark(const FaceRect&, const QImage&, const QRect&) override {}

    // How many texts the face wrote; the one drawn, and its box (empty for a text placed at a point).
    int Texts() const { return m_texts; }
    QString DrawnText() const { return m_drawnText; }
    FaceRect DrawnBox() const { return m_drawnBox; }

private:
    bool TakeText(const QString& text, const FaceRect& box)
    {
        const bool taken = m_texts++ == m_onlyText && !text.isEmpty();
        if (taken) {
            m_drawnText = text;
            m_drawnBox = box;
        }
        return taken;
    }

    FaceCanvas& m_real;
    int m_onlyText;
    int m_texts = 0;
    QString m_drawnText;
    FaceRect m_drawnBox;
};

// A text of a face whose ink lies on or against one of the face's lines.
struct TextOnLine {
    QString text;
    int pixels = 0;  // its dark pixels on or beside a line
};

// The face of the renderer's record as a page of `host` logical pixels shows it at `ratio`, drawn
// as the page draws it (the layout's own insets within the host).
inline std::vector<TextOnLine> FaceTextsOnLines(InvoiceFaceRenderer& renderer, QSize host, qreal ratio)
{
    renderer.SetHostRect(QRect(QPoint(0, 0), host));
    FaceFontResolver fonts;
    struct Painted {
        QImage image;
        int texts = 0;
        QString text;
        FaceRect box;
    };
    auto paint = [&](int onlyText) {
        Painted painted;
        painted.image = QImage((QSizeF(host) * ratio).toSize(), QImage::Format_RGB32);
        painted.image.setDevicePixelRatio(ratio);
        painted.image.fill(Qt::white);
        QPainter painter(&painted.image);
        // The canvas the renderer paints a face on.
        QPainterFaceCanvas real(painter, fonts, QPainterFaceCanvas::TextRoom::ClearOfEdges);
        FacePartCanvas part(real, onlyText);
        renderer.DrawInvoiceFace(part, FaceRect{}, false);
        painted.texts = part.Texts();
        painted.text = part.DrawnText();
        painted.box = part.DrawnBox();
        return painted;
    };
    const Painted linesOnly = paint(FacePartCanvas::kLinesOnly);
    const QImage& lines = linesOnly.image;
    const int texts = linesOnly.texts;
    // Device pixels on a line or beside one (left, right, above, below).
    const int w = lines.width();
    const int h = lines.height();
    std::vector<char> nearLine(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(lines.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qGray(row[x]) >= 128) continue;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h) nearLine[size_t(ny) * size_t(w) + size_t(nx)] = 1;
            }
        }
    }
    std::vector<TextOnLine> found;
    for (int i = 0; i < texts; ++i) {
        const Painted one = paint(i);
        const QImage& ink = one.image;
        const QString& text = one.text;
        if (text.isEmpty()) continue;
        const FaceRect& box = one.box;
        // A clipped text stays in its box; a text placed at a point may stand anywhere.
        QRect scan(0, 0, w, h);
        if (!box.isEmpty())
            scan = QRect(QPoint(int(box.left * ratio) - 2, int(box.top * ratio) - 2),
                         QPoint(int(box.right * ratio) + 2, int(box.bottom * ratio) + 2))
                       .intersected(scan);
        int touching = 0;
        for (int y = scan.top(); y <= scan.bottom(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
            for (int x = scan.left(); x <= scan.right(); ++x)
                if (qGray(row[x]) < 160 && nearLine[size_t(y) * size_t(w) + size_t(x)]) ++touching;
        }
        if (touching > 0) found.push_back({text, touching});
    }
    return found;
}

}  // namespace testsupport
