#pragma once
// Building blocks the account dialogs share: the red status line, the picture buttons, labelled
// rows, and service calls that keep the window painting while they wait.

#include "shell/PageRequestWait.h"
#include "shell/RunWithoutFreezing.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class CGdipButton;
class QBoxLayout;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;

namespace AccountDialogKit {

// Draws the widget's text in red (status lines, required-field marks).
void ShowInRed(QWidget* widget);
// A status line with red text on the dialog's background (see ReserveStatusRows).
QLabel* MakeStatusLine(QWidget* parent, Qt::Alignment alignment = Qt::AlignCenter);
// Lets a status line wrap its long messages and keeps the two rows they need, so the dialog
// neither widens nor jumps when a message appears.
void ReserveStatusRows(QLabel* status);
// A picture button showing the PNG resource, with the text as its words (named for accessibility
// and tests, and written on a face that carries no words of its own).
CGdipButton* MakePictureButton(QWidget* parent, const QString& text, unsigned resourceId);
// An edit named objectName, placed with its label in the next row of the grid, wide enough to
// show a long company name or e-mail address whole.
QLineEdit* AddLabelledEdit(QGridLayout* grid, const QString& label, const QString& objectName,
                           QLineEdit::EchoMode echo = QLineEdit::Normal);
// "点击获取" in the form's last row, beside the code edit (in the given column of the grid).
QPushButton* AddGetCodeButton(QGridLayout* form, QWidget* parent, int column = 2);
// The centred row of the confirming picture button and "取消", which rejects the dialog.
// Returns the confirming button.
CGdipButton* AddConfirmCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& confirmText,
                                 unsigned confirmId, unsigned cancelId);
// Lets only digits (and blanks, which the dialogs remove) be typed.
void AcceptDigitsOnly(QLineEdit* edit);

// Runs a blocking service request with the dialog disabled, so nothing is started twice,
// while the window keeps painting.
template <class Result>
Result CallService(QWidget* dialog, std::function<Result()> request)
{
    std::optional<Result> result;
    KeepKeyboardWhileDisabled(
        *dialog, [&] { result.emplace(RunWithoutFreezing<Result>(std::move(request))); }, HeldInput::Drop);
    return std::move(*result);
}

}  // namespace AccountDialogKit
