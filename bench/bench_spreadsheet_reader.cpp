// Reading a 50,000 × 5 import workbook, ours against the command-line converters on the same
// files in one run: our .xlsx reader against xlsx2csv, our .xls reader (freexl) against catdoc's
// xls2csv. Goals: at least 5× faster than xlsx2csv, at least as fast as xls2csv. The ratios
// (reference time / our time) are printed at the end.
#include "BenchRatios.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 50000;

struct Workbooks {
    QTemporaryDir folder;
    QString xlsx;
    QString xls;

    Workbooks()
    {
        xlsx = folder.filePath("import.xlsx");
        xls = folder.filePath("import.xls");
        for (platform::SpreadsheetFormat format : {platform::SpreadsheetFormat::Xlsx, platform::SpreadsheetFormat::Xls}) {
            platform::SpreadsheetWriter writer(format);
            writer.addSheet(QStringLiteral("Sheet1"));
            writer.writeText(0, 0, QStringLiteral("说明：发票录入模板"));
            const QStringList headings = {"发票代码", "发票号码", "开票日期", "金额", "校验码后六位"};
            for (int column = 0; column < headings.size(); ++column)
                writer.writeText(1, column, headings[column]);
            for (int row = 2; row < kRows + 2; ++row) {
                writer.writeText(row, 0, QStringLiteral("0440020%1").arg(row % 100000, 5, 10, QLatin1Char('0')));
                writer.writeText(row, 1, QStringLiteral("%1").arg(10000000 + row));
                writer.writeText(row, 2, QStringLiteral("2024-%1-%2").arg(1 + row % 12, 2, 10, QLatin1Char('0')).arg(1 + row % 28, 2, 10, QLatin1Char('0')));
                writer.writeNumber(row, 3, 100 + (row % 9973) / 100.0);
                writer.writeText(row, 4, QStringLiteral("%1").arg(100000 + row % 900000));
            }
            if (!writer.save(format == platform::SpreadsheetFormat::Xlsx ? xlsx : xls))
                std::fprintf(stderr, "could not write the workbooks: %s\n", qPrintable(writer.errorString()));
        }
    }
};

Workbooks& Files()
{
    static Workbooks files;
    return files;
}

// The CPU time counts the .xls reader process too.
void ReadOurs(benchmark::State& state, const QString& path)
{
    const double start = bench::TreeCpuSeconds();
    for (auto _ : state) {
        platform::SpreadsheetReader reader;
        if (!reader.load(path) || reader.sheet().lastRow() != kRows + 1)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.sheet().cellCount());
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - start);
}

void OursXlsx(benchmark::State& state) { ReadOurs(state, Files().xlsx); }
void Xlsx2Csv(benchmark::State& state) { bench::RunTool(state, "xlsx2csv", {Files().xlsx}); }
void OursXls(benchmark::State& state) { ReadOurs(state, Files().xls); }
void Xls2Csv(benchmark::State& state) { bench::RunTool(state, "xls2csv", {"-d", "utf-8", Files().xls}); }

}  // namespace

BENCHMARK(OursXlsx)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Xlsx2Csv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OursXls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Xls2Csv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Files();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Xlsx2Csv", "OursXlsx", "at least 5");
    reporter.PrintRatio("Xls2Csv", "OursXls", "at least 1");
    benchmark::Shutdown();
    return 0;
}
