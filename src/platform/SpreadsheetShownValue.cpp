/*
 * Turns a workbook cell into the text its user sees together with a problem code, and turns that
 * code into the Chinese message an import shows. ShownValueOf picks a path by the cell's kind and
 * sends numbers to NumberShown, which tries a date, then the size limit, then the format, then
 * plain digits. NumberValueOf runs the same path on a cell stripped of its format; CentsValueOf
 * starts from its result, and WrittenValueOf falls back on it when a format cannot be shown. No
 * state is kept between calls.
 */
#include "platform/SpreadsheetShownValue.h"

#include "platform/ExcelSerialDate.h"
#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetNumberFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <optional>
#include <string_view>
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
    // Rounded to whole seconds before the split into day and time, so that a rounded-up second
    // carries into the next day: 1.999999 is 172799.9 seconds, becomes 172800, and gives day 2 at
    // 00:00:00. The serial must not be negative, or the remainder below would be negative too;
    // NumberShown sees to that.
    const qint64 seconds = std::llround(serial * kSecondsPerDay);
    const qint64 days = seconds / kSecondsPerDay;
    const qint64 secondsOfDay = seconds % kSecondsPerDay;
    // The format names neither part, so the value decides: the date is shown, and the time joins
    // it unless it is midnight.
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

// A number past exact digits as spreadsheet programs show it in a format of zeros: the shortest
// digits that read back as the same double, then zeros up to the decimal point
// (6222021234567890123 → "6222021234567890000"), never an exponent.
QString PastExactDigitsText(double number)
{
    char text[40];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::scientific);
    if (written.ec != std::errc())
        return QString();
    const std::string_view all(text, std::size_t(written.ptr - text));
    const std::size_t exponentAt = all.find('e');
    QString shown;
    // The point is dropped but a minus sign stays in the text, which is why signs is counted apart
    // from the digits below.
    for (const char c : all.substr(0, exponentAt)) {
        if (c != '.')
            shown += QLatin1Char(c);
    }
    int exponent = 0;
    const std::string_view exponentText = all.substr(exponentAt + 1);
    // from_chars takes no leading "+", which to_chars writes before a positive exponent, so it is
    // stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+'), exponentText.data() + exponentText.size(), exponent);
    const qsizetype signs = number < 0 ? 1 : 0;
    // For 6.22202123456789e+18 the exponent 18 means 19 whole digits; 15 are there, so four zeros
    // are added.
    const qsizetype wholeDigits = qsizetype(exponent) + 1;
    if (shown.size() - signs > wholeDigits)
        return QString();  // not reached: doubles this large are integers
    return shown.leftJustified(signs + wholeDigits, QLatin1Char('0'));
}

// The order of the cases matters: a date's number is a serial and must not reach the number
// formats, and the size limit comes before them so that no format shows digits the double does not
// hold.
ShownCellValue NumberShown(const SpreadsheetCell& cell, bool date1904, DateTimeText dateTime)
{
    const double number = cell.number;
    // An infinity must stop here: PastExactDigitsText looks for an exponent, which the text of an
    // infinity lacks.
    if (!std::isfinite(number))
        return {};
    // The upper bound, about 1.04e11 days, keeps the count of seconds below 2^53, where it is
    // still exact. A date cell outside the range goes on as a plain number.
    if (cell.isDate && number >= 0 && number < kExactIntegerLimit / kSecondsPerDay) {
        DateFormatParts parts = DateFormatPartsOf(cell.numberFormatId, cell.formatCode);
        // 45000.5 shown as date and time loses its 12:00:00 here, while a format of time alone
        // keeps its time.
        if (dateTime == DateTimeText::DayOnly && (parts.date || (!parts.time && number >= 1)))
            parts = {true, false};
        return {DateSerialText(number, date1904, parts)};
    }
    // The limit itself is refused too, since 9007199254740993 is stored as 9007199254740992 and
    // the two cannot be told apart.
    if (std::fabs(number) >= kExactIntegerLimit)
        return {PastExactDigitsText(number), ShownValueProblem::NumberPastExactDigits};
    QString code = cell.formatCode;
    if (code.isEmpty())
        code = BuiltInFormatCode(cell.numberFormatId);
    if (!IsGeneralFormatCode(code)) {
        if (std::optional<QString> formatted = FormattedNumberText(number, code))
            return {formatted->trimmed()};
        return {QString(), ShownValueProblem::UnshowableFormat, code};
    }
    // Below 2^53 the cast is exact, and it also turns a negative zero into "0".
    if (number == std::trunc(number))
        return {QString::number(static_cast<qint64>(number))};
    return {ShortestFixedNotationText(AsShownToFifteenDigits(number))};
}

}  // namespace

bool IsErrorCode(const QString& text)
{
    // The whole text must match, in either letter case; blanks are not removed here, so callers
    // trim first.
    static const QStringList codes = {QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                      QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                      QStringLiteral("#N/A")};
    return codes.contains(text, Qt::CaseInsensitive);
}

ShownCellValue ShownValueOf(const SpreadsheetCell& cell, bool date1904, DateTimeText dateTime)
{
    switch (cell.kind) {
    case CellKind::Text: {
        QString text = cell.text.trimmed();
        // A formula's result may rightly begin with "=", so only a text that is no formula is
        // refused. The test follows the trimming, so leading blanks do not hide the sign.
        if (!cell.isFormula && text.startsWith(QLatin1Char('=')))
            return {std::move(text), ShownValueProblem::FormulaAsText};
        return {std::move(text)};
    }
    case CellKind::Error:
        return {cell.text.trimmed(), ShownValueProblem::ErrorValue};
    case CellKind::Boolean:
        return {cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), ShownValueProblem::Boolean};
    case CellKind::Uncomputed:
        if (IsErrorCode(cell.formula.trimmed()))
            return {cell.formula.trimmed().toUpper(), ShownValueProblem::ErrorValue};
        return {QString(), ShownValueProblem::Uncomputed};
    case CellKind::Number:
        return NumberShown(cell, date1904, dateTime);
    case CellKind::Empty:
        break;
    }
    return {};
}

