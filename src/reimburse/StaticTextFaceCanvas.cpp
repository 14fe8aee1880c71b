/*
 * Looks up a text's prepared layout by font and then by wording, and paints it at a point worked
 * out from its size. Colour is no part of the key, so one layout serves a text in every colour.
 * Prepared returns a reference into the cache, which holds only until a later call adds to the
 * cache or empties it.
 */
#include "reimburse/StaticTextFaceCanvas.h"

QHash<QString, QStaticText>& StaticTextCache::TextsOf(const QFont& font)
{
    // The bounds check matters after the cache was emptied, when m_lastFont still holds its old
    // index.
    if (m_lastFont < m_fonts.size() && m_fonts[m_lastFont].font == font)
        return m_fonts[m_lastFont].texts;
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].font == font) {
            m_lastFont = i;
            return m_fonts[i].texts;
        }
    }
    m_fonts.push_back({font, {}});
    m_lastFont = m_fonts.size() - 1;
    return m_fonts.back().texts;
}

const QStaticText& StaticTextCache::Prepared(const QFont& font, const QString& text)
{
    QHash<QString, QStaticText>* texts = &TextsOf(font);
    if (auto found = texts->constFind(text); found != texts->constEnd())
        return found.value();
    if (m_count >= kLimit) {
        // Clearing destroys the map that texts points to, so it is looked up again before the
        // insert.
        m_fonts.clear();
        m_count = 0;
        texts = &TextsOf(font);
    }
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.setPerformanceHint(QStaticText::AggressiveCaching);
    prepared.prepare(QTransform(), font);
    ++m_count;
    return texts->insert(text, prepared).value();
}

void StaticTextFaceCanvas::drawText(const FaceRect& rect, Qt::Alignment alignment, const QString& text)
{
    if (rect.isEmpty() || text.isEmpty())
        return;
    const QStaticText& prepared = m_cache.Prepared(m_painter.font(), text);
    const QSizeF size = prepared.size();
    if (size.width() > rect.width() || size.height() > rect.height()) {
        QPainterFaceCanvas::drawText(rect, alignment, text);
        return;
    }
    qreal x = rect.left;
    if (alignment & Qt::AlignRight)
        x = rect.right - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = rect.left + (rect.width() - size.width()) / 2;
    qreal y = rect.top;
    if (alignment & Qt::AlignBottom)
        y = rect.bottom - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = rect.top + (rect.height() - size.height()) / 2;
    // Static text is drawn in the painter's pen colour, so the canvas's text colour must become
    // the pen first.
    m_painter.setPen(textColor());
    m_painter.drawStaticText(QPointF(x, y), prepared);
}
