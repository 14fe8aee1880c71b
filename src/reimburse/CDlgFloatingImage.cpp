#include "reimburse/CDlgFloatingImage.h"

#include "uikit/FontSetup.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The share of the stamp's width the inner ring leaves a line of words a little below its
// middle: the ring's inner edge lies at 39 % of the width and height from the centre.
constexpr double kWordsWidthShare = 0.62;
// The star of the seal pictures ends 101 rows down their 256; the inner ring's lowest point lies
// 0.89 of the height down, and words that wide keep clear of its curve a little higher up.
constexpr double kStarBottomShare = 101.0 / 256.0;
constexpr double kRingBottomShare = 0.86;
// The inner ring's edge, from the centre, as a share of the width and height, less a margin.
constexpr double kInnerRingShare = 0.37;
// How much smaller than the round picture's the star of an oval seal is drawn.
constexpr double kStarShrink = 0.85;

QRect StarBox(QSize picture)
{
    // Inside the inner ring, round the star the seal pictures carry left of their middle, in
    // their 256 pixels.
    constexpr int kSide = 256;
    if (picture.isEmpty())
        return {};
    return QRect(QPoint(78 * picture.width() / kSide, 48 * picture.height() / kSide),
                 QPoint(138 * picture.width() / kSide - 1, 104 * picture.height() / kSide - 1));
}

int WordsClearTop(int stampHeight)
{
    return static_cast<int>(std::ceil(stampHeight * kStarBottomShare)) + 1;
}
}  // namespace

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
    QImage ink = InkOf(picture);
    QPainter painter(&overlay);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An oval seal stretches its rings only: the star keeps its shape, drawn at the seal's height
    // where it stands in the round picture.
    const QRect star = StarBox(picture.size());
    if (size.width() == size.height() || star.isEmpty()) {
        painter.drawImage(overlay.rect(), ink, picture.rect());
    } else {
        const QImage starInk = ink.copy(star);
        {
            QPainter clear(&ink);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            clear.fillRect(star, Qt::transparent);
        }
        painter.drawImage(overlay.rect(), ink, picture.rect());
        // A little smaller than the round seal's, hung from the same top: its smoothed lower
        // points keep a row of paper above the words.
        const double scale = double(size.height()) / picture.height();
        const double starScale = scale * kStarShrink;
        const QSizeF shown(star.width() * starScale, star.height() * starScale);
        const double centreX = size.width() / 2.0 + (star.center().x() + 0.5 - picture.width() / 2.0) * scale;
        painter.drawImage(QRectF(QPointF(centreX - shown.width() / 2, star.top() * scale), shown), starInk);
    }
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

QFont CDlgFloatingImage::WordsFont(int stampHeight, qreal ratio)
{
    return uikit::CrispHeiFont(std::max(kLeastWordsPixels, stampHeight / 5), ratio);
}

int CDlgFloatingImage::WidthFor(int stampHeight, const QString& words)
{
    if (words.isEmpty())
        return stampHeight;
    const QFontMetrics metrics(WordsFont(stampHeight, 1));
    const int advance = metrics.horizontalAdvance(words);
    int width = std::max(stampHeight, static_cast<int>(std::ceil(advance / kWordsWidthShare)));
    // Words moved down clear of the star (DrawWords) meet the ring where it curves in: the seal
    // widens until their lower corners lie inside it, with a little room for a scaled screen's
    // glyphs.
    const int clearTop = WordsClearTop(stampHeight);
    const QRect ink = metrics.tightBoundingRect(words);
    const int baseline = std::max(stampHeight / 2 + stampHeight * 14 / 256 + (metrics.ascent() - metrics.descent()) / 2,
                                  clearTop - ink.top());
    const double below = (baseline + ink.bottom() + 2 - stampHeight / 2.0) / (kInnerRingShare * stampHeight);
    if (below > 0 && below < 1)
        width = std::max(width, static_cast<int>(std::ceil((advance / 2.0 + 2) / (kInnerRingShare * std::sqrt(1 - below * below)))));
    return width;
}

void CDlgFloatingImage::DrawWords(QPainter& painter) const
{
    if (m_words.isEmpty() || width() < 4 || height() < 4)
        return;
    // Inside the seal's inner ring, a little below its middle (under the star). The owner sizes
    // the stamp for them (WidthFor); a stamp given less room writes them smaller.
    // On a low stamp (a 100 % screen) that place reaches up into the star: the words then start
    // a pixel below it, written smaller where the band down to the ring cannot hold them.
    const qreal ratio = devicePixelRatioF();
    const int room = static_cast<int>(width() * kWordsWidthShare);
    const int clearTop = WordsClearTop(height());
    const int bandHeight = static_cast<int>(height() * kRingBottomShare) - clearTop;
    QFont font = WordsFont(height(), ratio);
    const auto fits = [&](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        return metrics.horizontalAdvance(m_words) <= room && metrics.tightBoundingRect(m_words).height() <= bandHeight;
    };
    for (int pixels = font.pixelSize(); pixels > 1 && !fits(font);)
        font = uikit::CrispHeiFont(--pixels, ratio);
    const QFontMetrics metrics(font);
    const int left = (width() - metrics.horizontalAdvance(m_words)) / 2;
    const int inkTop = metrics.tightBoundingRect(m_words).top();
    const int baseline = std::max(height() / 2 + height() * 14 / 256 + (metrics.ascent() - metrics.descent()) / 2,
                                  clearTop - inkTop);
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
