/*
 * Paints a clickable word whose font is fitted to the widget's rectangle. The fit is worked out
 * anew on each paint, and the pointer events only set the hover flag and request a repaint.
 */
#include "shell/SignInWord.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kSmallestPixelSize = 6;
}

SignInWord::SignInWord(const QString& text, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    setText(text);
    setAccessibleName(text);
    setAttribute(Qt::WA_Hover);
}

QFont SignInWord::fittedFont() const
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setStyleHint(QFont::SansSerif);
    int size = qMax(kSmallestPixelSize, height());
    font.setPixelSize(size);
    // At height 20 the search starts at 20 pixels and steps down by one until the word fits the
    // width; at 6 it stops even if the word is still wider.
    while (size > kSmallestPixelSize && QFontMetrics(font).horizontalAdvance(text()) > width())
        font.setPixelSize(--size);
    return font;
}

void SignInWord::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = fittedFont();
    font.setUnderline(m_hovering && isEnabled() && focusPolicy() != Qt::NoFocus);
    painter.setFont(font);
    painter.setPen(isDown() ? m_colour.darker(140) : m_colour);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void SignInWord::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SignInWord::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
