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

#include <QFontMetrics>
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
    FaceFont DrawnFont() const { return m_drawnFont; }

private:
    bool TakeText(const QString& text, const FaceRect& box)
    {
        const bool taken = m_texts++ == m_onlyText && !text.isEmpty();
        if (taken) {
            m_drawnText = text;
            m_drawnBox = box;
            m_drawnFont = m_real.font();
        }
        return taken;
    }

    FaceCanvas& m_real;
    int m_onlyText;
    int m_texts = 0;
    QString m_drawnText;
    FaceRect m_drawnBox;
    FaceFont m_drawnFont;
};

// One part of a face as a page of a host's size shows it: the lines alone, or one text alone.
struct FacePartPainted {
    QImage image;     // device pixels, white where nothing is drawn
    int texts = 0;    // how many texts the face wrote
    QString text;     // the one drawn (empty for the lines)
    FaceRect box;     // its box, empty for a text placed at a point
    FaceFont font;    // its font
};

// Paints a part of the renderer's face as a page of `host` logical pixels at `ratio` draws it (the
// layout's own insets within the host), on the canvas the pages paint faces on.
inline FacePartPainted PaintFacePart(InvoiceFaceRenderer& renderer, FaceFontResolver& fonts, QSize host, qreal ratio,
                                     int onlyText)
{
    renderer.SetHostRect(QRect(QPoint(0, 0), host));
    FacePartPainted painted;
    painted.image = QImage((QSizeF(host) * ratio).toSize(), QImage::Format_RGB32);
    painted.image.setDevicePixelRatio(ratio);
    painted.image.fill(Qt::white);
    QPainter painter(&painted.image);
    QPainterFaceCanvas real(painter, fonts, QPainterFaceCanvas::TextRoom::ClearOfEdges);
    FacePartCanvas part(real, onlyText);
    renderer.DrawInvoiceFace(part, FaceRect{}, false);
    painted.texts = part.Texts();
    painted.text = part.DrawnText();
    painted.box = part.DrawnBox();
    painted.font = part.DrawnFont();
    return painted;
}

// The device pixels where a painted text may stand: its box and two pixels round it, where it is
// clipped; anywhere for a text placed at a point.
inline QRect TextScanArea(const FacePartPainted& painted, qreal ratio)
{
    const QRect all = painted.image.rect();
    if (painted.box.isEmpty()) return all;
    return QRect(QPoint(int(painted.box.left * ratio) - 2, int(painted.box.top * ratio) - 2),
                 QPoint(int(painted.box.right * ratio) + 2, int(painted.box.bottom * ratio) + 2))
        .intersected(all);
}

// A text of a face whose ink lies on or against one of the face's lines.
struct TextOnLine {
    QString text;
    int pixels = 0;  // its dark pixels on or beside a line
};

