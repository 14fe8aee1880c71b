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

}  // namespace uikit
