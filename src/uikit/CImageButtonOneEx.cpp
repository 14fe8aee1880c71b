/*
 * Draws an option button whose frame, icon and text lines are laid out afresh from the current
 * width at each paint. AddTextLine collects the lines, and paintEvent asks FontOf, LineWraps and
 * LineRect for each one's font, wrapping and place. Hover state comes from the enter and leave
 * events, which request a repaint.
 */
#include "uikit/CImageButtonOneEx.h"

#include "uikit/CellHeightFont.h"
#include "uikit/StatusIcons.h"

#include <QFontMetrics>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>

CImageButtonOneEx::CImageButtonOneEx(QWidget* parent)
    : QAbstractButton(parent)
{
    for (int i = 0; i < uikit::kStatusIconCount; ++i)
        m_icons[static_cast<size_t>(i)] = uikit::LoadStatusIcon(i).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CImageButtonOneEx::~CImageButtonOneEx() = default;

void CImageButtonOneEx::SetIconIndex(int index)
{
    m_iconIndex = index;
    update();
}

void CImageButtonOneEx::AddTextLine(const QString& text, const QColor& colour, const LineFont& font, const QRect& rect)
{
    // The four vectors are parallel: a line's number is its index in each, so they must grow
    // together.
    m_texts.push_back(text);
    m_colours.push_back(colour);
    m_fonts.push_back(font);
    m_rects.push_back(rect);
    update();
}

int CImageButtonOneEx::IconSide() const
{
    return static_cast<int>(width() * 0.08);
}

QFont CImageButtonOneEx::FontOf(int line) const
{
    const LineFont& lf = m_fonts[static_cast<size_t>(line)];
    return uikit::FontByCellHeight(lf.faceName, lf.height, lf.weight);
}

QRect CImageButtonOneEx::LineRect(int line) const
{
    // With a button 400 wide the icon side is 32 and textLeft 42: the left edge moves right by 42
    // and the right edge ends 10 further left than given, so a rectangle 300 wide keeps 248.
    const int textLeft = IconSide() + 10;
    QRect r = m_rects[static_cast<size_t>(line)].translated(textLeft, 0);
    r.setRight(r.right() - (textLeft + 10));
    return r;
}

bool CImageButtonOneEx::LineWraps(int line) const
{
    // Measured as one unbroken line in the font that paints it; a text exactly as wide as its
    // rectangle still counts as fitting.
    const QFontMetrics metrics(FontOf(line));
    return metrics.horizontalAdvance(m_texts[static_cast<size_t>(line)]) > LineRect(line).width();
}

void CImageButtonOneEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor pen;
    QColor fill = Qt::white;
    // Hover wins over focus, and it alone changes the fill.
    if (m_hovering) {
        pen = QColor(0, 0, 200);
        fill = QColor(240, 240, 200);
    } else if (hasFocus()) {
        pen = QColor(0, 0, 192);
    } else {
        pen = QColor(192, 192, 192);
    }
    painter.fillRect(rect(), fill);
    painter.setPen(QPen(pen, 2));
    painter.setBrush(fill);
    // Inset by one pixel so the outer half of the two-pixel pen stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);

    const int side = IconSide();
    if (m_iconIndex >= 0 && m_iconIndex < uikit::kStatusIconCount) {
        const QImage& icon = m_icons[static_cast<size_t>(m_iconIndex)];
        if (!icon.isNull())
            painter.drawImage(QRect(5, (height() - side) / 2, side, side), icon);
    }

    for (int line = 0; line < LineCount(); ++line) {
        const size_t i = static_cast<size_t>(line);
        painter.setFont(FontOf(line));
        // An invalid colour, such as a default-constructed QColor, writes the line in black.
        painter.setPen(m_colours[i].isValid() ? m_colours[i] : QColor(Qt::black));
        const int flags = LineWraps(line) ? (Qt::TextWrapAnywhere | Qt::AlignVCenter | Qt::AlignLeft)
                                          : (Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft);
        painter.drawText(LineRect(line), flags, m_texts[i]);
    }
}

void CImageButtonOneEx::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CImageButtonOneEx::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
