// Cells read as the program that wrote the workbook shows them: each kind of value on its own,
// then whole workbooks another program wrote, which must read alike from .xls and from .xlsx.

#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "support/ForeignWorkbooks.h"
#include "support/LibreOfficeShown.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::CellKind;
using platform::SpreadsheetCell;

// Whether a workbook counts its date serials from 1904 (SpreadsheetSheet::date1904).
constexpr bool kDates1900 = false;
constexpr bool kDates1904 = true;

// Fields not passed in keep SpreadsheetCell's own defaults, so a formula cell has to set isFormula
// afterwards, as the amounts test does. The date mark is a separate argument because nothing here
// derives it from the format: a cell with a date code but no isDate is built as a plain number.
SpreadsheetCell Cell(CellKind kind, double number, const QString& text = {}, int formatId = 0,
                     const QString& formatCode = {}, bool isDate = false)
{
    SpreadsheetCell cell;
    cell.kind = kind;
    cell.number = number;
    cell.text = text;
    // The id is narrowed to 16 bits, so an argument above 65535 would wrap to another format. The
    // largest used here is 164.
    cell.numberFormatId = std::uint16_t(formatId);
    cell.formatCode = formatCode;
    cell.isDate = isDate;
    return cell;
}

// Spreadsheet programs keep the ids below 164 for built-in formats and number a workbook's own
// codes from 164 up. A code therefore goes with 164 and no code with 0, General. To test a
// built-in number format by its id alone, call Cell directly, as the percent case with id 9 does.
SpreadsheetCell Number(double number, const QString& formatCode = {})
{
    return Cell(CellKind::Number, number, {}, formatCode.isEmpty() ? 0 : 164, formatCode);
}

// The serial counts days, with the time of day as its fraction: 0.75 is 18:00, and
// 45366.395833333336 is 09:30 because 0.395833 times 24 hours is 9.5. Pass a built-in id alone, or
// 164 with a code. Id 0 without a code stands for a date that was read from its text.
SpreadsheetCell Date(double serial, int formatId, const QString& formatCode = {})
{
    return Cell(CellKind::Number, serial, {}, formatId, formatCode, true);
}

