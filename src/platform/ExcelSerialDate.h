#pragma once
// Spreadsheet date serial numbers: days since the workbook's epoch with the time of day as
// the fraction. In the 1900 system serial 60 is the fictitious 1900-02-29 that spreadsheet
// programs keep for compatibility, so serials 1..59 are one day off a plain day count.

#include <QDateTime>
#include <optional>

namespace platform {

// The serial number of a date and time (whole seconds kept) in the 1900 or 1904 system.
double ExcelSerialFromDateTime(const QDateTime& dateTime, bool date1904 = false);

// The day a whole serial names in the 1900 or 1904 system.
QDate ExcelDateFromSerialDay(qint64 serialDay, bool date1904 = false);

// The serial of a date text as ISO writers give it (an .xlsx date cell): "yyyy-MM-dd",
// "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss" or a time of day "hh:mm:ss" (a serial below 1).
// Nothing when the text is none of these.
std::optional<double> ExcelSerialFromText(QStringView text, bool date1904 = false);

}  // namespace platform
