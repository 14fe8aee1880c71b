// Workbooks written by SpreadsheetWriter read back through SpreadsheetReader (and, for .xls,
// through catdoc's xls2csv as a second reader).

#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"
#include "support/OpenpyxlCells.h"
#include "support/TestEnvironment.h"
#include "support/XlsxSheetLayout.h"
#include "support/WorkbookFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using platform::CellKind;
using platform::SpreadsheetFormat;
using platform::SpreadsheetReader;
using platform::SpreadsheetWriter;

namespace {

// Both formats hand FreshFolder the same base, so the two parameter runs of one test differ only
// in the extension: "roundtrip" gives book.xlsx or book.xls. SaveWorkbook, the readers and xls2csv
// must all get the one string returned here, so a test calls this once per workbook and keeps the
// result.
QString PathFor(SpreadsheetFormat format, const QString& base)
{
    return testsupport::FreshFolder(base) + (format == SpreadsheetFormat::Xlsx ? "/book.xlsx" : "/book.xls");
}

// xls2csv's rendering of the first sheet, UTF-8.
QString Xls2Csv(const QString& path)
{
    // The helper holds no gtest assertion. A failure comes back as ordinary text with the tool's
    // stderr in it, which can't equal the expected CSV, so the caller's own comparison fails and
    // prints the cause.
    QProcess process;
    process.start(QStringLiteral("xls2csv"), {QStringLiteral("-d"), QStringLiteral("utf-8"), path});
    // waitForFinished is false both when the program can't be started and when it runs longer than
    // 30 seconds, so a machine without xls2csv ends up here too. The exit code counts only after
    // that call has succeeded.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<xls2csv failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An empty fixture that only carries the format as its parameter. Each TEST_P on it runs once for
// .xlsx and once for .xls, and reads the format through GetParam().
class RoundTrip : public ::testing::TestWithParam<SpreadsheetFormat> {};

// Spans two records of the .xls string table.
const QString kLongText = QString(4000, QChar(0x7968));

// kLongText must stay defined above this list: both are built at start-up in order of definition,
// and the list copies it. "\x01" and "ctl\r" are separate literals because a hex escape swallows
// every hex digit after it, so "\x01ctl" would begin with the character 0x1C. The tests place
// entry i by its index and derive the expected last row and cell count from the list's size, so a
// new entry needs no other change.
const QStringList kTexts = {
    QStringLiteral("发票明细 <&> \"q\""),
    QStringLiteral("café"),
    QString::fromUtf8("\xF0\xA0\x80\x80\xF0\x9F\x98\x80"),  // 𠀀😀, surrogate pairs
    QStringLiteral("a\tb\nc"),
    QStringLiteral("\x01" "ctl\r"),
    QStringLiteral("_x0041_ stays literal"),
    QStringLiteral("  edge blanks  "),
    QStringLiteral("not in XML: \uFFFE \uFFFF"),
    kLongText,
};

}  // namespace

// Texts go to column 1 and numbers to column 3, both from row 2 on, so entry i sits in row i + 2.
// Rows 0 and 1 are kept for the special cases: a cell written twice, an empty text and an embedded
// U+0000. The bounds checked after loading follow from this layout.
TEST_P(RoundTrip, TextsAndNumbersReadBackExactly)
{
    const SpreadsheetFormat format = GetParam();
    SpreadsheetWriter writer(format);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("错误数据")));
    for (int i = 0; i < kTexts.size(); ++i)
        ASSERT_TRUE(writer.writeText(i + 2, 1, kTexts[i])) << writer.errorString().toStdString();
    // `format` is the number format id given to writeNumber, and `isDate` is what the reader must
    // conclude from it. Of the ids used here only 14 is expected to read back as a date.
    struct NumberCase { double value; quint16 format; bool isDate; };
    const std::vector<NumberCase> numbers = {
        {123.45, 0, false}, {0.13, 9, false}, {43831, 14, true}, {-7, 0, false}, {1e-300, 0, false}, {123456789012.0, 0, false},
    };
    for (size_t i = 0; i < numbers.size(); ++i)
        ASSERT_TRUE(writer.writeNumber(int(i) + 2, 3, numbers[i].value, numbers[i].format));
    ASSERT_TRUE(writer.writeText(0, 5, QStringLiteral("overwritten")));
    ASSERT_TRUE(writer.writeText(0, 5, QStringLiteral("last write wins")));
    ASSERT_TRUE(writer.writeText(1, 0, QString()));  // writes no cell
    // The write itself succeeds although the text holds U+0000. The character is dropped on the
    // way, so the three characters written come back as the two of "ab".
    ASSERT_TRUE(writer.writeText(0, 4, QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    const QString path = PathFor(format, QStringLiteral("roundtrip"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    const auto& sheet = reader.sheet();
    EXPECT_EQ(sheet.name, QStringLiteral("错误数据"));
    EXPECT_EQ(sheet.firstRow(), 0);
    // With nine texts starting in row 2 the last row is 2 + 9 - 1 = 10. The six numbers end
    // earlier, in row 7, so the texts alone decide this bound.
    EXPECT_EQ(sheet.lastRow(), 2 + int(kTexts.size()) - 1);
    // Column 0 was addressed only by the null text at (1, 0). Had that write left even a blank
    // cell, the first column would be 0 and not 1.
    EXPECT_EQ(sheet.firstColumn(), 1);
    EXPECT_EQ(sheet.lastColumn(), 5);
    EXPECT_EQ(sheet.cell(0, 5).text, QStringLiteral("last write wins"));
    EXPECT_EQ(sheet.cell(1, 0).kind, CellKind::Empty);
    EXPECT_EQ(sheet.cell(0, 4).text, QStringLiteral("ab"));  // no reader gets U+0000 back
    for (int i = 0; i < kTexts.size(); ++i) {
        const auto& cell = sheet.cell(i + 2, 1);
        EXPECT_EQ(cell.kind, CellKind::Text) << i;
        EXPECT_EQ(cell.text, kTexts[i]) << i;
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        const auto& cell = sheet.cell(int(i) + 2, 3);
        EXPECT_EQ(cell.kind, CellKind::Number) << i;
        // EXPECT_EQ on doubles allows no tolerance, so a value that lost its last bit on the way
        // through the file fails here. 1e-300 also shows that very small values aren't flushed to
        // zero.
        EXPECT_EQ(cell.number, numbers[i].value) << i;
        EXPECT_EQ(cell.isDate, numbers[i].isDate) << i;
    }
    // Row r holds numbers[r - 2], so row 3 is 0.13 with id 9 and row 4 is 43831 with id 14. Each
    // format has one of the two ids checked.
    if (format == SpreadsheetFormat::Xlsx)
        EXPECT_EQ(sheet.cell(3, 3).numberFormatId, 9);
    else
        EXPECT_EQ(sheet.cell(4, 3).numberFormatId, 14);
}

TEST_P(RoundTrip, ManyDistinctStringsAndSeveralSheets)
{
    const SpreadsheetFormat format = GetParam();
    SpreadsheetWriter writer(format);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("第一页")));
    // Enough distinct strings to spread the shared-string table over many records and buckets.
    for (int row = 0; row < 3000; ++row)
        ASSERT_TRUE(writer.writeText(row, 0, QStringLiteral("行%1 货物名称").arg(row)));
    // The second sheet is there to show which one the reader presents: its name and count below
    // must be those of the first sheet, 3000 cells and not 3001.
    ASSERT_TRUE(writer.addSheet(QStringLiteral("第二页")));
    ASSERT_TRUE(writer.writeText(0, 0, QStringLiteral("second sheet")));
    const QString path = PathFor(format, QStringLiteral("many"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path));

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().name, QStringLiteral("第一页"));
    EXPECT_EQ(reader.sheet().cellCount(), 3000);
    for (int row : {0, 1, 1234, 2999})
        EXPECT_EQ(reader.sheet().cell(row, 0).text, QStringLiteral("行%1 货物名称").arg(row));
    if (format == SpreadsheetFormat::Xls) {
        const QStringList lines = Xls2Csv(path).split(QLatin1Char('\n'));
        // This has to be an ASSERT, since the indexing below would run past the end of a short
        // list. If xls2csv fails, its message splits into only a few lines and the test stops
        // here.
        ASSERT_GT(lines.size(), 3000);
        // Rows count from 0 and the sheet has no gaps, so list index and row number agree. The
        // quotes are part of xls2csv's output.
        EXPECT_EQ(lines[2999], QStringLiteral("\"行2999 货物名称\""));
        EXPECT_EQ(lines[0], QStringLiteral("\"行0 货物名称\""));
    }
}