// The dates use the 1900 system, which counts a 29 February 1900 that never was. Serial 1 is
// 1900-01-01 and 60 is the phantom day, so 61 has to give 1900-03-01. Seconds are rounded before
// the text is built: 59.6 seconds past midnight becomes 60 and carries into the minute, giving
// 00:01:00 and not 00:00:60.
TEST(ShownCellValue, EachKindOfCellAsItShows)
{
    using Problem = platform::ShownValueProblem;
    // 2^53 is 9007199254740992. From there on a double can't hold every integer, and 2^53 + 1 is
    // stored as 2^53 itself. The limit therefore already counts as inexact, while the value one
    // below it is the last that must read without a problem.
    const double exactLimit = std::ldexp(1.0, 53);
    // A problem doesn't always mean an empty text: Booleans, errors and numbers past 2^53 keep
    // what they show, and only the uncomputed formula has none. Fifteen digits bound fractions but
    // not exact integers: 0.1 + 0.2, stored as 0.30000000000000004, shows 0.3, yet the sixteen
    // digits of 6225880012345678 all stay. Past the limit the typed digits are lost, as in
    // 6222021234567890123 ending in 0000. A zero pattern sets a least width and never cuts:
    // 1234567 under "000" stays whole.
    const struct {
        const char* what;
        SpreadsheetCell cell;
        QString text;
        Problem problem;
    } cases[] = {
        {"empty", SpreadsheetCell(), "", Problem::None},
        {"text with blanks around", Cell(CellKind::Text, 0, " 3100191130 \t"), "3100191130", Problem::None},
        {"full-width blanks too", Cell(CellKind::Text, 0, QStringLiteral("\u3000测试公司\u3000")), "测试公司", Problem::None},
        {"blanks inside stay", Cell(CellKind::Text, 0, "a  b"), "a  b", Problem::None},
        {"Boolean true", Cell(CellKind::Boolean, 1), "TRUE", Problem::Boolean},
        {"Boolean false", Cell(CellKind::Boolean, 0), "FALSE", Problem::Boolean},
        {"error", Cell(CellKind::Error, 0, "#DIV/0!"), "#DIV/0!", Problem::ErrorValue},
        {"formula without its result", Cell(CellKind::Uncomputed, 0), "", Problem::Uncomputed},
        {"integer", Number(110), "110", Problem::None},
        {"negative integer", Number(-42), "-42", Problem::None},
        {"fraction", Number(58.3), "58.3", Problem::None},
        {"a sum shows its 15 digits", Number(0.1 + 0.2), "0.3", Problem::None},
        {"fifteen digits stay", Number(0.123456789012345), "0.123456789012345", Problem::None},
        {"money above a million", Number(1234567.89), "1234567.89", Problem::None},
        {"sixteen digits", Number(6225880012345678), "6225880012345678", Problem::None},
        {"last exact integer", Number(exactLimit - 1), "9007199254740991", Problem::None},
        {"first inexact integer", Number(exactLimit), "9007199254740992", Problem::NumberPastExactDigits},
        {"every digit past exact", Number(6222021234567890123.0), "6222021234567890000", Problem::NumberPastExactDigits},
        {"negative past exact", Number(-1e17), "-100000000000000000", Problem::NumberPastExactDigits},
        {"zero pattern", Number(11001900111, "000000000000"), "011001900111", Problem::None},
        {"zero pattern shorter than the digits", Number(1234567, "000"), "1234567", Problem::None},
        {"zero pattern rounds a fraction", Number(12.6, "0000"), "0013", Problem::None},
        {"negative zero pattern", Number(-12, "0000"), "-0012", Problem::None},
        {"two decimals", Number(12, "0.00"), "12.00", Problem::None},
        {"longest zero pattern", Number(7, QString(32, u'0')), QString(31, u'0') + u'7', Problem::None},
        {"a longer run", Number(7, QString(33, u'0')), QString(32, u'0') + u'7', Problem::None},
        {"built-in date", Date(45366, 14), "2024-03-15", Problem::None},
        {"built-in date with a time of day", Date(45366.5, 14), "2024-03-15", Problem::None},
        {"built-in date-time", Date(45366.395833333336, 22), "2024-03-15 09:30:00", Problem::None},
        {"built-in time", Date(0.75, 20), "18:00:00", Problem::None},
        {"custom date", Date(45366, 164, "yyyy/m/d"), "2024-03-15", Problem::None},
        {"custom date-time", Date(45366.395833333336, 164, "yyyy-mm-dd hh:mm:ss"), "2024-03-15 09:30:00", Problem::None},
        {"custom time: m is minutes", Date(0.5, 164, "h:mm"), "12:00:00", Problem::None},
        {"quoted letters count for nothing", Date(45366, 164, "\"hours\" yyyy-mm-dd"), "2024-03-15", Problem::None},
        {"day after the phantom 29 February 1900", Date(61, 14), "1900-03-01", Problem::None},
        {"first day", Date(1, 14), "1900-01-01", Problem::None},
        {"a date read from its text (no format)", Date(45366.25, 0), "2024-03-15 06:00:00", Problem::None},
        {"seconds round to the nearest", Date(45366 + 59.6 / 86400, 22), "2024-03-15 00:01:00", Problem::None},
    };
    // The expectations don't stop the loop, so one run reports each failing case by its label.
    for (const auto& c : cases) {
        const platform::ShownCellValue shown = platform::ShownValueOf(c.cell, kDates1900);
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.problem, c.problem) << c.what;
    }
}

// For an input that takes a day, a date and time gives its day; a time alone stays a time, and
// what is no date is shown as ever.
TEST(ShownCellValue, ADayOnlyInputTakesTheDayOfADateAndTime)
{
    // Whether the time is dropped depends on the cell having a day to give. Serial 0.75 under
    // format 20 is a time alone and stays 18:00:00, while 45366.25 without a format counts as a
    // date and time and loses its 06:00. A text that looks like a date and time isn't parsed: it
    // is only trimmed.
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
    // One day has serials 1462 apart in the two systems: 45366 counted from 1900 and 43904 counted
    // from 1904 are both 2024-03-15. The 1904 count starts at 0, not 1. Serial 60 is 1904-03-01,
    // because January has 31 days and the real leap February 29.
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
    // The day-only choice has to work together with the 1904 count. Taking the day by the 1900
    // count would give a date four years and a day too early.
    EXPECT_EQ(platform::ShownValueOf(Date(43904.395833333336, 22), kDates1904, platform::DateTimeText::DayOnly).text,
              "2024-03-15");
}

