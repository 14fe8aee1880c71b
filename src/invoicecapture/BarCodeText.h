#pragma once
// The text a bar-code gun reads from an invoice's QR code: fields separated by ",". Field 2 is
// the invoice code, 3 the number, 4 the amount, 5 the billing date as yyyymmdd and 6 the check
// code; the others are not used and no field is validated.

#include "foundation/ThreadData.h"

#include <QString>
#include <optional>

// The typed row the text gives, or none when it has fewer than seven fields. The date gets its
// hyphens after the fourth and sixth characters; the check code keeps its last six characters.
std::optional<InvoiceRowInfo> InvoiceRowFromQrText(const QString& text);
