#pragma once
// The one text a screen shows for a failed service request.

#include <QString>

// The answer's own message when it carries one; otherwise the off-line text for -100 and the
// tool object's error text for any other code.
QString AnswerFailureText(int code, const QString& message);