// One parameter of the suite: a base name shared by the .xls and the .xlsx file, and the rows both
// must show.
struct ForeignWorkbook {
    const char* name;
    // A function and not the rows themselves, so the rows are built when a test runs and not while
    // the suite is being registered. Two workbooks may share one function, as the 1904 ones do
    // with their 1900 counterparts.
    std::vector<QStringList> (*rowsShown)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ForeignWorkbook. Without it a failing parameter would be printed as the raw bytes of the struct.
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
    // The .xlsx must load, as the test can't go on without it. The .xls is only expected to load:
    // if it fails, the test fails too but still checks the .xlsx on its own.
    ASSERT_TRUE(xlsx.load(foreignworkbooks::Path(name, QStringLiteral("xlsx")))) << xlsx.errorString().toStdString();
    const bool xlsRead = xls.load(foreignworkbooks::Path(name, QStringLiteral("xls")));
    EXPECT_TRUE(xlsRead) << xls.errorString().toStdString();

    for (const auto* reader : {&xlsx, &xls}) {
        if (reader == &xls && !xlsRead)
            continue;
        const char* format = reader == &xls ? "xls" : "xlsx";
        const platform::SpreadsheetSheet& sheet = reader->sheet();
        // Rows and columns count from 0, so the last index is one less than the number expected.
        // This also catches extra rows or columns in the file, which the loop below would never
        // visit. The width comes from the first expected row, so there must be at least one row
        // and none may be wider.
        EXPECT_EQ(sheet.lastRow(), int(expected.size()) - 1) << format;
        EXPECT_EQ(sheet.lastColumn(), expected.front().size() - 1) << format;
        for (int row = 0; row < int(expected.size()); ++row) {
            QStringList shown;
            // The row is gathered and compared as a whole, so a failure prints all its cells side
            // by side. Each file is read with its own date1904 flag, which is how a 1904 workbook
            // can be held to the same rows as its 1900 counterpart.
            for (int column = 0; column < expected[row].size(); ++column)
                shown << platform::ShownValueOf(sheet.cell(row, column), sheet.date1904).text;
            EXPECT_EQ(shown, expected[row]) << format << " row " << row;
        }
    }
    // The comparison below needs both sheets. Against an .xls that didn't load it would only bury
    // the real error under a mismatch for each cell.
    if (!xlsRead)
        return;
    // Equal texts alone wouldn't show a difference in the flag, since each file's serials are read
    // by its own flag. The serials themselves aren't compared below.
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
            // Only the problems are compared here, because the loop above has already held both
            // texts to the expected rows.
            EXPECT_EQ(platform::ShownValueOf(a, xls.sheet().date1904).problem,
                      platform::ShownValueOf(b, xlsx.sheet().date1904).problem)
                << where;
        }
    }
}

