// Import workbooks three programs wrote (openpyxl, xlwt, Gnumeric; tests/data/workbooks,
// make-import-cases.py): the sheet a spreadsheet program opens on is read, merged cells show
// their value over the whole area, formats show as they do there, cells that are no typed value
// say so, and each workbook reads the same under the other format's extension.

#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using platform::ShownValueProblem;

QString CasesPath(const char* file)
{
    return testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file);
}

// The workbook of each writer, and whether that writer leaves formulas without results.
struct Writer {
    const char* file;
    // Decides whether the checks on row 11 run: when false, the test asserts nothing about that
    // row.
    bool formulasWithoutResults;
};

class WorkbookWriters : public ::testing::TestWithParam<Writer> {};

// Row and column count from 0. The sheet's own date1904 goes along because the same day number
// means different dates in the 1900 and 1904 systems.
platform::ShownCellValue Shown(const platform::SpreadsheetSheet& sheet, int row, int column)
{
    return platform::ShownValueOf(sheet.cell(row, column), sheet.date1904);
}

TEST_P(WorkbookWriters, CompanyCellsReadAsTheProgramShowsThem)
{
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(CasesPath(GetParam().file))) << reader.errorString().toStdString();
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    // Not the hidden sheet of stale rows before it.
    EXPECT_EQ(sheet.name, QStringLiteral("导入"));
    EXPECT_EQ(Shown(sheet, 0, 0).text, QStringLiteral("公司信息导入"));

    // A cell can have a text and still carry a problem, so both are compared: "50%" is None, while
    // "TRUE" is Boolean. The 19 digits of 6222021234567890000 lie past 9007199254740992 (2^53), up
    // to which a double holds every whole number exactly.
    const struct {
        int row;
        int column;
        QString text;
        ShownValueProblem problem;
    } cells[] = {
        {3, 3, "0010-62345678", ShownValueProblem::None},
        {3, 6, "50%", ShownValueProblem::None},
        {4, 6, "1,234,567.50", ShownValueProblem::None},
        {5, 0, "丙公司", ShownValueProblem::None},
        {6, 0, "丙公司", ShownValueProblem::None},  // under the merge
        {7, 1, "#DIV/0!", ShownValueProblem::ErrorValue},
        {8, 4, "TRUE", ShownValueProblem::Boolean},
        {9, 5, "6222021234567890000", ShownValueProblem::NumberPastExactDigits},
        {10, 3, "", ShownValueProblem::UnshowableFormat},
    };
    for (const auto& c : cells) {
        const platform::ShownCellValue shown = Shown(sheet, c.row, c.column);
        EXPECT_EQ(shown.text, c.text) << c.row << "," << c.column;
        EXPECT_EQ(shown.problem, c.problem) << c.row << "," << c.column;
    }
    // Rows 5 and 6 show the same text, so only the flag tells the merge's first cell from the one
    // it covers. The cell at (6, 1) pins the merge's right edge.
    EXPECT_FALSE(sheet.cell(5, 0).merged);
    EXPECT_TRUE(sheet.cell(6, 0).merged);
    EXPECT_FALSE(sheet.cell(6, 1).merged);
    if (GetParam().formulasWithoutResults) {
        // A missing result must not turn the cell into an empty one: it stays a formula, and the
        // shown value reports the gap.
        EXPECT_EQ(sheet.cell(11, 0).kind, platform::CellKind::Uncomputed);
        EXPECT_TRUE(sheet.cell(11, 0).isFormula);
        EXPECT_EQ(Shown(sheet, 11, 0).problem, ShownValueProblem::Uncomputed);
    }
}

TEST_P(WorkbookWriters, AWorkbookUnderTheOtherFormatsExtensionReadsAlike)
{
    const QString path = CasesPath(GetParam().file);
    // The extensions swap, so openpyxl-companies-cases.xlsx is copied to cases.xls. The folder has
    // to be fresh, as QFile::copy does not overwrite an existing file.
    const QString renamed = testsupport::FreshFolder(QStringLiteral("other-extension")) + QStringLiteral("/cases")
                            + (path.endsWith(QStringLiteral(".xlsx")) ? QStringLiteral(".xls") : QStringLiteral(".xlsx"));
    ASSERT_TRUE(QFile::copy(path, renamed));
    platform::SpreadsheetReader own;
    platform::SpreadsheetReader other;
    ASSERT_TRUE(own.load(path)) << own.errorString().toStdString();
    ASSERT_TRUE(other.load(renamed)) << other.errorString().toStdString();
    EXPECT_EQ(other.sheet().name, own.sheet().name);
    // The loops below stay within the bounds of the original's sheet, so an extra cell beyond them
    // in the copy would show up only in this count.
    ASSERT_EQ(other.sheet().cellCount(), own.sheet().cellCount());
    // lastRow and lastColumn are indexes, not counts, hence <=.
    for (int row = 0; row <= own.sheet().lastRow(); ++row) {
        for (int column = 0; column <= own.sheet().lastColumn(); ++column)
            EXPECT_EQ(Shown(other.sheet(), row, column).text, Shown(own.sheet(), row, column).text) << row << "," << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WorkbookWriters,
                         ::testing::Values(Writer{"openpyxl-companies-cases.xlsx", true}, Writer{"xlwt-companies-cases.xls", true},
                                           Writer{"gnumeric-companies-cases.xls", false},
                                           Writer{"gnumeric-companies-cases.xlsx", false}),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so xlwt-companies-cases.xls becomes
                             // xlwt_companies_cases_xls. The extension has to stay in, or the two
                             // Gnumeric cases would share one name.
                             QString name = QLatin1String(info.param.file);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
                         });

}  // namespace
