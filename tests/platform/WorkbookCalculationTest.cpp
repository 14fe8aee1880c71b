// Workbooks whose formulas a spreadsheet program computes (tests/data/workbooks,
// make-calc-cases.py): XlsxWriter stores 0 for every formula and asks to be computed when opened;
// LibreOffice and Gnumeric computed the same cells. A formula's stored result is taken only from
// a workbook a program computed; the formula itself stays known. Also OpenDocument spreadsheets
// under an Excel name, damaged .xls files, and merged areas by the hundred thousand.

#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <random>

namespace {

using platform::CellKind;
using platform::SpreadsheetReadFailure;

QString CasesPath(const QString& file)
{
    return testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + file;
}

TEST(WorkbookCalculation, AFormulasStoredResultIsTakenOnlyWhereAProgramComputedIt)
{
    // The amounts of rows 4 to 8 of the invoices, by formula.
    const struct {
        const char* formula;
        double result;
    } amounts[] = {{"100+10.5", 110.5}, {"1000+200", 1200}, {"650*2", 1300}, {"SUM(700,700)", 1400}, {"1200/2", 600}};
    for (const char* file : {"xlsxwriter-calc-invoices.xlsx", "libreoffice-calc-invoices.xlsx", "libreoffice-calc-invoices.xls",
                             "gnumeric-calc-invoices.xls"}) {
        const bool computed = !QByteArray(file).startsWith("xlsxwriter");
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(CasesPath(QLatin1String(file)))) << reader.errorString().toStdString();
        for (int row = 3; row < 8; ++row) {
            const platform::SpreadsheetCell cell = reader.sheet().cell(row, 3);
            EXPECT_TRUE(cell.isFormula) << file << " row " << row;
            EXPECT_EQ(cell.kind, computed ? CellKind::Number : CellKind::Uncomputed) << file << " row " << row;
            if (computed) {
                EXPECT_EQ(cell.number, amounts[row - 3].result) << file << " row " << row;
            }
            // The formula as written where the workbook spells it out (.xlsx).
            if (QByteArray(file).endsWith(".xlsx")) {
                EXPECT_EQ(cell.formula, QLatin1String(amounts[row - 3].formula)) << file << " row " << row;
            }
        }
        // The amount in a currency format and the zero in an accounting format are their numbers.
        EXPECT_EQ(platform::NumberValueOf(reader.sheet().cell(8, 3)).text, QStringLiteral("1234.5")) << file;
        EXPECT_EQ(platform::NumberValueOf(reader.sheet().cell(9, 3)).text, QStringLiteral("0")) << file;
    }
}

// A workbook a program computed that also asks to be computed again when opened (as Excel saves
// one whose formulas it was told to recompute) keeps its results: each is taken. Only the 0
// writers without a calculation engine store under that flag is no result.
TEST(WorkbookCalculation, AStoredResultIsTakenWhateverTheWorkbookAsksOfItsOpening)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("calc-on-load"));
    const QString flagged = folder + QStringLiteral("/flagged.xlsx");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zipfile\n"
                                 "src=zipfile.ZipFile(sys.argv[1]);dst=zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_DEFLATED)\n"
                                 "for i in src.infolist():\n"
                                 "    d=src.read(i.filename)\n"
                                 "    if i.filename=='xl/workbook.xml':\n"
                                 "        d=d.replace(b'<calcPr ',b'<calcPr fullCalcOnLoad=\"1\" ')\n"
                                 "        assert b'fullCalcOnLoad' in d\n"
                                 "    dst.writestr(i,d)\n"
                                 "dst.close()\n"),
                  CasesPath(QStringLiteral("libreoffice-calc-invoices.xlsx")), flagged});
    ASSERT_TRUE(python.waitForFinished(testsupport::kPatientMs));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(flagged)) << reader.errorString().toStdString();
    const double results[] = {110.5, 1200, 1300, 1400, 600};
    for (int row = 3; row < 8; ++row) {
        const platform::SpreadsheetCell cell = reader.sheet().cell(row, 3);
        EXPECT_TRUE(cell.isFormula) << row;
        EXPECT_EQ(cell.kind, CellKind::Number) << row;
        EXPECT_EQ(cell.number, results[row - 3]) << row;
    }
}

TEST(WorkbookCalculation, AnEmptyTextAProgramComputedIsTheEmptyText)
{
    // The check column of the companies, =IF(LEN(F4)>30,"账号过长",""), gives the empty text in
    // every row: LibreOffice's .xls stores it as Excel does, Gnumeric's in a text record.
    for (const char* file : {"libreoffice-calc-companies.xls", "libreoffice-calc-companies.xlsx", "gnumeric-calc-companies.xls",
                             "xlsxwriter-calc-companies.xlsx"}) {
        const bool computed = !QByteArray(file).startsWith("xlsxwriter");
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(CasesPath(QLatin1String(file)))) << reader.errorString().toStdString();
        for (int row = 3; row < 6; ++row) {
            const platform::SpreadsheetCell cell = reader.sheet().cell(row, 6);
            EXPECT_TRUE(cell.isFormula) << file << " row " << row;
            EXPECT_EQ(cell.kind, computed ? CellKind::Text : CellKind::Uncomputed) << file << " row " << row;
            EXPECT_EQ(cell.text, QString()) << file << " row " << row;
        }
    }
    // xlwt stores the empty text for every formula without computing it, and writes none of the
    // records a spreadsheet program writes with its results.
    platform::SpreadsheetReader xlwt;
    ASSERT_TRUE(xlwt.load(CasesPath(QStringLiteral("xlwt-companies-cases.xls"))));
    EXPECT_EQ(xlwt.sheet().cell(11, 0).kind, CellKind::Uncomputed);
}