// The two 1904 workbooks are held to the very rows of the 1900 ones: switching the date system
// must change the stored serials and nothing that shows.
INSTANTIATE_TEST_SUITE_P(Gnumeric, ForeignWorkbooks,
                         ::testing::Values(ForeignWorkbook{"companies", foreignworkbooks::CompanyRowsShown},
                                           ForeignWorkbook{"staff", foreignworkbooks::StaffRowsShown},
                                           ForeignWorkbook{"invoices", foreignworkbooks::InvoiceRowsShown},
                                           ForeignWorkbook{"companies-1904", foreignworkbooks::CompanyRowsShown},
                                           ForeignWorkbook{"invoices-1904", foreignworkbooks::InvoiceRowsShown}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so "companies-1904" is registered as
                             // "companies_1904". The file is still opened by the name with the
                             // dash.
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
    // Indexes count from 0, so row 3, column 0 is cell A4.
    EXPECT_EQ(sheet.cell(3, 0).formatCode, QStringLiteral("000000000000"));
    EXPECT_EQ(sheet.cell(3, 4).formatCode, QStringLiteral("000000"));
    EXPECT_EQ(sheet.cell(2, 2).formatCode, QStringLiteral("yyyy-mm-dd"));
    EXPECT_TRUE(sheet.cell(2, 2).isDate);
    EXPECT_EQ(sheet.cell(5, 2).formatCode, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    // Comparing with QString() accepts a null and an empty string alike, as Qt treats the two as
    // equal.
    EXPECT_EQ(sheet.cell(2, 1).formatCode, QString());
    EXPECT_TRUE(sheet.cell(2, 3).isFormula);
}

}  // namespace

// A number in a format other than General reads as that format shows it, or refuses to be read
// where the format cannot be shown exactly; built-in formats by their id alike.
TEST(ShownCellValue, NumberFormatsShowAsSpreadsheetProgramsShowThem)
{
    using Problem = platform::ShownValueProblem;
    // Digits fill the places from the right, across any literals. Under "0000-00000000" the ten
    // digits of 1062345678 get two leading zeros, giving 0010-62345678; under "0-00" the digits
    // left over from 123456 go before the first place, giving 1234-56. Rounding works on the
    // decimal digits shown: 2.675 is stored slightly below that value, yet gives 2.68. Each
    // trailing comma divides by 1000, so 12345678 under "0.00,," is 12.345678, shown as 12.35. An
    // escaped point is a literal: 5000000 under "0\.0," leaves 5000, whose last digit goes after
    // the point, giving 500.0.
    const struct {
        const char* what;
        SpreadsheetCell cell;
        QString text;
        Problem problem;
    } cases[] = {
        {"telephone with a dash between zeros", Number(1062345678, "0000-00000000"), "0010-62345678", Problem::None},
        {"mobile with dashes", Number(13700137003, "000-0000-0000"), "137-0013-7003", Problem::None},
        {"more digits than places go left", Number(123456, "0-00"), "1234-56", Problem::None},
        {"escaped and quoted characters", Number(5, "\"No.\"\\#000"), "No.#005", Problem::None},
        {"percent", Number(0.5, "0%"), "50%", Problem::None},
        {"percent with decimals", Number(0.125, "0.00%"), "12.50%", Problem::None},
        {"built-in percent", Cell(CellKind::Number, 0.07, {}, 9), "7%", Problem::None},
        {"thousands and two decimals", Number(1234567.5, "#,##0.00"), "1,234,567.50", Problem::None},
        {"built-in thousands", Cell(CellKind::Number, 1234.5, {}, 4), "1,234.50", Problem::None},
        {"built-in fixed decimals", Cell(CellKind::Number, 58.3, {}, 2), "58.30", Problem::None},
        {"rounded as shown: 2.675", Number(2.675, "0.00"), "2.68", Problem::None},
        {"rounding carries", Number(9.999, "0.00"), "10.00", Problem::None},
        {"# drops trailing zeros", Number(1.5, "#.##"), "1.5", Problem::None},
        {"a small number with #", Number(0.5, "#,##0"), "1", Problem::None},
        {"currency bracket", Number(1234.5, "[$¥-804]#,##0.00"), "¥1,234.50", Problem::None},
        {"colour and a negative section", Number(-12.5, "0.00;[Red](0.00)"), "(12.50)", Problem::None},
        {"one section: the minus sign", Number(-12.5, "#,##0.00"), "-12.50", Problem::None},
        {"a zero section", Number(0, "0.00;-0.00;\"-\""), "-", Problem::None},
        {"Chinese text after", Number(100, "0\"元\""), "100元", Problem::None},
        {"General spelt out", Number(58.3, "General"), "58.3", Problem::None},
        {"the Chinese edition's General", Number(58.3, "G/通用格式"), "58.3", Problem::None},
        {"a text format", Number(1062345678, "@"), "1062345678", Problem::None},
        {"built-in text format", Cell(CellKind::Number, 42, {}, 49), "42", Problem::None},
        // Commas after the last placeholder divide by a thousand each, decimals or not.
        {"two scaling commas", Number(12345678, "0.00,,\"万元\""), "12.35万元", Problem::None},
        {"thousands, a decimal and a scaling comma", Number(12345678, "#,##0.0,\"千\""), "12,345.7千", Problem::None},
        {"a scaling comma after four decimals", Number(12345678, "0.0000,\"万\""), "12345.6780万", Problem::None},
        {"an escaped point between placeholders", Number(5000000, "0\\.0,\"万\""), "500.0万", Problem::None},
        {"two scaling commas after thousands", Number(1234567890, "#,##0,,"), "1,235", Problem::None},
        {"a negative number scaled", Number(-12345678, "0.00,,"), "-12.35", Problem::None},
        // Excel and WPS take "!" as an escape, LibreOffice shows it: programs differ.
        {"an exclamation mark", Number(5000000, "0!.0,\"万元\""), "", Problem::UnshowableFormat},
        // LibreOffice saves that "!" escaped, which every program then shows: not what was meant.
        {"an exclamation mark LibreOffice escaped", Number(5000000, "0\\!.0,\"万元\""), "", Problem::UnshowableFormat},
        {"a comma apart from the digits", Number(5000, "0\" \","), "", Problem::UnshowableFormat},
        {"exponent", Number(1062345678, "0.00E+00"), "", Problem::UnshowableFormat},
        {"built-in exponent", Cell(CellKind::Number, 1062345678, {}, 11), "", Problem::UnshowableFormat},
        {"fraction", Number(0.5, "# ?/?"), "", Problem::UnshowableFormat},
        {"condition", Number(5, "[<10]0;0.0"), "", Problem::UnshowableFormat},
        {"a code longer than programs take", Number(5, QString(256, u'0')), "", Problem::UnshowableFormat},
    };
    // Both halves matter for a refused format: it must report UnshowableFormat and also leave the
    // text empty, so that no half-right number can be taken for the cell's value.
    for (const auto& c : cases) {
        const platform::ShownCellValue shown = platform::ShownValueOf(c.cell, kDates1900);
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.problem, c.problem) << c.what;
    }
}

