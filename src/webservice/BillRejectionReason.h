#pragma once
// The reason a reviewer gave for rejecting a bill as a whole, read from the bill's errorInfo.

#include <QString>

#include <optional>

// errorInfo is the JSON text a rejection leaves on the bill; its member "bill" is the reason for
// the whole bill. Gives that reason as it was typed; none when errorInfo is empty, no JSON or
// without "bill".
std::optional<QString> BillRejectionReason(const QString& errorInfo);
