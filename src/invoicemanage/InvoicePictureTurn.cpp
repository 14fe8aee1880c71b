#include "invoicemanage/InvoicePictureTurn.h"

#include "shell/DialogServiceCall.h"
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
    // The answer's message is not shown: the failure box takes the text of the code alone.
    const bool stored = CallShowingFailure(dialog, [invIdText, angleText, inputType](QString&) {
        return theWebClient.ChangeAngle(invIdText, angleText, inputType);
    });
    if (!stored)
        return std::nullopt;
    return turned;
}
