// Refused cells written back as their users wrote them (formulas, Booleans, errors, long
// numbers) read again as the same cells, in .xls and .xlsx; formulas moved with their rows; and
// merged areas read as one value per field.

#include "platform/CellAsWritten.h"
#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetFormula.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetWriter.h"
#include "support/TestEnvironment.h"
#include "support/WorkbookFile.h"

#include <gtest/gtest.h>

using platform::CellAsWritten;
using platform::CellKind;
using platform::ShownValueProblem;
using platform::SpreadsheetFormat;
using platform::SpreadsheetFormula;

namespace {

TEST(SpreadsheetFormula, OwnRowFormulasMoveWithTheirRowAndOthersStayText)
{
    struct Case {
        const char* formula;
        bool portable;     // written as a formula anywhere
        bool ownRowOnly;   // reads only row 5 (from 1) in columns A to G
        const char* movedToRow3;  // every row moved, "$" or not
    };
    const Case cases[] = {
        {"\"丁\"&\"公司\"", true, true, "\"丁\"&\"公司\""},
        {"13800138000+1", true, true, "13800138000+1"},
        {"IF(1,\"\",\"x\")", true, true, "IF(1,\"\",\"x\")"},
        {"IF(1=1,\"行政部\",\"\")", true, true, "IF(1=1,\"行政部\",\"\")"},
        {"IF(LEN(F5)>30,\"账号过长\",\"\")", true, true, "IF(LEN(F3)>30,\"账号过长\",\"\")"},
        {"SUM($A$5:B5)*-2^2%", true, true, "SUM($A$3:B3)*-2^2%"},
        {"ROUND(1395.06/1.13, 2)", true, true, "ROUND(1395.06/1.13, 2)"},
        {"#DIV/0!", true, true, "#DIV/0!"},
        {"IF(TRUE,,1)", true, true, "IF(TRUE,,1)"},
        {"B4", true, false, "B2"},           // another row
        {"H5", true, false, "H3"},           // beyond the row's fields
        {"其他!A5", false, false, "其他!A3"},  // another sheet
        {"'第 2 页'!A5&\"\"", false, false, "'第 2 页'!A3&\"\""},
        {"SUM(金额)", false, false, "SUM(金额)"},  // a name
        {"NOSUCHFUNCTION(1)", false, true, "NOSUCHFUNCTION(1)"},
        {"LEN(1,2)", false, true, "LEN(1,2)"},  // LEN takes one argument
    };
    for (const Case& c : cases) {
        const auto formula = SpreadsheetFormula::Parse(QString::fromUtf8(c.formula));
        ASSERT_TRUE(formula) << c.formula;
        EXPECT_EQ(formula->text(), QString::fromUtf8(c.formula)) << c.formula;
        EXPECT_EQ(formula->isPortable(), c.portable) << c.formula;
        EXPECT_EQ(formula->readsOnlyRow(4, 7), c.ownRowOnly) << c.formula;
        const auto moved = formula->moved(-2, 0, true);
        ASSERT_TRUE(moved) << c.formula;
        EXPECT_EQ(moved->text(), QString::fromUtf8(c.movedToRow3)) << c.formula;
    }
    for (const char* broken : {"(1", "1)", "\"open", "#WHAT", "'sheet"})
        EXPECT_FALSE(SpreadsheetFormula::Parse(QString::fromUtf8(broken))) << broken;
    // A shared formula's relative parts move, its fixed ones stay; a reference leaving the sheet
    // cannot move.
    EXPECT_EQ(SpreadsheetFormula::Parse(u"A1*$B$1+B$1")->moved(2, 1)->text(), u"B3*$B$1+C$1");
    EXPECT_FALSE(SpreadsheetFormula::Parse(u"A1")->moved(-1, 0));
}

class CellsWrittenBack : public ::testing::TestWithParam<SpreadsheetFormat> {};

// Each cell as a refused row holds it, written back in another row and read again: the formula
// moved to its new row and without a result, the rest as they were, so an import refuses every
// one again for the same reason.
TEST_P(CellsWrittenBack, ReadAgainAsTheirUsersWroteThem)
{
    const SpreadsheetFormat format = GetParam();
    const auto cell = [](CellAsWritten::Kind kind, const QString& text, double number = 0) {
        CellAsWritten written;
        written.kind = kind;
        written.text = text;
        written.number = number;
        written.row = 9;
        return written;
    };
    const platform::CellsAsWritten cells = {
        {0, cell(CellAsWritten::Kind::Formula, u"\"丁\"&\"公司\""_qs)},
        {1, cell(CellAsWritten::Kind::Formula, u"IF(LEN(F10)>30,\"账号过长\",-1.5E-3)"_qs)},
        {2, cell(CellAsWritten::Kind::Formula, u"#DIV/0!"_qs)},
        {3, cell(CellAsWritten::Kind::Boolean, {}, 1)},
        {4, cell(CellAsWritten::Kind::Number, {}, 6222021234567890123.0)},
        {5, cell(CellAsWritten::Kind::Formula, u"其他!A1"_qs)},  // cannot be a formula here: its text
    };
    // A number in a format this program cannot show goes back in that format, an amount typed
    // with more than cents in the format it was typed in.
    const auto inFormat = [&](double number, const QString& code) {
        CellAsWritten written = cell(CellAsWritten::Kind::Number, {}, number);
        written.formatCode = code;
        return written;
    };
    const platform::CellsAsWritten numbers = {{0, inFormat(1062345678, u"0.00E+00"_qs)},
                                              {1, inFormat(5000000, u"0!.0,\"万元\""_qs)},
                                              {2, inFormat(1234.567, u"#,##0.00"_qs)}};
    platform::SpreadsheetWriter writer(format);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("错误数据")));
    ASSERT_TRUE(writer.writeTextRow(2, {"", "", "", "", "", "", "原因"}, cells)) << writer.errorString().toStdString();
    ASSERT_TRUE(writer.writeTextRow(3, {"", "", ""}, numbers)) << writer.errorString().toStdString();
    const QString path = testsupport::FreshFolder(QStringLiteral("written-back"))
                         + (format == SpreadsheetFormat::Xlsx ? "/book.xlsx" : "/book.xls");
    ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();

    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path)) << reader.failureText().toStdString();
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    const auto problem = [&](int column) { return platform::ShownValueOf(sheet.cell(2, column), false); };
    EXPECT_EQ(sheet.cell(2, 0).kind, CellKind::Uncomputed);
    EXPECT_EQ(sheet.cell(2, 0).formula, u"\"丁\"&\"公司\"");
    EXPECT_EQ(sheet.cell(2, 1).kind, CellKind::Uncomputed);
    EXPECT_EQ(sheet.cell(2, 1).formula, format == SpreadsheetFormat::Xlsx ? u"IF(LEN(F3)>30,\"账号过长\",-1.5E-3)"_qs
                                                                          : u"IF(LEN(F3)>30,\"账号过长\",-0.0015)"_qs);
    EXPECT_EQ(problem(2).problem, ShownValueProblem::ErrorValue);
    EXPECT_EQ(problem(2).text, u"#DIV/0!");
    EXPECT_EQ(problem(3).problem, ShownValueProblem::Boolean);
    EXPECT_EQ(problem(3).text, u"TRUE");
    EXPECT_EQ(problem(4).problem, ShownValueProblem::NumberPastExactDigits);
    EXPECT_EQ(problem(5).problem, ShownValueProblem::FormulaAsText);
    EXPECT_EQ(problem(5).text, u"=其他!A1");
    EXPECT_EQ(sheet.cell(2, 6).text, u"原因");
    const auto shownIn = [&](int column) { return platform::ShownValueOf(sheet.cell(3, column), false); };
    EXPECT_EQ(shownIn(0).problem, ShownValueProblem::UnshowableFormat);
    EXPECT_EQ(shownIn(0).formatCode, u"0.00E+00");
    EXPECT_EQ(shownIn(1).problem, ShownValueProblem::UnshowableFormat);
    EXPECT_EQ(shownIn(1).formatCode, u"0!.0,\"万元\"");
    EXPECT_EQ(sheet.cell(3, 2).number, 1234.567);
    EXPECT_EQ(shownIn(2).text, u"1,234.57");
    EXPECT_EQ(platform::CentsValueOf(sheet.cell(3, 2)).problem, ShownValueProblem::MoreThanCents);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, CellsWrittenBack, ::testing::Values(SpreadsheetFormat::Xls, SpreadsheetFormat::Xlsx),
                         [](const auto& info) { return info.param == SpreadsheetFormat::Xls ? "xls" : "xlsx"; });