TEST(WorkbookCalculation, AnOpenDocumentSpreadsheetUnderAnExcelNameSaysWhatItIsAndWhatToDo)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("ods"));
    for (const char* file : {"libreoffice-companies.ods", "gnumeric-companies.ods"}) {
        for (const char* extension : {".xlsx", ".xls"}) {
            const QString renamed = folder + u'/' + QLatin1String(file) + QLatin1String(extension);
            ASSERT_TRUE(QFile::copy(CasesPath(QLatin1String(file)), renamed));
            platform::SpreadsheetReader reader;
            EXPECT_FALSE(reader.load(renamed)) << file << extension;
            EXPECT_EQ(reader.failure(), SpreadsheetReadFailure::OpenDocument) << file << extension;
            EXPECT_TRUE(reader.failureText().contains(QStringLiteral("OpenDocument表格"))) << reader.failureText().toStdString();
            EXPECT_TRUE(reader.failureText().contains(QStringLiteral("另存为.xlsx或.xls"))) << reader.failureText().toStdString();
        }
    }
}

TEST(WorkbookCalculation, DamagedXlsFilesAreRefusedAsOtherReadersWouldDisagreeOnThem)
{
    // Two Workbook streams, the first cut short: readers differ on which they take.
    platform::SpreadsheetReader twice;
    EXPECT_FALSE(twice.load(CasesPath(QStringLiteral("xlwt-two-workbooks.xls"))));
    EXPECT_EQ(twice.failure(), SpreadsheetReadFailure::Damaged);
    // A formula's text result without the STRING record holding it has no known result; the
    // cells around it read as they are.
    platform::SpreadsheetReader missing;
    ASSERT_TRUE(missing.load(CasesPath(QStringLiteral("libreoffice-string-missing.xls")))) << missing.errorString().toStdString();
    const platform::SpreadsheetCell name = missing.sheet().cell(6, 0);
    EXPECT_EQ(name.kind, CellKind::Uncomputed);
    EXPECT_TRUE(name.isFormula);
    EXPECT_EQ(missing.sheet().cell(6, 1).text, QStringLiteral("91110000100000003X"));
    EXPECT_EQ(missing.sheet().cell(5, 0).text, QStringLiteral("丙公司"));
}

// Merged areas as a sheet finds them, against a walk over every area: areas of every shape, a
// tall one beside many small ones, and overlapping ones (which no spreadsheet program writes)
// leaving each cell in at most one area.
TEST(SpreadsheetSheetMerges, EveryCellShowsTheAreaCoveringItHoweverManyAreasTheSheetHolds)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 20; ++round) {
        platform::SpreadsheetSheet sheet;
        struct Area {
            int firstRow, firstColumn, lastRow, lastColumn;
        };
        std::vector<Area> areas;
        std::vector<std::vector<int>> owner(60, std::vector<int>(12, -1));
        if (round % 2 == 0)  // a tall area down one column, as a merged remark beside many rows
            areas.push_back({0, 11, 59, 11});
        for (int tries = 0; tries < 400; ++tries) {
            const int row = int(random() % 60), column = int(random() % 11);
            const int lastRow = std::min(59, row + int(random() % 6)), lastColumn = std::min(10, column + int(random() % 3));
            bool free = true;
            for (int r = row; r <= lastRow && free; ++r)
                for (int c = column; c <= lastColumn && free; ++c)
                    free = owner[r][c] < 0 && !(round % 2 == 0 && c == 11);
            if (!free || (row == lastRow && column == lastColumn))
                continue;
            for (int r = row; r <= lastRow; ++r)
                for (int c = column; c <= lastColumn; ++c)
                    owner[r][c] = int(areas.size());
            areas.push_back({row, column, lastRow, lastColumn});
        }
        for (int r = 0; r < 60; ++r) {
            for (int c = 0; c < 12; ++c) {
                platform::SpreadsheetCell cell;
                cell.kind = CellKind::Number;
                cell.number = r * 100 + c;
                cell.column = c;
                sheet.addCell(r, cell);
            }
        }
        std::shuffle(areas.begin(), areas.end(), random);
        for (const Area& a : areas)
            sheet.addMerge(a.firstRow, a.firstColumn, a.lastRow, a.lastColumn);
        if (round % 3 == 0)
            sheet.addMerge(0, 0, 59, 11);  // over all the others: overlapping, so it cannot hold
        sheet.finish();
        for (int r = 0; r < 60; ++r) {
            for (int c = 0; c < 12; ++c) {
                const Area* covering = nullptr;
                for (const Area& a : areas)
                    if (r >= a.firstRow && r <= a.lastRow && c >= a.firstColumn && c <= a.lastColumn)
                        covering = &a;
                const platform::SpreadsheetCell cell = sheet.cell(r, c);
                const bool first = covering && r == covering->firstRow && c == covering->firstColumn;
                if (round % 3 != 0) {
                    EXPECT_EQ(cell.merged, covering && !first) << round << ": " << r << "," << c;
                    const int shown = covering ? covering->firstRow * 100 + covering->firstColumn : r * 100 + c;
                    EXPECT_EQ(cell.number, shown) << round << ": " << r << "," << c;
                } else {
                    // Each cell shows its own value or one area's first cell, never another's.
                    const int shownRow = int(cell.number) / 100, shownColumn = int(cell.number) % 100;
                    EXPECT_TRUE(shownRow <= r && shownColumn <= c) << round << ": " << r << "," << c;
                }
                EXPECT_EQ(cell.column, c);
            }
        }
    }
}

}  // namespace
