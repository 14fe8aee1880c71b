#pragma once
// Text wrapped into a box the way the faces' word-wrapped name boxes show it: lines break at word
// boundaries, inside a word only where the word alone does not fit (Chinese breaks between
// characters), the text starts at the box's top, and only lines that fit wholly inside the box's
// height are kept.

#include <QFont>
#include <QString>
#include <vector>

struct WrappedTextLine
{
    QString text;
    int top = 0;     // offset from the box's top
    int height = 0;  // ascent + descent
};

std::vector<WrappedTextLine> LayOutWrappedText(const QFont& font, const QString& text, int width, int height);