// What an import gives back for each cell it refused: a formula reading only its row, or none,
// as that formula; another as its text with a note naming the cell; a formula without its text
// as what it shows (an error as that error), never nothing without a note.
TEST(CellAsWrittenOf, FormulasThatCannotGoBackAsFormulasGoBackAsTextWithANote)
{
    platform::SpreadsheetCell own;
    own.isFormula = true;
    own.kind = CellKind::Uncomputed;
    own.formula = QStringLiteral("IF(LEN(F7)>30,\"x\",\"\")");
    own.column = 6;
    QString note;
    CellAsWritten written = platform::CellAsWrittenOf(own, false, 6, 7, &note);
    EXPECT_EQ(written.kind, CellAsWritten::Kind::Formula);
    EXPECT_EQ(written.row, 6);
    EXPECT_TRUE(note.isEmpty());

    platform::SpreadsheetCell other = own;
    other.formula = QStringLiteral("其他!A1");
    written = platform::CellAsWrittenOf(other, false, 6, 7, &note);
    EXPECT_EQ(written.kind, CellAsWritten::Kind::Text);
    EXPECT_EQ(written.text, u"=其他!A1");
    EXPECT_TRUE(note.contains(u"G7")) << note.toStdString();

    platform::SpreadsheetCell textless = own;
    textless.formula.clear();
    textless.kind = CellKind::Error;
    textless.text = QStringLiteral("#N/A");
    written = platform::CellAsWrittenOf(textless, false, 6, 7, &note);
    EXPECT_EQ(written.kind, CellAsWritten::Kind::Formula);  // the error it shows, read as that error again
    EXPECT_EQ(written.text, u"#N/A");
    EXPECT_TRUE(note.contains(u"G7")) << note.toStdString();

    textless.kind = CellKind::Uncomputed;
    textless.text.clear();
    note.clear();
    platform::CellAsWrittenOf(textless, false, 6, 7, &note);
    EXPECT_TRUE(note.contains(u"G7")) << note.toStdString();
}

// A merged area fills its own column's cells below its first one, and leaves the other fields
// it covers empty.
TEST(SpreadsheetSheetFields, AMergeAcrossFieldsFillsOnlyItsOwnColumn)
{
    platform::SpreadsheetSheet sheet;
    platform::SpreadsheetCell phone;
    phone.kind = CellKind::Text;
    phone.text = QStringLiteral("010-12345678");
    phone.column = 3;
    sheet.addCell(4, phone);
    sheet.addMerge(4, 3, 5, 4);  // D5:E6
    sheet.finish();
    EXPECT_EQ(sheet.fieldCell(4, 3).text, u"010-12345678");
    EXPECT_EQ(sheet.fieldCell(5, 3).text, u"010-12345678");
    EXPECT_TRUE(sheet.fieldCell(5, 3).merged);
    for (int row : {4, 5}) {
        EXPECT_EQ(sheet.fieldCell(row, 4).kind, CellKind::Empty);
        EXPECT_TRUE(sheet.fieldCell(row, 4).merged);
        EXPECT_EQ(sheet.cell(row, 4).text, u"010-12345678");  // as a spreadsheet program shows the area
    }
}

}  // namespace
