#pragma once
// Building blocks the account dialogs share: the red status line, the picture buttons, labelled
// rows, and service calls that keep the window painting while they wait.

#include "shell/RunWithoutFreezing.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>

class CGdipButton;
class QGridLayout;
class QLabel;

namespace AccountDialogKit {

// A status line with red text on the dialog's background.
QLabel* MakeStatusLine(QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter);
// A picture button showing the PNG resource, named for accessibility and tests.
CGdipButton* MakePictureButton(QWidget* parent, const QString& text, unsigned resourceId);
// An edit named objectName, placed with its label in the next row of the grid.
QLineEdit* AddLabelledEdit(QGridLayout* grid, const QString& label, const QString& objectName,
                           QLineEdit::EchoMode echo = QLineEdit::Normal);
// Lets only digits (and blanks, which the dialogs remove) be typed.
void AcceptDigitsOnly(QLineEdit* edit);

// Runs a blocking service request with the dialog disabled, so nothing is started twice,
// while the window keeps painting.
template <class Result>
Result CallService(QWidget* dialog, std::function<Result()> request)
{
    dialog->setEnabled(false);
    Result result = RunWithoutFreezing<Result>(std::move(request));
    dialog->setEnabled(true);
    return result;
}

}  // namespace AccountDialogKit
