#include "shell/DialogServiceCall.h"

#include "foundation/AnswerFailureText.h"
#include "platform/MessageBox.h"
#include "shell/PageRequestWait.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/SlowReadSign.h"

#include <QWidget>

int CallWhileDisabled(QWidget& window, const std::function<int(QString& message)>& request, QString& message)
{
    struct Answer {
        int code = 0;
        QString message;
    };
    Answer answer;
    // A dialog drops what was pressed on it meanwhile (a second 确定 would ask again); a page
    // hands the keys on to the control that had the keyboard.
    const HeldInput held = window.isWindow() ? HeldInput::Drop : HeldInput::Deliver;
    // A call slower than a moment shows the window's busy sign, as the pages' list reads do.
    SlowReadSign busySign(window);
    KeepKeyboardWhileDisabled(
        window,
        [&] {
            answer = RunWithoutFreezing<Answer>(busySign, [&request] {
                Answer read;
                read.code = request(read.message);
                return read;
            });
        },
        held);
    message = answer.message;
    return answer.code;
}

bool CallShowingFailure(QWidget& window, const std::function<int(QString& message)>& request)
{
    QString message;
    const int code = CallWhileDisabled(window, request, message);
    if (code == 0)
        return true;
    platform::ShowMessage(AnswerFailureText(code, message), platform::MsgIconError);
    return false;
}