// A text lent for the call only (characters the caller reuses, as the export does with a
// record's text) is saved as it was when written.
TEST_P(RoundTrip, LentTextIsSavedAsItWasWhenWritten)
{
    const SpreadsheetFormat format = GetParam();
    SpreadsheetWriter writer(format);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("Sheet1")));
    std::vector<QChar> characters(8, QChar(u'甲'));
    // fromRawData makes a QString over the vector's own buffer without copying it. The vector is
    // refilled but never resized, so its address stays valid while the characters under the lent
    // text change.
    ASSERT_TRUE(writer.writeText(0, 0, QString::fromRawData(characters.data(), qsizetype(characters.size()))));
    std::fill(characters.begin(), characters.end(), QChar(u'乙'));
    ASSERT_TRUE(writer.writeText(1, 0, QString::fromRawData(characters.data(), qsizetype(characters.size()))));
    // This last fill comes after both writes and before the save. A writer that only kept the lent
    // QString until saving would put 丙 into both rows, so the text must have been copied or stored
    // during writeText.
    std::fill(characters.begin(), characters.end(), QChar(u'丙'));
    const QString path = PathFor(format, QStringLiteral("lent"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().cell(0, 0).text, QString(8, QChar(u'甲')));
    EXPECT_EQ(reader.sheet().cell(1, 0).text, QString(8, QChar(u'乙')));
}

