#pragma once
// The one channel through which the program shows a message box.
// The widget layer installs a presenter that shows a QMessageBox captioned "Talvorium"; tests
// install a responder that records the text and answers, so nothing blocks on a modal box.
// Works from any thread: the installed presenter is responsible for reaching the GUI thread.

#include <QString>
#include <functional>

namespace platform {

// Buttons and icons, combinable as with the classic message-box flags.
enum MessageFlags : unsigned {
    MsgOk = 0x0,
    MsgOkCancel = 0x1,
    MsgYesNoCancel = 0x3,
    MsgYesNo = 0x4,
    MsgButtonMask = 0xF,
    MsgIconError = 0x10,
    MsgIconQuestion = 0x20,
    MsgIconWarning = 0x30,
    MsgIconInformation = 0x40,
    MsgIconMask = 0xF0,
};

// What the user answered.
enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7,
};

struct MessageRequest {
    QString text;
    QString caption;
    unsigned flags = MsgOk;
};

using MessagePresenter = std::function<int(const MessageRequest&)>;

// Shows the message and returns the answer. Without a presenter (a program with no GUI yet)
// the text goes to the log stream and the default answer (OK, or Cancel/No) is returned.
int ShowMessage(const QString& text, unsigned flags = MsgOk, const QString& caption = QStringLiteral("Talvorium"));

// The answer of a box closed without a button: OK, or Cancel/No where the box offers it.
int DefaultAnswer(unsigned flags);

// Installs the presenter and returns the previous one.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

}  // namespace platform
