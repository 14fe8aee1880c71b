#include "reimburse/CDlgFloatingImage.h"

#include "uikit/FontSetup.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

CDlgFloatingImage::CDlgFloatingImage(QWidget* host) : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CDlgFloatingImage::SetImagePath(QString path)
{
    m_strImagePath = std::move(path);
    update();
}

void CDlgFloatingImage::SetWords(QString words, QColor colour)
{
    m_words = std::move(words);
    m_wordsColour = colour;
    update();
}

QImage CDlgFloatingImage::InkOf(const QImage& picture)
{
    // Each pixel taken as ink laid over white: its whiteness is the paper showing through. The
    // ink keeps its own colour at the share it covers, so anti-aliased edges fade out smoothly
    // instead of turning into a ragged rim of light pixels at full strength.
    QImage onWhite(picture.size(), QImage::Format_ARGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, picture);
    }
    QImage ink(picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < onWhite.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(ink.scanLine(y));
        for (int x = 0; x < onWhite.width(); ++x) {
            const QRgb pixel = from[x];
            const int cover = 255 - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            if (cover == 0) {
                to[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            const auto unblend = [cover](int channel) { return std::clamp((channel - (255 - cover)) * 255 / cover, 0, 255); };
            to[x] = qRgba(unblend(qRed(pixel)), unblend(qGreen(pixel)), unblend(qBlue(pixel)), cover * kInkAlpha / 255);
        }
    }
    return ink;
}

QImage CDlgFloatingImage::ComposeOverlay(const QString& path, QSize size)
{
    QImage overlay(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    const QImage picture = path.isEmpty() ? QImage() : QImage(path);
    if (picture.isNull() || size.isEmpty())
        return overlay;
    // The ink is found at the picture's own resolution and only then scaled, smoothly: the
    // stamp stays sharp at every size it is shown at.
    QPainter painter(&overlay);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(overlay.rect(), InkOf(picture), picture.rect());
    painter.end();
    return overlay.convertToFormat(QImage::Format_ARGB32);
}

void CDlgFloatingImage::paintEvent(QPaintEvent*)
{
    // Composed in device pixels, so a desktop scaled to 150 % or 200 % gets a sharp stamp too.
    const qreal ratio = devicePixelRatioF();
    QImage overlay = ComposeOverlay(m_strImagePath, (QSizeF(size()) * ratio).toSize());
    overlay.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), overlay);
    DrawWords(painter);
}

namespace {
// The share of the stamp's width the inner ring leaves a line of words a little below its
// middle: the ring's inner edge lies at 39 % of the width and height from the centre.
constexpr double kWordsWidthShare = 0.62;
}  // namespace

QFont CDlgFloatingImage::WordsFont(int stampHeight, qreal ratio)
{
    return uikit::CrispHeiFont(std::max(kLeastWordsPixels, stampHeight / 5), ratio);
}

int CDlgFloatingImage::WidthFor(int stampHeight, const QString& words)
{
    if (words.isEmpty())
        return stampHeight;
    const int advance = QFontMetrics(WordsFont(stampHeight, 1)).horizontalAdvance(words);
    return std::max(stampHeight, static_cast<int>(std::ceil(advance / kWordsWidthShare)));
}

void CDlgFloatingImage::DrawWords(QPainter& painter) const
{
    if (m_words.isEmpty() || width() < 4 || height() < 4)
        return;
    // Inside the seal's inner ring, a little below its middle (under the star). The owner sizes
    // the stamp for them (WidthFor); a stamp given less room writes them smaller.
    const qreal ratio = devicePixelRatioF();
    const int room = static_cast<int>(width() * kWordsWidthShare);
    QFont font = WordsFont(height(), ratio);
    for (int pixels = font.pixelSize(); pixels > 1 && QFontMetrics(font).horizontalAdvance(m_words) > room;)
        font = uikit::CrispHeiFont(--pixels, ratio);
    const QFontMetrics metrics(font);
    const int left = (width() - metrics.horizontalAdvance(m_words)) / 2;
    const int baseline = height() / 2 + height() * 14 / 256 + (metrics.ascent() - metrics.descent()) / 2;
    // Written in full ink on a layer of their own, then laid over at the ink's opacity like the
    // seal: glyphs drawn from whole pixels take no opacity of the pen.
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter words(&layer);
        words.setFont(font);
        words.setPen(m_wordsColour);
        words.drawText(QPoint(left, baseline), m_words);
    }
    painter.setOpacity(kInkAlpha / 255.0);
    painter.drawImage(QPointF(0, 0), layer);
    painter.setOpacity(1);
}
