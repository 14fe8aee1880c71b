#include "platform/ExcelSerialDate.h"

namespace platform {
namespace {
constexpr int kSecondsPerDay = 86400;

QDate Epoch(bool date1904)
{
    return date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
}

double SerialFromDayCount(qint64 days, int secondsOfDay, bool date1904)
{
    // Before 1900-03-01 the 1900 system counts from 1899-12-31 (serial 61 is 1900-03-01).
    if (!date1904 && days > 0 && days < 61)
        --days;
    return double(days) + double(secondsOfDay) / kSecondsPerDay;
}
}  // namespace

QDate ExcelDateFromSerialDay(qint64 serialDay, bool date1904)
{
    // Serials below 61 count from 1899-12-31: spreadsheet programs keep a 29 February 1900 that
    // never was, and serial 60 names it.
    if (!date1904 && serialDay < 61)
        return QDate(1899, 12, 31).addDays(serialDay);
    return Epoch(date1904).addDays(serialDay);
}

double ExcelSerialFromDateTime(const QDateTime& dateTime, bool date1904)
{
    const qint64 days = Epoch(date1904).daysTo(dateTime.date());
    return SerialFromDayCount(days, dateTime.time().msecsSinceStartOfDay() / 1000, date1904);
}

std::optional<double> ExcelSerialFromText(QStringView text, bool date1904)
{
    // Date and time are parsed apart so no time zone (and no daylight-saving gap) is involved.
    const QString trimmed = text.trimmed().toString();
    const QTime timeOnly = QTime::fromString(trimmed, QStringLiteral("HH:mm:ss"));
    if (timeOnly.isValid())
        return double(timeOnly.msecsSinceStartOfDay() / 1000) / kSecondsPerDay;
    if (trimmed.size() < 10)
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (trimmed.size() > 10) {
        const QChar separator = trimmed.at(10);
        if (separator != QLatin1Char(' ') && separator != QLatin1Char('T'))
            return std::nullopt;
        time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            return std::nullopt;
    }
    return SerialFromDayCount(Epoch(date1904).daysTo(date), time.msecsSinceStartOfDay() / 1000, date1904);
}

}  // namespace platform
