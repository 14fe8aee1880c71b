#pragma once
// The two ways a test breaks the service under a read or a call: stopped (its connection refused)
// and hung (no answer within a bound on posts short enough for a test), each with the words the
// program tells it by.

#include "foundation/AnswerFailureText.h"
#include "webservice/TransferLimits.h"

#include <QString>
#include <chrono>
#include <vector>

namespace testsupport {

struct ServiceOutage {
    const char* name;
    bool hung;
    QString words;
};

inline std::vector<ServiceOutage> StoppedAndHungService()
{
    return {{"stopped", false, QStringLiteral("连接失败:请检查您的网络连接！")},
            {"hung", true, AnswerFailureText(kNoTimelyAnswerCode, QString())}};
}

// The given bounds with a post's whole exchange held to a second and a half.
inline webservice::TransferLimits WithShortPosts(webservice::TransferLimits limits)
{
    limits.postTotal = std::chrono::milliseconds(1500);
    return limits;
}

}  // namespace testsupport