// A formula goes back with the result its user's workbook stored, of that result's own type: a
// reader that does not compute (ours, openpyxl's stored values, xls2csv) reads the value the user
// saw, a 0 and an empty text among them, and the formula stays a formula.
TEST_P(RoundTrip, FormulasKeepTheResultsTheirWorkbookStored)
{
    using Kind = platform::FormulaResult::Kind;
    const SpreadsheetFormat format = GetParam();
    // The formula text is passed without its leading "=", which openpyxl shows again when it reads
    // the formula back. `row` is the same 2 that writeCell gets below, so the two have to change
    // together.
    const auto formula = [](const QString& text, platform::FormulaResult result, const QString& formatCode = {}) {
        platform::CellAsWritten cell;
        cell.kind = platform::CellAsWritten::Kind::Formula;
        cell.text = text;
        cell.row = 2;
        cell.result = std::move(result);
        cell.formatCode = formatCode;
        return cell;
    };
    // A result is given as kind, number, text, and its kind tells which member counts: a Boolean
    // travels as the number 1, an error as its text. Entry i is written to column i, so the order
    // of this list is also the order of the column checks and of the lists compared for openpyxl
    // and xls2csv.
    const std::vector<platform::CellAsWritten> cells = {
        formula(u"\"第\"&5&\"家\""_s, {Kind::Text, 0, u"第5家"_s}),
        formula(u"1395.06/1.13"_s, {Kind::Number, 1395.06 / 1.13, {}}, u"0.00"_s),
        formula(u"1-1"_s, {Kind::Number, 0, {}}),
        formula(u"1>0"_s, {Kind::Boolean, 1, {}}),
        formula(u"1/0"_s, {Kind::Error, 0, u"#DIV/0!"_s}),
        formula(u"\"\""_s, {Kind::Text, 0, {}}),
    };
    SpreadsheetWriter writer(format);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("错误数据")));
    for (std::size_t i = 0; i < cells.size(); ++i)
        ASSERT_TRUE(writer.writeCell(2, int(i), cells[i])) << i << writer.errorString().toStdString();
    const QString path = PathFor(format, QStringLiteral("stored-results"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    const auto& sheet = reader.sheet();
    for (int column = 0; column < int(cells.size()); ++column)
        EXPECT_TRUE(sheet.cell(2, column).isFormula) << column;
    EXPECT_EQ(sheet.cell(2, 0).kind, CellKind::Text);
    EXPECT_EQ(sheet.cell(2, 0).text, u"第5家");
    EXPECT_EQ(sheet.cell(2, 1).kind, CellKind::Number);
    // Dividing the same two literals again gives the identical double, so exact equality holds.
    // The format code 0.00 affects only display and must not round the stored result to 1234.57.
    EXPECT_EQ(sheet.cell(2, 1).number, 1395.06 / 1.13);
    EXPECT_EQ(sheet.cell(2, 1).formatCode, u"0.00");
    EXPECT_EQ(sheet.cell(2, 2).kind, CellKind::Number);
    // A stored 0 and the empty text in column 5 are the results most easily mistaken for "no
    // result". The kind checked with each of them tells a real value from an empty cell.
    EXPECT_EQ(sheet.cell(2, 2).number, 0);
    EXPECT_EQ(sheet.cell(2, 3).kind, CellKind::Boolean);
    EXPECT_EQ(sheet.cell(2, 3).number, 1);
    EXPECT_EQ(sheet.cell(2, 4).kind, CellKind::Error);
    EXPECT_EQ(sheet.cell(2, 4).text, u"#DIV/0!");
    EXPECT_EQ(sheet.cell(2, 5).kind, CellKind::Text);
    EXPECT_EQ(sheet.cell(2, 5).text, u"");

    if (format == SpreadsheetFormat::Xlsx) {
        QString error;
        const auto stored = testsupport::OpenpyxlCells(path, &error, testsupport::FormulaCells::AsStoredResults);
        // The outer list is indexed by row from the top of the sheet, so the formulas in row 2
        // make it three rows long, the first two without content. The ASSERT guards the access to
        // index 2.
        ASSERT_EQ(stored.size(), 3u) << error.toStdString();
        QStringList values;
        for (const testsupport::OpenpyxlCell& cell : stored[2])
            values << cell.value;
        // The number is compared as a double because the digits of its text form are openpyxl's
        // choice. It is then replaced by a fixed word, so the remaining five values can be checked
        // in one list comparison.
        EXPECT_EQ(values.value(1).toDouble(), 1395.06 / 1.13);
        values[1] = QStringLiteral("number");
        EXPECT_EQ(values, (QStringList{u"第5家"_s, u"number"_s, u"0"_s, u"True"_s, u"#DIV/0!"_s, QString()}));
        // Without the AsStoredResults argument the helper returns the formulas and not their
        // results, which shows that the stored text did not replace the formula.
        const auto written = testsupport::OpenpyxlCells(path, &error);
        ASSERT_EQ(written.size(), 3u) << error.toStdString();
        EXPECT_EQ(written[2][0].value, u"=\"第\"&5&\"家\"");
    } else {
        const QString shown = Xls2Csv(path);
        // xls2csv lists the rows from the first holding a cell, and shows neither Booleans nor
        // errors by their value: the text and the numbers are what it tells.
        EXPECT_TRUE(shown.startsWith(u"\"第5家\",\"1234.56637168142\",\"0\","_s)) << shown.toStdString();
    }
}

// googletest combines tests and parameters at start-up, so the TEST_P defined below this line also
// runs for both formats. The lambda's result becomes the end of each test's name and must be
// unique per value, with letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values(SpreadsheetFormat::Xlsx, SpreadsheetFormat::Xls),
                         [](const auto& info) { return info.param == SpreadsheetFormat::Xlsx ? "xlsx" : "xls"; });

