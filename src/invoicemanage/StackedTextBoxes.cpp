#include "invoicemanage/StackedTextBoxes.h"

#include <QAbstractTextDocumentLayout>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The box's frame: its height less its viewport's.
int FrameHeight(const QTextEdit& box)
{
    return box.height() - box.viewport()->height();
}

// The document's margin above the first line (and below the last).
int Margin(const QTextEdit& box)
{
    return int(std::ceil(box.document()->documentMargin()));
}

// The box's lines as laid out at its present width: top and bottom from the top of its text.
// Spaced lines (SetSpacedPlainText) leave their gap above the next line, none under the last.
std::vector<std::pair<qreal, qreal>> LinesOf(const QTextEdit& box)
{
    std::vector<std::pair<qreal, qreal>> lines;
    const QTextDocument& document = *box.document();
    const qreal margin = document.documentMargin();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Asked first: the layout lays out a block it has not reached yet.
        document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = layout->position().y() + line.y() - margin;
            lines.emplace_back(top, top + line.height());
        }
    }
    return lines;
}

int HeightShowingAllLines(const QTextEdit& box)
{
    const auto lines = LinesOf(box);
    const qreal bottom = lines.empty() ? 0 : lines.back().second;
    return FrameHeight(box) + 2 * Margin(box) + int(std::ceil(bottom));
}

// The tallest height up to most at which the box, scrolled to its top, shows whole lines only
// (at least one): its foot falls between one line's bottom and the next one's top. The margin
// below the last line is left out, as it would show the top of the next.
int HeightOfWholeLines(const QTextEdit& box, int most)
{
    const qreal margin = box.document()->documentMargin();
    const auto lines = LinesOf(box);
    if (lines.empty()) return most;
    const int room = most - FrameHeight(box);
    int best = qRound(margin + lines.front().second);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int foot = qRound(margin + lines[i].second);
        if (foot > room) break;
        const bool nextBelow = i + 1 == lines.size() || qRound(margin + lines[i + 1].first) >= foot;
        if (nextBelow) best = foot;
    }
    return FrameHeight(box) + best;
}

}  // namespace

void StackTextBoxes(QTextEdit& upper, const QRect& upperPlanned, QTextEdit& lower, const QRect& lowerPlanned)
{
    // Laid out at their widths first: a line too long for its box wraps into more lines.
    upper.setGeometry(upperPlanned);
    lower.setGeometry(lowerPlanned);
    const int gap = lowerPlanned.top() - upperPlanned.bottom() - 1;
    const int column = lowerPlanned.bottom() - upperPlanned.top() + 1 - gap;
    if (upper.document()->isEmpty() || column <= 0)
        return;
    const int upperNeeds = HeightShowingAllLines(upper);
    const int lowerNeeds = HeightShowingAllLines(lower);
    // The lower box keeps at least a third of the column, and half where it needs it.
    const int upperRoom = std::max(column / 2, std::min(column - lowerNeeds, column * 2 / 3));
    const int upperHeight = upperNeeds <= upperRoom ? upperNeeds : HeightOfWholeLines(upper, upperRoom);
    QRect upperPlaced = upperPlanned;
    upperPlaced.setHeight(upperHeight);
    QRect lowerPlaced = lowerPlanned;
    lowerPlaced.setTop(upperPlaced.bottom() + 1 + gap);
    upper.setGeometry(upperPlaced);
    lower.setGeometry(lowerPlaced);
}
