/*
 * Paints a group box from colours, fonts and a caption that it keeps itself, in one of two
 * layouts. The setters store a value and go through Repaint, which only schedules painting, so a
 * chain of calls normally ends in a single paintEvent that reads the fields as they then stand.
 * paintEvent measures the text from Caption first, because the outline, the title bar and the text
 * position all depend on its size.
 */
#include "uikit/CXPGroupBox.h"

#include <QPainter>
#include <QPainterPath>

CXPGroupBox::CXPGroupBox(QWidget* parent)
    : CXPGroupBox(QString(), parent)
{
}

CXPGroupBox::CXPGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
    , m_frameColour(palette().color(QPalette::Dark))
    , m_titleBackground(palette().color(QPalette::Window))
    , m_contentBackground(palette().color(QPalette::Window))
    , m_titleTextColour(palette().color(QPalette::WindowText))
    , m_titleFont(font())
{
}

CXPGroupBox& CXPGroupBox::Repaint()
{
    update();
    return *this;
}

CXPGroupBox& CXPGroupBox::SetFrameColor(const QColor& colour)
{
    m_frameColour = colour;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetFrameWidth(int width)
{
    m_frameWidth = width;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleTextColor(const QColor& colour)
{
    m_titleTextColour = colour;
    return Repaint();
}

// Frame style uses only the title colour, as the patch behind the caption; window style fills the
// title bar with it and the rest with the content colour.
CXPGroupBox& CXPGroupBox::SetBackColors(const QColor& title, const QColor& content)
{
    m_titleBackground = title;
    m_contentBackground = content;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetBackColor(const QColor& colour)
{
    return SetBackColors(colour, colour);
}

CXPGroupBox& CXPGroupBox::SetBoxStyle(int style)
{
    // Any value other than kFrameStyle is painted as window style.
    m_boxStyle = style;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitle(const QString& text)
{
    // Kept apart from QGroupBox's own title, which stays unchanged; Caption prefers this text.
    m_caption = QLatin1Char(' ') + text + QLatin1Char(' ');
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleBold(bool bold)
{
    m_titleFont.setWeight(bold ? QFont::Bold : QFont::Normal);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleFontName(const QString& face)
{
    m_titleFont.setFamily(face.left(31));
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleUnderline(bool underline)
{
    m_titleFont.setUnderline(underline);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleItalic(bool italic)
{
    m_titleFont.setItalic(italic);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleFontSize(int points)
{
    // Qt accepts only point sizes above zero, so other values leave the present size in place.
    if (points > 0)
        m_titleFont.setPointSize(points);
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleLogFont(const QFont& font)
{
    // Replaces the whole font, so bold, italic, underline, face and size set earlier are lost;
    // call it before those setters.
    m_titleFont = font;
    return Repaint();
}

CXPGroupBox& CXPGroupBox::SetTitleAlign(int align)
{
    m_titleAlign = (align == kAlignCenter || align == kAlignRight) ? align : kAlignLeft;
    return Repaint();
}

QString CXPGroupBox::Caption() const
{
    // Without a text from SetTitle, the title given to the constructor is used with the same
    // padding: "Total" becomes " Total ".
    if (!m_caption.isEmpty())
        return m_caption;
    const QString text = title();
    return text.isEmpty() ? QString() : QLatin1Char(' ') + text + QLatin1Char(' ');
}

void CXPGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(m_titleFont);
    const QString caption = Caption();
    const QFontMetrics metrics(m_titleFont);
    const int cx = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
    const int cy = caption.isEmpty() ? 0 : metrics.height();

    // The client rectangle less one pixel on every side; right and bottom exclusive.
    const int left = 1;
    const int top = 1;
    const int right = width() - 1;
    const int bottom = height() - 1;
    // Qt takes pen width 0 as a cosmetic pen, whose widthF would give outline no inset; hence at
    // least 1.
    QPen framePen(m_frameColour, std::max(1, m_frameWidth));
    framePen.setJoinStyle(Qt::MiterJoin);
    // Outlines with the pen inside the given edges, as the box was always drawn.
    auto outline = [&](int l, int t, int r, int b) {
        // Qt centres the stroke on its path, so the path moves in by half the pen. With edges 1
        // and 199 and a pen of 1 it runs from 1.5 to 198.5, and the ink fills exactly 1 to 199.
        const qreal inset = framePen.widthF() / 2.0;
        return QRectF(l + inset, t + inset, r - l - framePen.widthF(), b - t - framePen.widthF());
    };

    QRect textRect;
    if (m_boxStyle == kFrameStyle) {
        int textLeft = left + 10;
        // For a widget 200 wide and a caption of 60, centring gives 1 + (198 - 60) / 2 = 70.
        if (m_titleAlign == kAlignCenter)
            textLeft = left + (right - left - cx) / 2;
        else if (m_titleAlign == kAlignRight)
            textLeft = right - 10 - cx;
        textRect = QRect(textLeft, top, cx, cy);

        painter.setPen(framePen);
        painter.setBrush(Qt::NoBrush);
        // The top line runs through the middle of the caption: with cy 16 it starts at 1 + 8 = 9.
        // Without a caption cy is 0 and the frame takes the full height.
        painter.drawRoundedRect(outline(left, top + cy / 2, right, bottom), 5, 5);
        // The outline is broken behind the caption.
        if (!textRect.isEmpty())
            painter.fillRect(textRect, m_titleBackground);
    } else {
        // Two pixels above and below the caption; with no caption a bar of 4 pixels remains.
        const QRect titleBar(left, top, right - left, cy + 4);
        painter.setPen(framePen);
        painter.setBrush(m_titleBackground);
        // The whole rounded box is filled in the title colour first, then the content rectangle
        // covers all below the bar. The other order would hide the content colour.
        painter.drawRoundedRect(outline(left, top, right, bottom), 5, 5);
        painter.setBrush(m_contentBackground);
        painter.drawRect(outline(left, top + cy + 4, right, bottom));

        int textLeft = titleBar.left() + 2;
        if (m_titleAlign == kAlignCenter)
            textLeft = titleBar.left() + (titleBar.width() - cx) / 2;
        else if (m_titleAlign == kAlignRight)
            textLeft = titleBar.left() + titleBar.width() - 2 - cx;
        textRect = QRect(textLeft, titleBar.top() + 2, cx, cy);
    }

    if (caption.isEmpty())
        return;
    painter.setPen(m_titleTextColour);
    // textRect already carries the alignment, hence AlignLeft in every case.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, caption);
}