// The reason a row fails for a cell names the column and the cell.
TEST(ShownCellValue, ProblemReasonsNameTheCell)
{
    // Row and column count from 0 and the name from 1, so (4, 3) is D5. Column letters have no
    // zero digit: column 25 is Z and 26 starts over at AA.
    EXPECT_EQ(platform::SpreadsheetCellName(0, 0), "A1");
    EXPECT_EQ(platform::SpreadsheetCellName(4, 3), "D5");
    EXPECT_EQ(platform::SpreadsheetCellName(9, 26), "AA10");
    const QString reason = platform::ShownValueProblemReason({QStringLiteral("#DIV/0!"), platform::ShownValueProblem::ErrorValue},
                                                             QStringLiteral("金额"), 5, 3);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("金额（单元格D6）"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("#DIV/0!"))) << reason.toStdString();
    // A value without a problem gives an empty reason, so a caller can tell from the reason alone
    // whether the cell failed.
    EXPECT_TRUE(platform::ShownValueProblemReason({}, QStringLiteral("金额"), 5, 3).isEmpty());
    // A format that cannot be shown is named with the cell.
    const platform::ShownCellValue unshowable = platform::ShownValueOf(Number(1234, "0.00E+00"), kDates1900);
    // The message quotes the format code although the text of an unshowable value is empty.
    // ShownValueOf therefore has to hand the code on in its result, since the reason function is
    // given no cell to look it up in.
    EXPECT_EQ(platform::ShownValueProblemReason(unshowable, QStringLiteral("公司地址"), 8, 2),
              QStringLiteral("公司地址（单元格C9）的数字格式“0.00E+00”无法准确读取，请将单元格设为文本格式后重新填写"));
}

// An amount is the number its cell holds in cents as programs show it at two decimals: a
// formula's result rounded so, a number typed with more than two decimals refused with what was
// typed, whatever the cell's format shows.
TEST(ShownCellValue, AmountsAreCentsAndTypedFractionsOfCentsAreRefused)
{
    using Problem = platform::ShownValueProblem;
    // The same number is treated differently by how it got into the cell, and isFormula is what
    // decides: with it 2.675 is rounded to 2.68, without it 0.125 is refused.
    const auto formula = [](double number, const QString& code = {}) {
        SpreadsheetCell cell = Number(number, code);
        cell.isFormula = true;
        return cell;
    };
    // The text is the amount itself, without padding, grouping or scaling: 110.50 under "0.00"
    // gives 110.5, and 12345678 under a format that shows 12.35万元 stays 12345678. For a formula
    // 1395.06 / 1.13 is 1234.5663..., so 1234.57, and -0.004 rounds to a plain 0 without a minus
    // sign. A typed 1234.567 is refused even though its cell shows 1234.57, and the text keeps all
    // three decimals for the message to quote.
    const struct {
        const char* what;
        SpreadsheetCell cell;
        QString text;
        Problem problem;
    } cases[] = {
        {"a quotient by formula", formula(1395.06 / 1.13, "#,##0.00"), "1234.57", Problem::None},
        {"a third by formula", formula(100.0 / 3, "0.00"), "33.33", Problem::None},
        {"half a cent rounds away from zero", formula(2.675), "2.68", Problem::None},
        {"a negative result", formula(-1395.06 / 1.13), "-1234.57", Problem::None},
        {"less than half a cent below zero", formula(-0.004), "0", Problem::None},
        {"a sum of floating parts", formula(0.1 + 0.2), "0.3", Problem::None},
        {"typed cents", Number(1234.57, "0.00"), "1234.57", Problem::None},
        {"typed whole yuan", Number(1200), "1200", Problem::None},
        {"typed with a trailing zero", Number(110.50, "0.00"), "110.5", Problem::None},
        {"typed scaled", Number(12345678, "0.00,,\"万元\""), "12345678", Problem::None},
        {"typed fractions of a cent", Number(1234.567, "0.00"), "1234.567", Problem::MoreThanCents},
        {"typed fractions of a cent in General", Number(0.125), "0.125", Problem::MoreThanCents},
    };
    for (const auto& c : cases) {
        const platform::ShownCellValue cents = platform::CentsValueOf(c.cell);
        EXPECT_EQ(cents.text, c.text) << c.what;
        EXPECT_EQ(cents.problem, c.problem) << c.what;
    }
    EXPECT_EQ(platform::ShownValueProblemReason(platform::CentsValueOf(Number(1234.567, "0.00")), QStringLiteral("[金额]"), 4, 3),
              QStringLiteral("[金额]（单元格D5）填写的是1234.567，金额只能精确到分（两位小数），请改为两位小数后重新导入"));
}