// Unlike the default mode, this one refuses a row above the one already reached. The loop writes
// column 2 before column 0 and then column 0 again, so order within the current row is shown to be
// free and a cell there can still be rewritten.
TEST_P(RoundTrip, ConstantMemoryTakesRowsInAscendingOrderOnly)
{
    const SpreadsheetFormat format = GetParam();
    SpreadsheetWriter writer(format, SpreadsheetWriter::Memory::Constant);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("发票明细")));
    for (int i = 0; i < kTexts.size(); ++i) {
        // Within a row any column order is fine.
        ASSERT_TRUE(writer.writeNumber(i + 1, 2, 0.06 + i / 100.0, 9)) << writer.errorString().toStdString();
        ASSERT_TRUE(writer.writeText(i + 1, 0, kTexts[i])) << writer.errorString().toStdString();
        ASSERT_TRUE(writer.writeText(i + 1, 0, kTexts[i])) << "the same row again";
    }
    // The loop has reached row 9, so row 3 is closed. The message counts rows from 1 as a
    // spreadsheet shows them, hence "row 4" for index 3. The refused text must leave no trace: row
    // 3 is still expected to hold kTexts[2] below.
    EXPECT_FALSE(writer.writeText(3, 0, QStringLiteral("too late")));
    EXPECT_TRUE(writer.errorString().contains(QStringLiteral("row 4")));
    // Row order is tracked per sheet: after row 9 on the first sheet, row 0 is accepted again on
    // the new one.
    ASSERT_TRUE(writer.addSheet(QStringLiteral("货物明细")));
    EXPECT_TRUE(writer.writeText(0, 0, QStringLiteral("a new sheet starts at the top")));
    const QString path = PathFor(format, QStringLiteral("constant"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    const auto& sheet = reader.sheet();
    // Nine rows with one text and one number each make 18 cells. The repeated text replaces its
    // cell and doesn't add to the count.
    EXPECT_EQ(sheet.cellCount(), 2 * int(kTexts.size()));
    for (int i = 0; i < kTexts.size(); ++i) {
        EXPECT_EQ(sheet.cell(i + 1, 0).text, kTexts[i]) << i;
        EXPECT_EQ(sheet.cell(i + 1, 2).number, 0.06 + i / 100.0) << i;
        EXPECT_EQ(sheet.cell(i + 1, 2).numberFormatId, 9) << i;
    }
}

TEST(SpreadsheetWriter, LongestTextSurvivesInBothFormats)
{
    // The length is exactly kMaxTextLength. The differing last character makes a cut or shifted
    // end visible, which a run of one repeated character could hide.
    const QString longest = QString(SpreadsheetWriter::kMaxTextLength - 1, QChar(0x7968)) + QLatin1Char('z');
    for (SpreadsheetFormat format : {SpreadsheetFormat::Xlsx, SpreadsheetFormat::Xls}) {
        SpreadsheetWriter writer(format);
        ASSERT_TRUE(writer.addSheet(QStringLiteral("s")));
        ASSERT_TRUE(writer.writeText(0, 0, longest));
        // A short text after the long one shows that reading resumes at the right place once the
        // long string ends.
        ASSERT_TRUE(writer.writeText(1, 0, QStringLiteral("after")));
        const QString path = PathFor(format, QStringLiteral("longest"));
        ASSERT_TRUE(testsupport::SaveWorkbook(writer, path));
        if (format == SpreadsheetFormat::Xls) {
            // Spread over eight string-table records: read by catdoc, which follows every CONTINUE.
            EXPECT_EQ(Xls2Csv(path), u'"' + longest + "\"\n\"after\"\n\f"_L1);
        } else {
            SpreadsheetReader reader;
            ASSERT_TRUE(reader.load(path));
            EXPECT_EQ(reader.sheet().cell(0, 0).text, longest);
            EXPECT_EQ(reader.sheet().cell(1, 0).text, QStringLiteral("after"));
        }
    }
}

// Only "_x" + four hex digits + "_" is an escape in .xlsx; everything that merely looks like one
// (a blank, a sign, three or five digits, a cut end) is written and read back as the text it is,
// also where the character after it is written as an escape of its own, whose "_" would close it.
TEST(SpreadsheetWriter, XlsxTextsLikeEscapesReadBackAsWritten)
{
    // Take "_x0041" followed by a carriage return. Written as _x000D_, the return yields
    // "_x0041_x000D_", and a reader would take the first seven characters for an escape meaning
    // "A". The writer must therefore protect the underscore before such a sequence too. In
    // "_x0041_x0042_" the two lookalikes share the middle underscore, so handling one must not
    // hide the other.
    const QStringList texts = {
        QStringLiteral("_x0041_"),  QStringLiteral("_x 041_"),  QStringLiteral("_x+041_"),
        QStringLiteral("_x041_"),   QStringLiteral("_x00410_"), QStringLiteral("_x"),
        QStringLiteral("ends _x004"), QStringLiteral("_x0x41_"), QStringLiteral("_x-041_ _x004A_ _x  41_"),
        QStringLiteral("_x0041\ra _"), QStringLiteral("_x004A\x01"), QStringLiteral("_x0041") + QChar(0xFFFE),
        QStringLiteral("_x0041\t_x0042\n"), QStringLiteral("_x0041_x0042_\r"),
    };
    SpreadsheetWriter writer(SpreadsheetFormat::Xlsx);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("s")));
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(writer.writeText(i, 0, texts[i]));
    const QString path = PathFor(SpreadsheetFormat::Xlsx, QStringLiteral("escape-lookalikes"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(reader.sheet().cell(i, 0).text, texts[i]) << i;
}

TEST(SpreadsheetWriter, LargeXlsNeedsMoreThanTheHeadersFatSlots)
{
    // 40,000 × 10 numbers make a Workbook stream of over 7 MB: more FAT sectors than the
    // compound file's header lists, so DIFAT sectors carry the rest.
    SpreadsheetWriter writer(SpreadsheetFormat::Xls);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("big")));
    // Each value encodes its own place, so a cell read from a wrong sector would show a wrong
    // number: row 20000, column 3 holds 200000 + 3 + 0.5 = 200003.5.
    for (int row = 0; row < 40000; ++row)
        for (int column = 0; column < 10; ++column)
            writer.writeNumber(row, column, row * 10 + column + 0.5);
    const QString path = PathFor(SpreadsheetFormat::Xls, QStringLiteral("big"));
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path));
    // The header has room for 109 FAT sectors. Each holds 128 sector numbers and each of those
    // covers 512 bytes, 7,143,424 bytes in all. A smaller file would never need a DIFAT sector and
    // the test would prove nothing, so this is asserted before reading.
    ASSERT_GT(QFileInfo(path).size(), 109LL * 128 * 512);
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().lastRow(), 39999);
    EXPECT_EQ(reader.sheet().cell(39999, 9).number, 399999.5);
    EXPECT_EQ(reader.sheet().cell(20000, 3).number, 200003.5);
}

