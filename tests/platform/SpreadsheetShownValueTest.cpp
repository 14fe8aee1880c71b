// Cells read as the program that wrote the workbook shows them: each kind of value on its own,
// then whole workbooks another program wrote, which must read alike from .xls and from .xlsx.

#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "support/ForeignWorkbooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::CellKind;
using platform::SpreadsheetCell;

// Whether a workbook counts its date serials from 1904 (SpreadsheetSheet::date1904).
constexpr bool kDates1900 = false;
constexpr bool kDates1904 = true;

SpreadsheetCell Cell(CellKind kind, double number, const QString& text = {}, int formatId = 0,
                     const QString& formatCode = {}, bool isDate = false)
{
    SpreadsheetCell cell;
    cell.kind = kind;
    cell.number = number;
    cell.text = text;
    cell.numberFormatId = std::uint16_t(formatId);
    cell.formatCode = formatCode;
    cell.isDate = isDate;
    return cell;
}

SpreadsheetCell Number(double number, const QString& formatCode = {})
{
    return Cell(CellKind::Number, number, {}, formatCode.isEmpty() ? 0 : 164, formatCode);
}

SpreadsheetCell Date(double serial, int formatId, const QString& formatCode = {})
{
    return Cell(CellKind::Number, serial, {}, formatId, formatCode, true);
}

TEST(ShownCellValue, EachKindOfCellAsItShows)
{
    const double exactLimit = std::ldexp(1.0, 53);
    const struct {
        const char* what;
        SpreadsheetCell cell;
        QString text;
        bool pastExactDigits;
    } cases[] = {
        {"empty", SpreadsheetCell(), "", false},
        {"text with blanks around", Cell(CellKind::Text, 0, " 3100191130 \t"), "3100191130", false},
        {"full-width blanks too", Cell(CellKind::Text, 0, QStringLiteral("\u3000测试公司\u3000")), "测试公司", false},
        {"blanks inside stay", Cell(CellKind::Text, 0, "a  b"), "a  b", false},
        {"Boolean true", Cell(CellKind::Boolean, 1), "TRUE", false},
        {"Boolean false", Cell(CellKind::Boolean, 0), "FALSE", false},
        {"error", Cell(CellKind::Error, 0, "#DIV/0!"), "#DIV/0!", false},
        {"integer", Number(110), "110", false},
        {"negative integer", Number(-42), "-42", false},
        {"fraction", Number(58.3), "58.3", false},
        {"a sum shows its 15 digits", Number(0.1 + 0.2), "0.3", false},
        {"fifteen digits stay", Number(0.123456789012345), "0.123456789012345", false},
        {"money above a million", Number(1234567.89), "1234567.89", false},
        {"sixteen digits", Number(6225880012345678), "6225880012345678", false},
        {"last exact integer", Number(exactLimit - 1), "9007199254740991", false},
        {"first inexact integer", Number(exactLimit), platform::ShortestGeneralNotationText(exactLimit), true},
        {"negative past exact", Number(-1e17), platform::ShortestGeneralNotationText(-1e17), true},
        {"zero pattern", Number(11001900111, "000000000000"), "011001900111", false},
        {"zero pattern shorter than the digits", Number(1234567, "000"), "1234567", false},
        {"zero pattern rounds a fraction", Number(12.6, "0000"), "0013", false},
        {"negative zero pattern", Number(-12, "0000"), "-0012", false},
        {"two decimals is no zero pattern", Number(12, "0.00"), "12", false},
        {"longest zero pattern", Number(7, QString(32, u'0')), QString(31, u'0') + u'7', false},
        {"a run past it is none", Number(7, QString(33, u'0')), "7", false},
        {"built-in date", Date(45366, 14), "2024-03-15", false},
        {"built-in date with a time of day", Date(45366.5, 14), "2024-03-15", false},
        {"built-in date-time", Date(45366.395833333336, 22), "2024-03-15 09:30:00", false},
        {"built-in time", Date(0.75, 20), "18:00:00", false},
        {"custom date", Date(45366, 164, "yyyy/m/d"), "2024-03-15", false},
        {"custom date-time", Date(45366.395833333336, 164, "yyyy-mm-dd hh:mm:ss"), "2024-03-15 09:30:00", false},
        {"custom time: m is minutes", Date(0.5, 164, "h:mm"), "12:00:00", false},
        {"quoted letters count for nothing", Date(45366, 164, "\"hours\" yyyy-mm-dd"), "2024-03-15", false},
        {"day after the phantom 29 February 1900", Date(61, 14), "1900-03-01", false},
        {"first day", Date(1, 14), "1900-01-01", false},
        {"a date read from its text (no format)", Date(45366.25, 0), "2024-03-15 06:00:00", false},
        {"seconds round to the nearest", Date(45366 + 59.6 / 86400, 22), "2024-03-15 00:01:00", false},
    };
    for (const auto& c : cases) {
        const platform::ShownCellValue shown = platform::ShownValueOf(c.cell, kDates1900);
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.numberPastExactDigits, c.pastExactDigits) << c.what;
    }
}

