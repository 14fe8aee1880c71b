// The company import of the users page on a 20,000-row workbook: CompanyWorkbookImport::Read,
// which reads every row and checks it (one row in ten fails its check), against xlsx2csv
// converting the same file, its start (on a one-row workbook) subtracted; the same work, reading
// every cell of the sheet. Writing the failed rows back is not part of the comparison. Five
// rounds a side, taking turns; medians. Goal: at least 3x faster (reference time / our time).
#include "BenchRatios.h"
#include "admin/CompanyWorkbookImport.h"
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
    QString tiny;

    Workbook()
    {
        using namespace ImportWorkbookLayout;
        tiny = folder.filePath(QStringLiteral("tiny.xlsx"));
        {
            platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx);
            writer.addSheet(QStringLiteral("Sheet1"));
            writer.writeText(0, 0, CompanyDescription());
            writer.save(tiny);
        }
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
    const double start = bench::CpuSeconds(RUSAGE_SELF);
    bench::TimeEachRound(state, [&] {
        const auto rows = CompanyWorkbookImport::Read(File().path);
        if (!rows || rows->failed.size() != kRows / kFailedEvery)
            state.SkipWithError("read failed");
    });
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_SELF) - start);
}

double g_xlsx2csvStart = 0;

void Xlsx2Csv(benchmark::State& state) { bench::RunToolLessStart(state, "xlsx2csv", {File().path}, g_xlsx2csvStart); }

}  // namespace

BENCHMARK(OursImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xlsx2Csv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    File();
    g_xlsx2csvStart = bench::ToolStartSeconds("xlsx2csv", {File().tiny});
    std::printf("xlsx2csv's start, subtracted from each of its runs: %.1f ms\n", g_xlsx2csvStart * 1e3);
    // Both sides warmed alike: one untimed run each.
    CompanyWorkbookImport::Read(File().path);
    bench::TimeTool("xlsx2csv", {File().path});
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Xlsx2Csv", "OursImport", "at least 3");
    benchmark::Shutdown();
    return 0;
}
