#include "invoicemanage/InvoicePictureTurn.h"

#include "foundation/AnswerFailureText.h"
#include "platform/MessageBox.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/DetailDialogOperations.h"
#include "webservice/CWebServiceClient.h"

#include <QWidget>

#include <algorithm>

std::optional<int> StoreQuarterTurn(QWidget& dialog, int invId, int angle, bool left, const QString& inputType)
{
    int turned = std::max(0, angle);
    DetailDialogOperations::AdjustAngle(&turned, 90, !left);
    const QString invIdText = QString::number(invId);
    const QString angleText = QString::number(turned);
    dialog.setEnabled(false);
    const int code = RunWithoutFreezing<int>(
        [invIdText, angleText, inputType] { return theWebClient.ChangeAngle(invIdText, angleText, inputType); });
    dialog.setEnabled(true);
    if (code != 0) {
        platform::ShowMessage(AnswerFailureText(code, QString()), platform::MsgIconError);
        return std::nullopt;
    }
    return turned;
}
