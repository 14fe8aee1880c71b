#pragma once
// Maps the Windows font family names the screens ask for onto the Chinese fonts Debian ships, and
// gives every widget the program's one dialog font. Call both once after the QApplication exists.

#include <QFont>

namespace uikit {

void InstallFontSubstitutions();

// The 宋体 of the program's message boxes, its strokes laid on whole pixels. The desktop's sans
// takes its Chinese from a face that has no hints: at a dialog's size the close upright strokes of
// a glyph such as 删 fall between pixel columns and it reads as a grey smear.
QFont DialogFont(int pointSize = 9);

// Makes 宋体 9 pt the font of every widget, menu and tip, so no Chinese text is drawn from a
// fallback face: every screen draws its Chinese from the face the message boxes draw theirs from.
void InstallProgramFont();
// The height in logical pixels of the program's text (the font InstallProgramFont gives every
// widget), which Qt scales with the desktop: the size below which words of a window whose parts
// are sized as fractions of the screen would read smaller than the rest of the program.
int ProgramTextPixelSize();

// 黑体 (the sans the button faces' words are in) for white words written on a coloured picture,
// pixelSize logical pixels high on a device of that pixel ratio. Where the size falls on the
// designed bitmaps of the face (12 to 16 device pixels) they are used, without antialiasing:
// every stroke a whole pixel of the words' colour. Outside that range the outline is drawn
// antialiased (below, an unhinted outline without antialiasing loses strokes; above, the
// strokes are wide enough to keep a solid core).
QFont CrispHeiFont(int pixelSize, qreal deviceRatio);
// The smallest logical size at which CrispHeiFont draws from the designed bitmaps.
int SmallestCrispHeiSize(qreal deviceRatio);

}  // namespace uikit