TEST(SpreadsheetWriter, RefusesWhatTheFormatCannotHold)
{
    SpreadsheetWriter xls(SpreadsheetFormat::Xls);
    EXPECT_FALSE(xls.writeText(0, 0, QStringLiteral("no sheet yet")));
    // Each name breaks one rule: empty, one character over the limit of 31, a forbidden character,
    // or an apostrophe at either end. None of them may create a sheet.
    for (const QString& name : {QString(), QString(32, QLatin1Char('n')), QStringLiteral("a/b"), QStringLiteral("a[1]"),
                                QStringLiteral("q?"), QStringLiteral("'quoted'")})
        EXPECT_FALSE(xls.addSheet(name)) << name.toStdString();
    // The limit counts characters and not bytes, so 31 characters outside Latin-1 are still
    // accepted. The same name a second time is refused, and so is one that differs only in case,
    // as "SHEET" does from "Sheet".
    ASSERT_TRUE(xls.addSheet(QString(31, QChar(0x7968))));
    EXPECT_FALSE(xls.addSheet(QString(31, QChar(0x7968))));
    ASSERT_TRUE(xls.addSheet(QStringLiteral("Sheet")));
    EXPECT_FALSE(xls.addSheet(QStringLiteral("SHEET")));

    struct Place { int row; int column; bool xlsOk; bool xlsxOk; };
    // Indices start at 0. An .xls sheet has 65,536 rows and 256 columns, so (65535, 255) is its
    // last cell; .xlsx has 1,048,576 rows and 16,384 columns, ending at (1048575, 16383). The
    // other places step just past one of these limits, or below zero.
    const std::vector<Place> places = {
        {65535, 255, true, true}, {65536, 0, false, true}, {0, 256, false, true},
        {1048575, 16383, false, true}, {1048576, 0, false, false}, {0, 16384, false, false}, {-1, 0, false, false},
    };
    SpreadsheetWriter xlsx(SpreadsheetFormat::Xlsx);
    ASSERT_TRUE(xlsx.addSheet(QStringLiteral("Sheet")));
    for (const Place& place : places) {
        EXPECT_EQ(xls.writeText(place.row, place.column, QStringLiteral("x")), place.xlsOk) << place.row << "," << place.column;
        EXPECT_EQ(xlsx.writeText(place.row, place.column, QStringLiteral("x")), place.xlsxOk) << place.row << "," << place.column;
    }
    // Cell (0, 0) of an existing sheet is a valid target in both writers, so only the value or the
    // format id can be the reason for each refusal.
    for (SpreadsheetWriter* writer : {&xls, &xlsx}) {
        EXPECT_FALSE(writer->writeText(0, 0, QString(SpreadsheetWriter::kMaxTextLength + 1, QLatin1Char('x'))));
        EXPECT_FALSE(writer->writeNumber(0, 0, std::numeric_limits<double>::quiet_NaN()));
        EXPECT_FALSE(writer->writeNumber(0, 0, std::numeric_limits<double>::infinity()));
        EXPECT_FALSE(writer->writeNumber(0, 0, 1, 200));
        EXPECT_FALSE(writer->errorString().isEmpty());
    }
}

