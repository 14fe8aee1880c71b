/*
 * Keeps both colours as members, first read from the palette, and writes them into a copy of the
 * current palette at each change, so its other roles stay as they are.
 */
#include "uikit/CEditEx.h"

#include <QPalette>

CEditEx::CEditEx(QWidget* parent)
    : QLineEdit(parent)
    , m_textColour(palette().color(QPalette::Text))
    , m_backgroundColour(palette().color(QPalette::Base))
{
}

void CEditEx::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    ApplyColours();
}

void CEditEx::SetBkColor(const QColor& colour)
{
    m_backgroundColour = colour;
    ApplyColours();
}

void CEditEx::ApplyColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, m_textColour);
    colours.setColor(QPalette::Base, m_backgroundColour);
    setPalette(colours);
}
