// The review area's feedback over arbitrary errorInfo: for a rejected bill empty unless the text is a JSON object
// with "bill", and then the fixed caption, the reason and a line break.
#include "reimburse/ReviewFeedbackText.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

namespace {

void Fail()
{
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString errorInfo = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A rejected bill (state 3) shows its reason; a waiting or approved one never does.
    if (!ReviewFeedbackText(errorInfo, 2).isEmpty() || !ReviewFeedbackText(errorInfo, 4).isEmpty())
        Fail();
    const QString feedback = ReviewFeedbackText(errorInfo, 3);
    if (feedback.isEmpty())
        return 0;
    const QString caption = QStringLiteral("报销单驳回原因:");
    if (!feedback.startsWith(caption) || !feedback.endsWith(QStringLiteral("\r\n")))
        Fail();
    // A strict reader agrees that the text held a reason: an object with "bill".
    const QJsonDocument strict = QJsonDocument::fromJson(errorInfo.toUtf8());
    if (strict.isObject() && !strict.object().contains(QStringLiteral("bill")))
        Fail();
    return 0;
}
