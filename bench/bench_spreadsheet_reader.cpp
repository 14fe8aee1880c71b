// Reading a 50,000 x 5 import workbook with platform::SpreadsheetReader::load, as the import
// dialogs read one, against the command-line converters on the same files: our .xlsx reader
// against xlsx2csv, our .xls reader (freexl, in its helper process, as the program runs it)
// against catdoc's xls2csv. Each converter's start (on a one-cell workbook) is subtracted from its
// runs. Five rounds a side, taking turns; medians. Goals: at least 5x faster than xlsx2csv, at
// least as fast as xls2csv (the ratios are reference time / our time).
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
    QString tinyXlsx;
    QString tinyXls;

    Workbooks()
    {
        xlsx = folder.filePath("import.xlsx");
        xls = folder.filePath("import.xls");
        tinyXlsx = folder.filePath("tiny.xlsx");
        tinyXls = folder.filePath("tiny.xls");
        for (platform::SpreadsheetFormat format : {platform::SpreadsheetFormat::Xlsx, platform::SpreadsheetFormat::Xls}) {
            platform::SpreadsheetWriter writer(format);
            writer.addSheet(QStringLiteral("Sheet1"));
            writer.writeText(0, 0, QStringLiteral("说明"));
            writer.save(format == platform::SpreadsheetFormat::Xlsx ? tinyXlsx : tinyXls);
        }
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
    bench::TimeEachRound(state, [&] {
        platform::SpreadsheetReader reader;
        if (!reader.load(path) || reader.sheet().lastRow() != kRows + 1)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.sheet().cellCount());
    });
    bench::ReportCpu(state, bench::TreeCpuSeconds() - start);
}

void OursXlsx(benchmark::State& state) { ReadOurs(state, Files().xlsx); }
double g_xlsx2csvStart = 0;
double g_xls2csvStart = 0;

void Xlsx2Csv(benchmark::State& state) { bench::RunToolLessStart(state, "xlsx2csv", {Files().xlsx}, g_xlsx2csvStart); }
void OursXls(benchmark::State& state) { ReadOurs(state, Files().xls); }
void Xls2Csv(benchmark::State& state) { bench::RunToolLessStart(state, "xls2csv", {"-d", "utf-8", Files().xls}, g_xls2csvStart); }

}  // namespace

BENCHMARK(OursXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xlsx2Csv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xls2Csv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    Files();
    g_xlsx2csvStart = bench::ToolStartSeconds("xlsx2csv", {Files().tinyXlsx});
    g_xls2csvStart = bench::ToolStartSeconds("xls2csv", {"-d", "utf-8", Files().tinyXls});
    std::printf("starts subtracted: xlsx2csv %.1f ms, xls2csv %.1f ms\n", g_xlsx2csvStart * 1e3, g_xls2csvStart * 1e3);
    // Both sides warmed alike: one untimed read each.
    for (const QString& path : {Files().xlsx, Files().xls}) {
        platform::SpreadsheetReader reader;
        reader.load(path);
    }
    bench::TimeTool("xlsx2csv", {Files().xlsx});
    bench::TimeTool("xls2csv", {"-d", "utf-8", Files().xls});
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Xlsx2Csv", "OursXlsx", "at least 5");
    reporter.PrintRatio("Xls2Csv", "OursXls", "at least 1");
    benchmark::Shutdown();
    return 0;
}
