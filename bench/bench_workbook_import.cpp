// The company import of the users page on a 2,000-row workbook: CompanyWorkbookImport::Read,
// which reads every row and checks it (one row in ten fails its check), against xlsx2csv
// converting the same file; the same work, reading every cell of the sheet. Writing the failed
// rows back is not part of the comparison. Each round is a fresh process on both sides, timed
// whole from its start to its end (ours: this bench started again with --round), both cold alike
// after one untimed round each. Nine rounds a side, taking turns; medians.
// Goal: at least 3x faster (reference time / our time).
#include "WorkbookRoundsBench.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "admin/CompanyWorkbookImport.h"
#include "admin/ImportWorkbookLayout.h"
#include "platform/SpreadsheetWriter.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 2000;
constexpr int kFailedEvery = 10;

struct Workbook {
    QTemporaryDir folder;
    QString path;

    Workbook()
    {
        using namespace ImportWorkbookLayout;
        path = folder.filePath(QStringLiteral("companies.xlsx"));
        platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx);
        writer.addSheet(QStringLiteral("Sheet1"));
        writer.writeText(0, 0, CompanyDescription());
        writer.writeTextRow(1, CompanyTitles());
        for (int row = 2; row < kRows + 2; ++row) {
            // One row in ten has a 16-character taxpayer number.
            const QString dutyNo = QStringLiteral("91330100MA%1").arg(row, row % kFailedEvery == 0 ? 6 : 8, 10, QLatin1Char('0'));
            writer.writeTextRow(row, {QStringLiteral("杭州第%1贸易有限公司").arg(row), dutyNo,
                                      QStringLiteral("杭州市西湖区文三路%1号").arg(row), QStringLiteral("0571-8888%1").arg(row % 10000, 4, 10, QLatin1Char('0')),
                                      QStringLiteral("中国工商银行杭州分行"), QString(), QStringLiteral("批量导入")});
            writer.writeNumber(row, kAccountNo, 6222020000000000.0 / 1000 + row);
        }
        QString error;
        if (!SaveSpreadsheetFile(writer, path, error))
            std::fprintf(stderr, "could not write the workbook: %s\n", qPrintable(error));
    }
};

Workbook& File()
{
    static Workbook file;
    return file;
}

// One round of ours, in a process of its own: the workbook read and checked as the page does.
int RunRound(const QString& path)
{
    const auto rows = CompanyWorkbookImport::Read(path);
    return rows && rows->failed.size() == kRows / kFailedEvery ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWorkbookRounds(argc, argv, {"OursImport", "Xlsx2Csv", RunRound, [] { return File().path; },
                                                 [](const bench::RatioReporter& reporter) {
        reporter.PrintRatio("Xlsx2Csv", "OursImport", "at least 3");
    }});
}
