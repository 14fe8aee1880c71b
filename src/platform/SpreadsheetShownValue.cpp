#include "platform/SpreadsheetShownValue.h"

#include "platform/ExcelSerialDate.h"
#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetNumberFormat.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace platform {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Spreadsheet programs show a number to 15 significant digits: a sum such as =0.1+0.2 shows 0.3,
// not the 0.30000000000000004 the double holds. The number is rounded so, then written short.
double AsShownToFifteenDigits(double number)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 15);
    double shown = number;
    if (written.ec == std::errc() && std::from_chars(text, written.ptr, shown).ec == std::errc())
        return shown;
    return number;
}

// A date serial as the moment it names, to the second.
QString DateSerialText(double serial, bool date1904, DateFormatParts parts)
{
    const qint64 seconds = std::llround(serial * kSecondsPerDay);
    const qint64 days = seconds / kSecondsPerDay;
    const qint64 secondsOfDay = seconds % kSecondsPerDay;
    if (!parts.date && !parts.time) {
        parts.date = true;
        parts.time = secondsOfDay != 0;
    }
    const QDate date = ExcelDateFromSerialDay(days, date1904);
    const QTime time = QTime(0, 0).addSecs(int(secondsOfDay));
    if (parts.date && parts.time)
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    if (parts.time)
        return time.toString(QStringLiteral("HH:mm:ss"));
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

ShownCellValue NumberShown(const SpreadsheetCell& cell, bool date1904, DateTimeText dateTime)
{
    const double number = cell.number;
    if (!std::isfinite(number))
        return {};
    if (cell.isDate && number >= 0 && number < kExactIntegerLimit / kSecondsPerDay) {
        DateFormatParts parts = DateFormatPartsOf(cell.numberFormatId, cell.formatCode);
        if (dateTime == DateTimeText::DayOnly && (parts.date || (!parts.time && number >= 1)))
            parts = {true, false};
        return {DateSerialText(number, date1904, parts)};
    }
    if (std::fabs(number) >= kExactIntegerLimit)
        return {ShortestGeneralNotationText(number), true};
    if (IsZeroPatternFormatCode(cell.formatCode)) {
        const double rounded = std::round(number);
        const QString digits = QString::number(static_cast<qint64>(std::fabs(rounded)))
                                   .rightJustified(cell.formatCode.size(), QLatin1Char('0'));
        return {rounded < 0 ? QLatin1Char('-') + digits : digits};
    }
    if (number == std::trunc(number))
        return {QString::number(static_cast<qint64>(number))};
    return {ShortestFixedNotationText(AsShownToFifteenDigits(number))};
}

}  // namespace

ShownCellValue ShownValueOf(const SpreadsheetCell& cell, bool date1904, DateTimeText dateTime)
{
    switch (cell.kind) {
    case CellKind::Text:
    case CellKind::Error:
        return {cell.text.trimmed()};
    case CellKind::Boolean:
        return {cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    case CellKind::Number:
        return NumberShown(cell, date1904, dateTime);
    case CellKind::Empty:
        break;
    }
    return {};
}

QString NumberPastExactDigitsReason(const QString& columnName)
{
    return columnName + QStringLiteral("数字过长，无法准确读取，请将单元格设为文本格式后重新填写");
}

}  // namespace platform
