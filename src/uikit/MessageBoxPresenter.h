#pragma once
// The program's message box: a QMessageBox on the GUI thread, also when a worker asks (the
// worker waits for the answer). Installed once at start-up behind platform::ShowMessage.

#include "platform/MessageBox.h"

class QMessageBox;

namespace uikit {

void InstallMessageBoxPresenter();

// Shows the request in a modal box and returns the answer; must run on the GUI thread.
int PresentMessageBox(const platform::MessageRequest& request);

// Prepares a box for the request: caption, text, icon and buttons with the default button, and
// a width that keeps the caption whole in the title bar.
void SetUpMessageBox(QMessageBox& box, const platform::MessageRequest& request);
// The answer for the button the user pressed in a box set up for the request.
int AnswerOf(const QMessageBox& box, const platform::MessageRequest& request);

}  // namespace uikit
