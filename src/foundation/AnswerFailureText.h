#pragma once
// The one text a screen shows for a failed service request.

#include <QString>

// The code a request ends with when the service took the connection but did not answer within
// the request's bounds (a refused or failed connection ends with -1).
inline constexpr int kNoTimelyAnswerCode = -101;
// The code a request ends with when its connection broke off after the request began to go out
// (the service ended or the network fell), so that no whole answer came.
inline constexpr int kConnectionLostCode = -102;

// Whether a request's code says that no answer of the service came at all (off line, no
// connection or no whole answer, no answer in time), rather than that the service refused.
inline bool NoAnswerCame(int code)
{
    return code == -1 || code == -100 || code == kNoTimelyAnswerCode || code == kConnectionLostCode;
}

// The answer's own message when it carries one; otherwise the off-line text for -100 and the
// tool object's error text for any other code (which tells kNoTimelyAnswerCode from -1).
QString AnswerFailureText(int code, const QString& message);