// For an input that takes a day, a date and time gives its day; a time alone stays a time, and
// what is no date is shown as ever.
TEST(ShownCellValue, ADayOnlyInputTakesTheDayOfADateAndTime)
{
    const struct {
        const char* what;
        SpreadsheetCell cell;
        QString text;
    } cases[] = {
        {"built-in date-time", Date(45366.395833333336, 22), "2024-03-15"},
        {"custom date-time", Date(45366.395833333336, 164, "yyyy-mm-dd hh:mm:ss"), "2024-03-15"},
        {"date", Date(45366, 14), "2024-03-15"},
        {"time", Date(0.75, 20), "18:00:00"},
        {"a date read from its text", Date(45366.25, 0), "2024-03-15"},
        {"number", Number(45366.5), "45366.5"},
        {"text", Cell(CellKind::Text, 0, " 2024-03-15 09:30:00 "), "2024-03-15 09:30:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ShownValueOf(c.cell, kDates1900, platform::DateTimeText::DayOnly).text, c.text) << c.what;
}

// A workbook in the 1904 system (Excel for Mac's option) counts its serials from 1904-01-01,
// with no phantom 29 February; what is no date shows alike in both systems.
TEST(ShownCellValue, ADateOfA1904WorkbookCountsFrom1904)
{
    const struct {
        const char* what;
        SpreadsheetCell cell;
        QString text;
    } cases[] = {
        {"its first day", Date(0, 14), "1904-01-01"},
        {"serial 60 is a real day", Date(60, 14), "1904-03-01"},
        {"date", Date(43904, 14), "2024-03-15"},
        {"date-time", Date(43904.395833333336, 22), "2024-03-15 09:30:00"},
        {"time", Date(0.75, 20), "18:00:00"},
        {"number", Number(43904), "43904"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ShownValueOf(c.cell, kDates1904).text, c.text) << c.what;
    EXPECT_EQ(platform::ShownValueOf(Date(43904.395833333336, 22), kDates1904, platform::DateTimeText::DayOnly).text,
              "2024-03-15");
}

struct ForeignWorkbook {
    const char* name;
    std::vector<QStringList> (*rowsShown)();
};

void PrintTo(const ForeignWorkbook& workbook, std::ostream* out)
{
    *out << workbook.name;
}

class ForeignWorkbooks : public ::testing::TestWithParam<ForeignWorkbook> {};

// Both files of one workbook hold the same cells: each reads whole, shows what the program
// that wrote it shows, and keeps every cell's kind, formula mark, date mark and format code alike.
TEST_P(ForeignWorkbooks, ReadAlikeFromXlsAndXlsxAndAsTheirCellsShow)
{
    const QString name = QString::fromLatin1(GetParam().name);
    const std::vector<QStringList> expected = GetParam().rowsShown();
    platform::SpreadsheetReader xls;
    platform::SpreadsheetReader xlsx;
    ASSERT_TRUE(xlsx.load(foreignworkbooks::Path(name, QStringLiteral("xlsx")))) << xlsx.errorString().toStdString();
    const bool xlsRead = xls.load(foreignworkbooks::Path(name, QStringLiteral("xls")));
    EXPECT_TRUE(xlsRead) << xls.errorString().toStdString();

    for (const auto* reader : {&xlsx, &xls}) {
        if (reader == &xls && !xlsRead)
            continue;
        const char* format = reader == &xls ? "xls" : "xlsx";
        const platform::SpreadsheetSheet& sheet = reader->sheet();
        EXPECT_EQ(sheet.lastRow(), int(expected.size()) - 1) << format;
        EXPECT_EQ(sheet.lastColumn(), expected.front().size() - 1) << format;
        for (int row = 0; row < int(expected.size()); ++row) {
            QStringList shown;
            for (int column = 0; column < expected[row].size(); ++column)
                shown << platform::ShownValueOf(sheet.cell(row, column), sheet.date1904).text;
            EXPECT_EQ(shown, expected[row]) << format << " row " << row;
        }
    }
    if (!xlsRead)
        return;
    EXPECT_EQ(xls.sheet().date1904, xlsx.sheet().date1904);
    for (int row = 0; row < int(expected.size()); ++row) {
        for (int column = 0; column < expected[row].size(); ++column) {
            const SpreadsheetCell& a = xls.sheet().cell(row, column);
            const SpreadsheetCell& b = xlsx.sheet().cell(row, column);
            const std::string where = "row " + std::to_string(row) + " column " + std::to_string(column);
            EXPECT_EQ(a.kind, b.kind) << where;
            EXPECT_EQ(a.isFormula, b.isFormula) << where;
            EXPECT_EQ(a.isDate, b.isDate) << where;
            EXPECT_EQ(a.formatCode, b.formatCode) << where;
            EXPECT_EQ(platform::ShownValueOf(a, xls.sheet().date1904).numberPastExactDigits,
                      platform::ShownValueOf(b, xlsx.sheet().date1904).numberPastExactDigits)
                << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gnumeric, ForeignWorkbooks,
                         ::testing::Values(ForeignWorkbook{"companies", foreignworkbooks::CompanyRowsShown},
                                           ForeignWorkbook{"staff", foreignworkbooks::StaffRowsShown},
                                           ForeignWorkbook{"invoices", foreignworkbooks::InvoiceRowsShown},
                                           ForeignWorkbook{"companies-1904", foreignworkbooks::CompanyRowsShown},
                                           ForeignWorkbook{"invoices-1904", foreignworkbooks::InvoiceRowsShown}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The .xlsx reader hands over the code of a format the workbook spells out, and none for a
// built-in one it only names.
TEST(XlsxFormatCodes, CustomCodesAsWrittenBuiltInsEmpty)
{
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(foreignworkbooks::Path(QStringLiteral("invoices"), QStringLiteral("xlsx"))));
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    EXPECT_EQ(sheet.cell(3, 0).formatCode, QStringLiteral("000000000000"));
    EXPECT_EQ(sheet.cell(3, 4).formatCode, QStringLiteral("000000"));
    EXPECT_EQ(sheet.cell(2, 2).formatCode, QStringLiteral("yyyy-mm-dd"));
    EXPECT_TRUE(sheet.cell(2, 2).isDate);
    EXPECT_EQ(sheet.cell(5, 2).formatCode, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(sheet.cell(2, 1).formatCode, QString());
    EXPECT_TRUE(sheet.cell(2, 3).isFormula);
}

}  // namespace
