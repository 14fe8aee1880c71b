#pragma once
// Whether the texts a person sees are whole: walks a widget tree and names every visible label,
// button (the program's picture and status buttons included), group title, tab, list header and
// cue text that does not fit the room its control gives it.

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// One line per cut text: the control's class and object name, the text, the room it has and
// the room the text needs (width × height in pixels). Empty when every text fits. Only controls
// visible on the screen are looked at; a label that wraps its words is judged by its height, a
// caption that a picture button shrinks to fit is cut when it shrinks below a legible size.
// A root that is not shown, or a tree in which no text was found, gives one line that says so:
// a check that looked at nothing proves nothing.
QStringList CutTexts(const QWidget* root);

}  // namespace testsupport
