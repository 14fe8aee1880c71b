/*
 * Fills the page with a flat colour and centres its caption on it.
 */
#include "shell/PlaceholderPage.h"

#include <QPainter>

PlaceholderPage::PlaceholderPage(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_caption(caption)
{
    setObjectName(caption);
}

void PlaceholderPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 246, 250));
    QFont font(QStringLiteral("宋体"));
    // A 600-pixel-high page gets 30-pixel text; at 200 pixels the minimum of 12 replaces 10.
    font.setPixelSize(qMax(12, height() / 20));
    painter.setFont(font);
    painter.setPen(QColor(120, 120, 130));
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}