// The face of the renderer's record as a page of `host` logical pixels shows it at `ratio`: the
// texts with dark pixels on a line or beside one.
inline std::vector<TextOnLine> FaceTextsOnLines(InvoiceFaceRenderer& renderer, QSize host, qreal ratio)
{
    FaceFontResolver fonts;
    const FacePartPainted linesOnly = PaintFacePart(renderer, fonts, host, ratio, FacePartCanvas::kLinesOnly);
    const QImage& lines = linesOnly.image;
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
    for (int i = 0; i < linesOnly.texts; ++i) {
        const FacePartPainted one = PaintFacePart(renderer, fonts, host, ratio, i);
        if (one.text.isEmpty()) continue;
        const QRect scan = TextScanArea(one, ratio);
        int touching = 0;
        for (int y = scan.top(); y <= scan.bottom(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(one.image.constScanLine(y));
            for (int x = scan.left(); x <= scan.right(); ++x)
                if (qGray(row[x]) < 160 && nearLine[size_t(y) * size_t(w) + size_t(x)]) ++touching;
        }
        if (touching > 0) found.push_back({one.text, touching});
    }
    return found;
}

// A text of a face whose ink comes closer to a ruled line beside it than the room a text keeps
// from its box's sides: two pixels, or an eighth of the text's height where that is more.
struct TextTooNearALine {
    QString text;
    int clear = 0;  // clear device pixels between its nearest dark pixel and the line beside it
    int least = 0;  // clear device pixels it should keep
};

// The faces' texts, as a page of `host` logical pixels shows them at `ratio`, that stand closer to
// a line on their left or right than their room. A line beside a text runs up and down: a run of
// line pixels at least as tall as a text pixel's line-width multiple, not a rule the text's row
// crosses above or below it.
inline std::vector<TextTooNearALine> FaceTextsTooNearTheirLines(InvoiceFaceRenderer& renderer, QSize host, qreal ratio)
{
    FaceFontResolver fonts;
    const FacePartPainted linesOnly = PaintFacePart(renderer, fonts, host, ratio, FacePartCanvas::kLinesOnly);
    const QImage& lines = linesOnly.image;
    const int w = lines.width();
    const int h = lines.height();
    auto isLine = [&](int x, int y) { return qGray(lines.pixel(x, y)) < 128; };
    // Line pixels in a run of at least four device pixels up and down.
    std::vector<char> upright(size_t(w) * size_t(h), 0);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h;) {
            if (!isLine(x, y)) {
                ++y;
                continue;
            }
            int end = y;
            while (end < h && isLine(x, end)) ++end;
            if (end - y >= 4)
                for (int i = y; i < end; ++i) upright[size_t(i) * size_t(w) + size_t(x)] = 1;
            y = end;
        }
    std::vector<TextTooNearALine> found;
    for (int i = 0; i < linesOnly.texts; ++i) {
        const FacePartPainted one = PaintFacePart(renderer, fonts, host, ratio, i);
        if (one.text.isEmpty()) continue;
        const QRect scan = TextScanArea(one, ratio);
        const int room = std::max(2, QFontMetrics(fonts.resolve(one.font)).height() / 8);
        const int least = int(room * ratio);
        int nearest = least + 1;  // clear pixels to the nearest upright line, looked for up to the room
        for (int y = scan.top(); y <= scan.bottom(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(one.image.constScanLine(y));
            const char* lineRow = &upright[size_t(y) * size_t(w)];
            for (int x = scan.left(); x <= scan.right(); ++x) {
                if (qGray(row[x]) >= 160) continue;
                for (int d = 0; d < nearest; ++d) {
                    const bool left = x - d - 1 >= 0 && lineRow[x - d - 1];
                    const bool right = x + d + 1 < w && lineRow[x + d + 1];
                    const bool on = lineRow[x];
                    if (on) {
                        nearest = -1;
                        break;
                    }
                    if (left || right) {
                        nearest = d;
                        break;
                    }
                }
            }
        }
        if (nearest < least) found.push_back({one.text, std::max(0, nearest), least});
    }
    return found;
}

// Where a face's text shows: the device rectangle of its dark pixels, per text in drawing order
// (an empty rectangle for a text with no ink).
struct TextInk {
    QString text;
    QRect ink;
};

inline std::vector<TextInk> FaceTextInks(InvoiceFaceRenderer& renderer, QSize host, qreal ratio)
{
    FaceFontResolver fonts;
    const int texts = PaintFacePart(renderer, fonts, host, ratio, FacePartCanvas::kLinesOnly).texts;
    std::vector<TextInk> inks;
    for (int i = 0; i < texts; ++i) {
        const FacePartPainted one = PaintFacePart(renderer, fonts, host, ratio, i);
        if (one.text.isEmpty()) continue;
        const QRect scan = TextScanArea(one, ratio);
        QRect ink;
        for (int y = scan.top(); y <= scan.bottom(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(one.image.constScanLine(y));
            for (int x = scan.left(); x <= scan.right(); ++x)
                if (qGray(row[x]) < 160) ink |= QRect(x, y, 1, 1);
        }
        inks.push_back({one.text, ink});
    }
    return inks;
}

}  // namespace testsupport
