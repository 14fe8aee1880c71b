#pragma once
// Two read-only text boxes one above the other in a column, as 发票详情 shows the bill's lines
// above the invoice's. The upper box once took a fixed share of the column and cut its last line
// at its foot: it takes the height its lines need where the column has it, else whole lines only,
// scrolling the rest; the lower box takes what is left.

#include <QRect>

class QTextEdit;

// Places upper and lower within the column their planned rectangles span (upper's top to lower's
// bottom, the gap between them kept). The upper box is given all its lines where that leaves the
// lower one the lines it needs (at least a third of the column) or half the column; otherwise as
// many whole lines as that room holds, the rest reached with its scroll bar. Both boxes keep
// their planned widths.
void StackTextBoxes(QTextEdit& upper, const QRect& upperPlanned, QTextEdit& lower, const QRect& lowerPlanned);