TEST(SpreadsheetWriter, FailedSaveReportsAndTheWriterSavesAgain)
{
    for (SpreadsheetFormat format : {SpreadsheetFormat::Xls, SpreadsheetFormat::Xlsx}) {
        SpreadsheetWriter writer(format);
        ASSERT_TRUE(writer.addSheet(QStringLiteral("s")));
        ASSERT_TRUE(writer.writeText(0, 0, QStringLiteral("x")));
        // A buffer opened for reading only makes every write to the device fail, which stands for
        // a full disk or a lost file without needing either.
        QBuffer readOnly;
        ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
        EXPECT_FALSE(writer.save(readOnly));
        EXPECT_FALSE(writer.errorString().isEmpty());
        QBuffer good;
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        // The failed attempt must not use up or close the writer's content: the same object, with
        // nothing written again, has to produce a workbook.
        EXPECT_TRUE(writer.save(good)) << writer.errorString().toStdString();
        EXPECT_GT(good.size(), 0);
    }
    SpreadsheetWriter empty(SpreadsheetFormat::Xls);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // A workbook needs at least one sheet. The refusal comes before any output, so the device is
    // left with no partial file.
    EXPECT_FALSE(empty.save(buffer));
    EXPECT_EQ(buffer.size(), 0);
}

TEST(SpreadsheetWriter, MergedWrappedRowOfCustomHeightInXlsx)
{
    const QString path = PathFor(SpreadsheetFormat::Xlsx, u"writer-layout"_s);
    const QString note = u"说明：\n        1.第一行\n        2.第二行"_s;
    SpreadsheetWriter writer(SpreadsheetFormat::Xlsx);
    ASSERT_TRUE(writer.addSheet(u"错误数据"_s));
    ASSERT_TRUE(writer.writeWrappedText(0, 0, note));
    ASSERT_TRUE(writer.setRowHeight(0, 110));
    ASSERT_TRUE(writer.mergeCells(0, 0, 0, 6)) << writer.errorString().toStdString();
    ASSERT_TRUE(writer.writeText(1, 6, u"错误原因"_s));
    // The arguments are first row, last row, first column, last column, not two corners. Rows 3 to
    // 4 and columns 1 to 2 therefore become B4:C5, just as (0, 0, 0, 6) becomes A1:G1.
    ASSERT_TRUE(writer.mergeCells(3, 4, 1, 2));  // a second range, over two rows
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    const auto layout = testsupport::XlsxSheetLayout::Read(path);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    EXPECT_EQ(layout.mergedRanges, (QStringList{u"A1:G1"_s, u"B4:C5"_s}));
    // Only row 0 may carry a height of its own and, in the next check, only A1 a wrapping style.
    // The plain text in G2 must not pick up either.
    EXPECT_EQ(layout.rowHeights, (QMap<int, double>{{0, 110.0}}));
    EXPECT_EQ(layout.wrappedCells, QSet<QString>{u"A1"_s});

    // Merging wrote no cell over the text.
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path));
    EXPECT_EQ(reader.sheet().cell(0, 0).text, note);
    EXPECT_EQ(reader.sheet().cell(1, 6).text, u"错误原因"_s);
    EXPECT_EQ(reader.sheet().lastColumn(), 6);
}

