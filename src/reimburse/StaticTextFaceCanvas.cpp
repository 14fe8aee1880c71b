#include "reimburse/StaticTextFaceCanvas.h"

const QStaticText& StaticTextCache::Prepared(const QFont& font, const QString& text)
{
    const QString key = font.key() + QChar(0x1f) + text;
    if (auto found = m_texts.constFind(key); found != m_texts.constEnd())
        return found.value();
    if (m_texts.size() >= kLimit)
        m_texts.clear();
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.setPerformanceHint(QStaticText::AggressiveCaching);
    prepared.prepare(QTransform(), font);
    return m_texts.insert(key, prepared).value();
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
    m_painter.setPen(textColor());
    m_painter.drawStaticText(QPointF(x, y), prepared);
}
