/*
 * A given message wins even for -100; GetErrorMessage is asked only when neither case above it
 * applies.
 */
#include "foundation/AnswerFailureText.h"

#include "foundation/CCommonTool.h"

namespace {
constexpr int kOfflineCode = -100;
}

QString AnswerFailureText(int code, const QString& message)
{
    if (!message.isEmpty()) return message;
    if (code == kOfflineCode) return QStringLiteral("网络异常,请检查当前网络！");
    return theCommonTool.GetErrorMessage(code);
}
