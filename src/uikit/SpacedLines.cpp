#include "uikit/SpacedLines.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace uikit {

void SetSpacedPlainText(QTextEdit& box, const QString& text)
{
    box.setPlainText(text);
    QTextCursor all(box.document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setLineHeight(kSpacedLinesPercent, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spaced);
    // The text is read from its top: a new text starts there, as setPlainText leaves it.
    box.moveCursor(QTextCursor::Start);
}

}  // namespace uikit