TEST(SpreadsheetWriter, XlsxNumbersReadBackAsTheSameValueAndTheirShortestText)
{
    const QString path = PathFor(SpreadsheetFormat::Xlsx, u"writer-number-texts"_s);
    // cases[i] is written to row i + 1, which is cell A(i + 2) in the sheet's own notation:
    // 8896.69 is A2 and 42 is A6. A null `shortest` leaves out the fixed-notation check for the
    // extreme values, where such text would run to hundreds of digits; their exact value is still
    // compared.
    const struct {
        double value;
        const char* shortest;  // what a reader that needs text makes of the value read
    } cases[] = {
        {8896.69, "8896.69"},  // 16 digits from the library: 8896.690000000001
        {0.07, "0.07"},
        {0.13, "0.13"},
        {-1234567.1, "-1234567.1"},
        {42, "42"},
        {7e-5, "0.00007"},
        {1e-300, nullptr},
        {std::numeric_limits<double>::denorm_min(), nullptr},
        {1.797693134862315e308, nullptr},  // its 16 digits stay below the largest double
    };
    SpreadsheetWriter writer(SpreadsheetFormat::Xlsx);
    ASSERT_TRUE(writer.addSheet(u"发票明细"_s));
    ASSERT_TRUE(writer.writeText(0, 0, u"金额"_s));
    ASSERT_TRUE(writer.writeText(0, 1, u"0012"_s));  // a text is the user's, kept as it is
    for (int i = 0; i < int(std::size(cases)); ++i)
        ASSERT_TRUE(writer.writeNumber(i + 1, 0, cases[i].value, i == 2 ? 9 : 0)) << i;
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    const auto layout = testsupport::XlsxSheetLayout::Read(path);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    // The library writes 16 digits (8896.690000000001); the sheet keeps the shortest text.
    EXPECT_EQ(layout.storedValues.value(u"A2"_s), u"8896.69"_s);
    EXPECT_EQ(layout.storedValues.value(u"A6"_s), u"42"_s);
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString stored = layout.storedValues.value(u"A%1"_s.arg(i + 2));
        // Short text is only acceptable if it parses back to the very same double. The check works
        // on the sheet's raw text, apart from what SpreadsheetReader makes of it.
        EXPECT_EQ(stored.toDouble(), cases[i].value) << i << " stored as " << stored.toStdString();
        EXPECT_EQ(reader.sheet().cell(i + 1, 0).number, cases[i].value) << i;
        if (cases[i].shortest) {
            EXPECT_EQ(platform::ShortestFixedNotationText(reader.sheet().cell(i + 1, 0).number), QString::fromLatin1(cases[i].shortest)) << i;
        }
    }
    // Text made of digits must stay text. Turned into a number, "0012" would come back as 12 and
    // lose its leading zeros.
    EXPECT_EQ(reader.sheet().cell(0, 1).text, u"0012"_s);
    EXPECT_EQ(reader.sheet().cell(3, 0).numberFormatId, 9);
}

