#pragma once
// What the review area of a bill shows from the reviewer's errorInfo.

#include <QString>

// errorInfo is the JSON text a rejection leaves on the bill; its member "bill" is the reason for
// the whole bill. Gives "报销单驳回原因:", the reason (with "+" shown as "*" and "/" as "-", as
// the service's texts are read) and a line break; empty when errorInfo is empty, no JSON or
// without "bill".
QString ReviewFeedbackText(const QString& errorInfo);
