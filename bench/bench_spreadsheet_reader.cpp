// Reading a 2,000 x 5 import workbook with platform::SpreadsheetReader::load, as the import
// dialogs read one, against the command-line converters on the same files: our .xlsx reader
// against xlsx2csv, our .xls reader (freexl, in its helper process, as the program runs it)
// against catdoc's xls2csv. Each round is a fresh process on both sides, timed whole from its
// start to its end (ours: this bench started again with --round), both cold alike after one
// untimed round each. Nine rounds a side, taking turns; medians.
// Goals: .xls at most 1.2x xls2csv's time, .xlsx at most 1.0x xlsx2csv's.
#include "BenchRatios.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kRows = 2000;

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

// One round of ours, in a process of its own: the workbook read as the import dialogs read it.
int RunRound(const QString& path)
{
    platform::SpreadsheetReader reader;
    return reader.load(path) && reader.sheet().lastRow() == kRows + 1 ? 0 : 1;
}

std::vector<std::string> OursRound(const QString& path) { return {bench::OwnExecutable(), "--round", path.toStdString()}; }
std::vector<std::string> Xlsx2Csv() { return {"xlsx2csv", Files().xlsx.toStdString()}; }
std::vector<std::string> Xls2Csv() { return {"xls2csv", "-d", "utf-8", Files().xls.toStdString()}; }

void OursXlsx(benchmark::State& state) { bench::RunProcesses(state, OursRound(Files().xlsx)); }
void Xlsx2CsvXlsx(benchmark::State& state) { bench::RunProcesses(state, Xlsx2Csv()); }
void OursXls(benchmark::State& state) { bench::RunProcesses(state, OursRound(Files().xls)); }
void Xls2CsvXls(benchmark::State& state) { bench::RunProcesses(state, Xls2Csv()); }

}  // namespace

BENCHMARK(OursXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xlsx2CsvXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xls2CsvXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--round") == 0)
        return RunRound(QString::fromLocal8Bit(argv[2]));
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    Files();
    // One untimed round of each side, so that both find the files and programs in the page cache.
    for (const auto& side : {OursRound(Files().xlsx), OursRound(Files().xls), Xlsx2Csv(), Xls2Csv()}) {
        bool ok = false;
        bench::TimeProcess(side, &ok);
        if (!ok) {
            std::fprintf(stderr, "a first round failed: %s\n", side.front().c_str());
            return 1;
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "fresh processes on both sides, timed whole; medians of 9 rounds a side, taking turns";
    bench::PrintGoal("2,000-row .xls read vs xls2csv", reporter.wall("OursXls"), reporter.wall("Xls2CsvXls"), "ms",
                     bench::Goal::AtMost(1.2), how, reporter.cpuRatio("OursXls", "Xls2CsvXls"));
    bench::PrintGoal("2,000-row .xlsx read vs xlsx2csv", reporter.wall("OursXlsx"), reporter.wall("Xlsx2CsvXlsx"), "ms",
                     bench::Goal::AtMost(1.0), how, reporter.cpuRatio("OursXlsx", "Xlsx2CsvXlsx"));
    benchmark::Shutdown();
    return 0;
}
