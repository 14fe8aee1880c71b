#pragma once
// Plain text in a read-only text box with room between its lines. The 宋体 substitute's lines stand
// at its glyphs' own height (a 14-pixel font every 13 pixels): one line's strokes touched the next
// one's. A box whose lines are read one under the other shows them with a readable gap.

class QString;
class QTextEdit;

namespace uikit {

// The lines' pitch, in percent of the font's line height.
inline constexpr int kSpacedLinesPercent = 130;

// Sets the box's plain text and spaces every line of it kSpacedLinesPercent apart, the lines of a
// wrapped paragraph too.
void SetSpacedPlainText(QTextEdit& box, const QString& text);

}  // namespace uikit
