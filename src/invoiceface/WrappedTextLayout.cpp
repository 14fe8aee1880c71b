/*
 * Breaks a text into lines with QTextLayout and stacks them in whole cells, so a box 30 high with
 * cells of 14 keeps two lines.
 */
#include "invoiceface/WrappedTextLayout.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>


std::vector<WrappedTextLine> LayOutWrappedText(const QFont& font, const QString& text, int width, int height)
{
    std::vector<WrappedTextLine> lines;
    if (text.isEmpty() || width <= 0 || height <= 0)
        return lines;

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Every line is one cell high, as the faces measure their fonts.
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.ascent() + metrics.descent();
    layout.beginLayout();
    int top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has no length until its width is set, so this comes before its text is read. The
        // first line that would overflow ends the loop unrecorded.
        line.setLineWidth(width);
        if (top + lineHeight > height)
            break;
        line.setPosition(QPointF(0, top));
        lines.push_back({text.mid(line.textStart(), line.textLength()), top, lineHeight});
        top += lineHeight;
    }
    layout.endLayout();
    return lines;
}
