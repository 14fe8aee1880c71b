/*
 * Paints the picture first and the texts over it; without a picture, ShownText gives nothing and
 * paintEvent draws nothing. TextFont and TextOrigin serve both the painting and TextRect, so the
 * rectangle told to callers comes from the same font and baseline as the drawn text. Both setters
 * ask for a repaint.
 */
#include "uikit/CGdiStatic.h"

#include <QPainter>

#include <algorithm>

CGdiStatic::CGdiStatic(QWidget* parent)
    : QWidget(parent)
{
}

CGdiStatic::~CGdiStatic() = default;

void CGdiStatic::SetImage(std::unique_ptr<CGdiPlusBitmap> image)
{
    m_image = std::move(image);
    update();
}

void CGdiStatic::SetTextEntry(int index, TextEntry entry)
{
    if (index < 0 || index >= kTextCount)
        return;
    m_texts[static_cast<size_t>(index)] = std::move(entry);
    update();
}

QString CGdiStatic::ShownText(int index) const
{
    if (index < 0 || index >= kTextCount || !m_image || m_image->IsEmpty())
        return QString();
    return m_texts[static_cast<size_t>(index)].text;
}

QFont CGdiStatic::TextFont(int index) const
{
    QFont font(QStringLiteral("Arial"));
    // An index out of range is clamped to the nearest entry, and a size of zero or less becomes 1,
    // as QFont takes only positive pixel sizes.
    font.setPixelSize(std::max(1, m_texts[static_cast<size_t>(std::clamp(index, 0, kTextCount - 1))].pixelSize));
    font.setBold(true);
    return font;
}

// Each text starts two pixels left of its x per character, on the baseline one ascent below its y.
QPoint CGdiStatic::TextOrigin(int index) const
{
    const TextEntry& entry = m_texts[static_cast<size_t>(std::clamp(index, 0, kTextCount - 1))];
    // With x 100 and four characters the text starts at 92; with x 5 it would start at -3 and is
    // held at 0.
    const int x = std::max(0, entry.x - 2 * static_cast<int>(entry.text.size()));
    return QPoint(x, entry.y + QFontMetrics(TextFont(index)).ascent());
}

QRect CGdiStatic::TextRect(int index) const
{
    const QString text = ShownText(index);
    if (text.isEmpty())
        return QRect();
    const QFontMetrics metrics(TextFont(index));
    const QPoint origin = TextOrigin(index);
    return QRect(origin.x(), origin.y() - metrics.ascent(), metrics.horizontalAdvance(text), metrics.height());
}

void CGdiStatic::paintEvent(QPaintEvent*)
{
    if (!m_image || m_image->IsEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_image->Bitmap());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    for (int index = 0; index < kTextCount; ++index) {
        const QString text = ShownText(index);
        if (text.isEmpty())
            continue;
        painter.setFont(TextFont(index));
        painter.setPen(m_texts[static_cast<size_t>(index)].colour);
        painter.drawText(TextOrigin(index), text);
    }
}