// Only the number is copied, so the date flag and format of the cell have no say. The kind is not
// checked: the caller must pass a cell whose number counts.
ShownCellValue NumberValueOf(const SpreadsheetCell& cell)
{
    SpreadsheetCell general;
    general.kind = CellKind::Number;
    general.number = cell.number;
    return NumberShown(general, false, DateTimeText::AsShown);
}

bool HasMoreThanCents(const QString& decimal)
{
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    qsizetype end = decimal.size();
    // Zeros at the end do not count as decimals: "1234.500" keeps one decimal and passes, "-0.125"
    // keeps three and does not. Stopping after the point spares the zeros of the whole part.
    while (end > point + 1 && decimal.at(end - 1) == u'0')
        --end;
    return end - point - 1 > 2;
}

ShownCellValue CentsValueOf(const SpreadsheetCell& cell)
{
    ShownCellValue typed = NumberValueOf(cell);
    if (typed.problem != ShownValueProblem::None || typed.text.isEmpty())
        return typed;
    // Judged on the text of 15 digits, not on the double, so a typed 110.10000000000001 counts as
    // 110.1 and is accepted.
    if (!cell.isFormula && HasMoreThanCents(typed.text))
        return {typed.text, ShownValueProblem::MoreThanCents};
    // Rounded as a format of two decimals shows it, then written without the zeros it ends in.
    std::optional<QString> cents = FormattedNumberText(cell.number, u"0.00");
    if (!cents)
        return typed;
    QString text = *cents;
    // The point stops the loop, so "1200.00" becomes "1200." and then "1200", keeping its own
    // zeros.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A small negative result such as -0.001 can round to a zero with a sign, which is no amount
    // to show.
    if (text == u"-0")
        text = QStringLiteral("0");
    return {text};
}

QString WrittenValueOf(const SpreadsheetCell& cell, bool date1904)
{
    if (cell.isFormula && !cell.formula.isEmpty())
        return QLatin1Char('=') + cell.formula;
    ShownCellValue shown = ShownValueOf(cell, date1904);
    // The shown text is empty in this case, so the number would be lost without this step.
    if (shown.problem == ShownValueProblem::UnshowableFormat)
        return NumberValueOf(cell).text;
    return shown.text;
}

QString NumberPastExactDigitsReason(const QString& columnName)
{
    return columnName + QStringLiteral("数字过长，无法准确读取，请将单元格设为文本格式后重新填写");
}

QString SpreadsheetCellName(int row, int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1: column 27 starts as n = 28, gives
    // "B", then n = 1 gives "A", so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

QString ReasonForMovedRow(const QString& reason, int fromRow, int toRow)
{
    if (fromRow < 0 || fromRow == toRow)
        return reason;
    // The look-ahead makes the digits match as a whole number, so row 13 is not found inside
    // "D130".
    static const QRegularExpression name(QStringLiteral("单元格([A-Z]{1,3})([0-9]+)(?![0-9])"));
    const QString from = QString::number(fromRow + 1);
    const QString to = QString::number(toRow + 1);
    QString moved;
    qsizetype taken = 0;
    for (QRegularExpressionMatchIterator it = name.globalMatch(reason); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // A name of another row is skipped without moving taken, so it is copied unchanged with
        // the next piece or the tail.
        if (match.capturedView(2) != from)
            continue;
        moved += QStringView(reason).mid(taken, match.capturedStart(2) - taken);
        moved += to;
        taken = match.capturedEnd(2);
    }
    moved += QStringView(reason).mid(taken);
    return moved;
}

QString ShownValueProblemReason(const ShownCellValue& shown, const QString& columnName, int row, int column)
{
    // Both values go into one arg call, so a column name that itself holds "%2" is not filled in.
    const QString cell = QStringLiteral("%1（单元格%2）").arg(columnName, SpreadsheetCellName(row, column));
    switch (shown.problem) {
    case ShownValueProblem::None:
        break;
    case ShownValueProblem::NumberPastExactDigits:
        return NumberPastExactDigitsReason(columnName);
    case ShownValueProblem::Uncomputed:
        return cell + QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    case ShownValueProblem::ErrorValue:
        return cell + QStringLiteral("是错误值%1，请改正后重新导入").arg(shown.text);
    case ShownValueProblem::Boolean:
        return cell + QStringLiteral("是逻辑值%1，请填写文字、数字或日期").arg(shown.text);
    case ShownValueProblem::UnshowableFormat:
        return cell + QStringLiteral("的数字格式“%1”无法准确读取，请将单元格设为文本格式后重新填写").arg(shown.formatCode);
    case ShownValueProblem::MoreThanCents:
        return cell + QStringLiteral("填写的是%1，金额只能精确到分（两位小数），请改为两位小数后重新导入").arg(shown.text);
    case ShownValueProblem::FormulaAsText:
        return cell + QStringLiteral("“%1”是写成文字的公式，请填写它的值，或改正后写成公式重新导入").arg(shown.text);
    }
    return QString();
}

}  // namespace platform