// The import workbooks of make-format-cases.py, written by xlwt, XlsxWriter, LibreOffice and
// Gnumeric: every data cell reads as LibreOffice shows it (the .csv it saved of each), numbers in
// formats that scale them and round them to cents included, or is refused: a format whose "!"
// programs show differently (LibreOffice writes it escaped, "0\\!.0", which all show alike), an
// exponent, a formula whose result the workbook does not hold.
TEST(ShownCellValue, FormatCasesOfEveryWriterShowAsLibreOfficeShowsThem)
{
    const struct {
        const char* name;
        QStringList refused;       // where every writer's workbook holds what cannot be taken
        QStringList uncomputed;    // and where the writers without a calculation engine leave formulas
    } workbooks[] = {
        {"companies", {"C9"}, {}},
        {"invoices", {}, {"D4", "D7"}},
        {"staff", {}, {}},
    };
    for (const auto& workbook : workbooks) {
        // The start of each name tells the writer, which the check further down relies on. A new
        // writer without a calculation engine has to be added there as well.
        for (const char* writer : {"xlwt-formats-%1.xls", "xlsxwriter-formats-%1.xlsx", "libreoffice-formats-%1.xls",
                                   "libreoffice-formats-%1.xlsx", "gnumeric-formats-%1.xls"}) {
            const QString file = QString::fromLatin1(writer).arg(QLatin1String(workbook.name));
            const QList<QStringList> shown = testsupport::LibreOfficeShown(file);
            // The data start at row index 3. Without this check a missing or short list of shown
            // rows would leave the loop nothing to compare, and a workbook with no refusals
            // expected would pass unread.
            ASSERT_GT(shown.size(), 3) << file.toStdString();
            platform::SpreadsheetReader reader;
            ASSERT_TRUE(reader.load(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + file))
                << reader.errorString().toStdString();
            QStringList refused;
            // The first three rows are left out, so cell names in the results start at row 4.
            for (int row = 3; row < shown.size(); ++row) {
                for (int column = 0; column < shown[row].size(); ++column) {
                    const platform::ShownCellValue value = platform::ShownValueOf(reader.sheet().cell(row, column), reader.sheet().date1904);
                    // A refused cell is only noted by name, since its text isn't meant to match.
                    // Cells that are taken are compared with the saved text trimmed, because
                    // ShownValueOf drops the blanks around a text too.
                    if (value.problem != platform::ShownValueProblem::None)
                        refused << platform::SpreadsheetCellName(row, column);
                    else
                        EXPECT_EQ(value.text, shown[row][column].trimmed()) << file.toStdString() << " " << platform::SpreadsheetCellName(row, column).toStdString();
                }
            }
            QStringList expected = workbook.refused;
            // These two writers store formulas without results, so the invoices' D4 and D7 are
            // refused in their files, while those of LibreOffice and Gnumeric must give the
            // computed values there.
            if (file.startsWith(u"xlwt") || file.startsWith(u"xlsxwriter"))
                expected << workbook.uncomputed;
            // This depends on the workbook and not on the writer: all five companies files must
            // refuse C5 as well as C9.
            if (QByteArray(workbook.name) == "companies")
                expected << QStringLiteral("C5");
            // Refusals are gathered row by row and the expected names in another order, so both
            // are sorted. The order is that of text, not of cells, which is enough as long as both
            // sides use it.
            expected.sort();
            refused.sort();
            // The lists must match exactly, which catches a cell taken that should be refused as
            // well as one refused without need.
            EXPECT_EQ(refused, expected) << file.toStdString();
        }
    }
}
