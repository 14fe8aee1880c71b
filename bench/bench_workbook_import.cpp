// The company import of the users page on a 20,000-row workbook: reading and checking every row
// and writing the failed rows (one in ten) to their workbook, against xlsx2csv converting the
// same file, in one run. Goal: at least 3× faster. The ratios (reference time / our time) are
// printed at the end.
#include "BenchRatios.h"
#include "admin/CompanyWorkbookImport.h"
#include "admin/FailedRowsWorkbook.h"
#include "admin/ImportWorkbookLayout.h"
#include "platform/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kRows = 20000;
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
        if (!writer.save(path))
            std::fprintf(stderr, "could not write the workbook: %s\n", qPrintable(writer.errorString()));
    }
};

Workbook& File()
{
    static Workbook file;
    return file;
}

void OursImport(benchmark::State& state)
{
    const QString failedPath = File().folder.filePath(QStringLiteral("failed.xlsx"));
    const double start = bench::CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        const auto rows = CompanyWorkbookImport::Read(File().path);
        if (!rows || rows->failed.size() != kRows / kFailedEvery) {
            state.SkipWithError("read failed");
            break;
        }
        std::vector<QStringList> failed;
        failed.reserve(rows->failed.size());
        for (size_t i = 0; i < rows->failed.size(); ++i) {
            const CompanyInfo& company = rows->failed[i];
            failed.push_back({company.orgName, company.dutyNo, company.address, company.mobile, company.openingBank,
                              company.accountNo, rows->reasons[i]});
        }
        QString error;
        if (!FailedRowsWorkbook::Write(failedPath, ImportWorkbookLayout::CompanyDescription(),
                                       ImportWorkbookLayout::CompanyTitles() << ImportWorkbookLayout::ReasonTitle(),
                                       failed, &error))
            state.SkipWithError("write failed");
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_SELF) - start);
}

void Xlsx2Csv(benchmark::State& state) { bench::RunTool(state, "xlsx2csv", {File().path}); }

}  // namespace

BENCHMARK(OursImport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Xlsx2Csv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    File();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Xlsx2Csv", "OursImport", "at least 3");
    benchmark::Shutdown();
    return 0;
}
