#pragma once
// How the program's file dialogs show a folder: modification times as "2026/12/14 09:05" in the
// date column, the size column captioned "大小", and a dialog large enough that the name, size,
// kind and date columns show whole.

class QFileDialog;

namespace uikit {
// Applies the look to a dialog before it is shown; the dialog becomes Qt's own, so every file
// dialog of the program looks alike.
void ApplyFileDialogLook(QFileDialog& dialog);
}
