#pragma once
// The grey cue text of a text box, shown only while the box is empty and has no focus (Qt shows
// a placeholder in a focused box too).

#include <QString>

class QLineEdit;

namespace uikit {

// Gives the box its cue text, once; the box takes it away while it has the focus.
void SetCueText(QLineEdit& edit, const QString& text);

}  // namespace uikit
