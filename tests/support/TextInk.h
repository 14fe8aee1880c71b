#pragma once
// How high the words a widget shows are drawn, as a person measures them on the screen: the rows
// of its picture (at the screen's pixel ratio) that hold strong ink, white words on a coloured
// face or dark words on a light one, and the same measure of words written in a given font, so
// two texts of a screen can be compared in their proportions.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace testsupport {

// White words: every channel near white. Dark words: every channel well below the paper's.
inline bool WhiteInk(QRgb pixel) { return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 200; }
inline bool DarkInk(QRgb pixel) { return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 100; }

// The rows, top to bottom, of the picture's columns [fromX, toX) and rows [fromY, toY) (device
// pixels) that hold ink; an empty rectangle when there is none.
inline QRect InkBox(const QImage& picture, const std::function<bool(QRgb)>& ink, int fromX, int toX, int fromY, int toY)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = std::max(0, fromY); y < std::min(rgb.height(), toY); ++y)
        for (int x = std::max(0, fromX); x < std::min(rgb.width(), toX); ++x)
            if (ink(rgb.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The ink's height, in the program's pixels, of the widget as it draws itself now, within the
// given part of it (program pixels; the whole widget when empty).
inline double DrawnInkHeight(QWidget& widget, const std::function<bool(QRgb)>& ink, QRect part = QRect())
{
    const qreal ratio = widget.devicePixelRatioF();
    if (part.isEmpty())
        part = widget.rect();
    const QImage shown = widget.grab().toImage();
    const QRect box = InkBox(shown, ink, int(part.left() * ratio), int((part.right() + 1) * ratio), int(part.top() * ratio),
                             int((part.bottom() + 1) * ratio));
    return box.isEmpty() ? 0.0 : box.height() / ratio;
}

// The height, in the program's pixels, of the dark ink the text leaves written in that font on
// white paper at that pixel ratio.
inline double WrittenInkHeight(const QString& text, const QFont& font, qreal ratio)
{
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 20, metrics.height() + 20);
    QImage paper((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    paper.setDevicePixelRatio(ratio);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(10, 10), size - QSize(20, 20)), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const QRect box = InkBox(paper, DarkInk, 0, paper.width(), 0, paper.height());
    return box.isEmpty() ? 0.0 : box.height() / ratio;
}

}  // namespace testsupport
