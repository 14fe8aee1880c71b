#pragma once
// Whether the texts a person sees are whole: walks a widget tree and names every visible label,
// button, group title, tab and cue text that does not fit the room its control gives it.

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// One line per cut text: the control's class and object name, the text, the room it has and
// the room the text needs (width × height in pixels). Empty when every text fits. Only controls
// visible on the screen are looked at; a label that wraps its words is judged by its height.
QStringList CutTexts(const QWidget* root);

}  // namespace testsupport
