/*
 * Runs the blocking release call on a worker while the dialog is disabled, then hands the new
 * check results back or shows the failure.
 */
#include "invoicemanage/InvoiceWarningRelease.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "shell/RunWithoutFreezing.h"
#include "webservice/CWebServiceClient.h"

#include <QPointer>
#include <QWidget>

std::optional<std::vector<CheckInfo>> ReleaseInvoiceWarning(QWidget& dialog, WarningReleaseOf kind, int invId)
{
    struct Answer {
        int code = -1;
        std::vector<CheckInfo> checks;
        QString msg;
    };
    // Read before the worker starts and captured by value, so the call keeps this user throughout.
    const int uid = theCurrentUser.uid;
    QPointer<QWidget> alive(&dialog);
    dialog.setEnabled(false);
    Answer answer = RunWithoutFreezing<Answer>([uid, invId, kind] {
        Answer result;
        result.code = kind == WarningReleaseOf::BillInvoice
                          ? theWebClient.IgnoreWarningReimb(uid, invId, result.checks, result.msg)
                          : theWebClient.IgnoreWarningPur(uid, invId, result.checks, result.msg);
        return result;
    });
    // Tested before `dialog` is touched again: once the widget is destroyed the reference dangles.
    // A refusal then goes unshown too.
    if (!alive) return std::nullopt;
    dialog.setEnabled(true);
    if (answer.code != 0) {
        platform::ShowMessage(AnswerFailureText(answer.code, answer.msg), platform::MsgIconError);
        return std::nullopt;
    }
    // A member is not moved implicitly on return; without std::move the vector would be copied.
    return std::move(answer.checks);
}