TEST(SpreadsheetWriter, XlsxRefusesTheDoublesWhose16DigitsPassTheLargest)
{
    SpreadsheetWriter xlsx(SpreadsheetFormat::Xlsx);
    SpreadsheetWriter xls(SpreadsheetFormat::Xls);
    ASSERT_TRUE(xlsx.addSheet(u"s"_s));
    ASSERT_TRUE(xls.addSheet(u"s"_s));
    // The largest double is about 1.7976931348623157e308. Rounded to 16 digits it becomes
    // 1.797693134862316e308, which is beyond the range and can't be read back as a finite number.
    // The value 1.797693134862315e308 already has just 16 digits and stays below the limit, so it
    // is held.
    for (const double value : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        EXPECT_FALSE(xlsx.holdsNumber(value));
        // holdsNumber lets a caller ask beforehand, and its answer has to agree with what
        // writeNumber then does. The word looked for in the message tells this refusal from the
        // others.
        EXPECT_FALSE(xlsx.writeNumber(0, 0, value));
        EXPECT_TRUE(xlsx.errorString().contains(u"beyond"_s)) << xlsx.errorString().toStdString();
        EXPECT_TRUE(xls.holdsNumber(value));  // .xls keeps the double's own bytes
    }
    EXPECT_TRUE(xlsx.holdsNumber(1.797693134862315e308));
    EXPECT_FALSE(xlsx.holdsNumber(std::numeric_limits<double>::quiet_NaN()));
}

TEST(SpreadsheetWriter, RefusesLayoutItCannotWrite)
{
    SpreadsheetWriter xls(SpreadsheetFormat::Xls);
    ASSERT_TRUE(xls.addSheet(u"s"_s));
    // The arguments of both calls are ordinary ones and a sheet exists, so it is the .xls format
    // itself that is refused: merging and row heights are available for .xlsx only.
    EXPECT_FALSE(xls.mergeCells(0, 0, 0, 3));
    EXPECT_FALSE(xls.setRowHeight(0, 20));

    SpreadsheetWriter xlsx(SpreadsheetFormat::Xlsx);
    EXPECT_FALSE(xlsx.mergeCells(0, 0, 0, 3));  // no sheet yet
    ASSERT_TRUE(xlsx.addSheet(u"s"_s));
    EXPECT_FALSE(xlsx.mergeCells(0, 0, 2, 2));  // a single cell
    EXPECT_FALSE(xlsx.mergeCells(2, 1, 0, 3));  // rows reversed
    // Column 16384 is one past the last .xlsx column, 16383, so a range is checked against the
    // sheet's limits like a single cell.
    EXPECT_FALSE(xlsx.mergeCells(0, 0, 0, 16384));
    EXPECT_FALSE(xlsx.setRowHeight(0, 410));
    EXPECT_FALSE(xlsx.setRowHeight(0, -1));
    // Zero is a valid height and must not be treated like the negative value or the too large 410
    // above.
    EXPECT_TRUE(xlsx.setRowHeight(0, 0));
}
