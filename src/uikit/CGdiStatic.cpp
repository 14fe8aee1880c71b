#include "uikit/CGdiStatic.h"

#include <QPainter>

#include <algorithm>

CGdiStatic::CGdiStatic(QWidget* parent)
    : QWidget(parent)
{
}

CGdiStatic::~CGdiStatic() = default;

void CGdiStatic::paintEvent(QPaintEvent*)
{
    if (!m_image || m_image->IsEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_image->Bitmap());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    for (const TextEntry& entry : m_texts) {
        if (entry.text.isEmpty())
            continue;
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, entry.pixelSize));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(entry.colour);
        const int x = std::max(0, entry.x - 2 * static_cast<int>(entry.text.size()));
        painter.drawText(QPoint(x, entry.y + QFontMetrics(font).ascent()), entry.text);
    }
}
