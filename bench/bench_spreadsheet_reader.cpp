// Reading workbooks with platform::SpreadsheetReader::load, as the import dialogs read one.
// .xls: a 40,000-row workbook of mostly distinct texts (a few megabytes, as an agency's yearly
// list is), read inside a running process by the call the dialogs make (which starts the reader
// process, takes its records through a pipe and turns them into the program's rows), against the
// plainest fast read of the same sheet: a plain C loop over freexl (bench/xls_plain_loop.c:
// open, the first sheet's every cell taken once, numbers summed and texts copied into one
// buffer, close). Each round of either is a fresh process that times the read alone and hands
// its seconds back through a pipe: both start cold from a heap of their own, with the file in
// the page cache after one untimed round each. Beside the total, the parts the loop has no
// counterpart for: the reader process alone over the same file (a whole process, its records
// thrown away) against the loop as a whole process, and what the rest of the program's read
// costs (the pipe and the program's rows). catdoc's xls2csv is timed as a whole process too.
// .xlsx: a 2,000-row import workbook read as a fresh process of this bench, timed whole, against
// xlsx2csv on the same file.
// Nine rounds a side, taking turns; medians.
// Goals: the .xls read at most 1.5x the plain C loop; the .xlsx read at most 1.0x xlsx2csv's.
#include "BenchRatios.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "platform/SpreadsheetReadLimits.h"
#include "platform/XlsChildRead.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kXlsxRows = 2000;
constexpr int kXlsRows = 40000;

// The import layout: a caption row, headings, then one invoice a row.
void WriteImportRows(platform::SpreadsheetWriter& writer, int rows)
{
    writer.addSheet(QStringLiteral("Sheet1"));
    writer.writeText(0, 0, QStringLiteral("说明：发票录入模板"));
    const QStringList headings = {"发票代码", "发票号码", "开票日期", "金额", "校验码后六位", "销售方名称"};
    for (int column = 0; column < headings.size(); ++column)
        writer.writeText(1, column, headings[column]);
    for (int row = 2; row < rows + 2; ++row) {
        writer.writeText(row, 0, QStringLiteral("0440020%1").arg(row % 100000, 5, 10, QLatin1Char('0')));
        writer.writeText(row, 1, QStringLiteral("%1").arg(10000000 + row));
        writer.writeText(row, 2, QStringLiteral("2024-%1-%2").arg(1 + row % 12, 2, 10, QLatin1Char('0')).arg(1 + row % 28, 2, 10, QLatin1Char('0')));
        writer.writeNumber(row, 3, 100 + (row % 9973) / 100.0);
        writer.writeText(row, 4, QStringLiteral("%1").arg(100000 + row % 900000));
        writer.writeText(row, 5, QStringLiteral("杭州第%1贸易有限公司").arg(row % 5000));
    }
}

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
            const bool isXlsx = format == platform::SpreadsheetFormat::Xlsx;
            WriteImportRows(writer, isXlsx ? kXlsxRows : kXlsRows);
            QString error;
            if (!SaveSpreadsheetFile(writer, isXlsx ? xlsx : xls, error))
                std::fprintf(stderr, "could not write the workbooks: %s\n", qPrintable(error));
        }
        std::printf(".xls workbook: %d rows, %lld bytes\n", kXlsRows + 2, static_cast<long long>(QFile(xls).size()));
    }
};

Workbooks& Files()
{
    static Workbooks files;
    return files;
}

// One .xlsx round of ours, in a process of its own: the workbook read as the import dialogs read it.
int RunRound(const QString& path)
{
    platform::SpreadsheetReader reader;
    return reader.load(path) && reader.sheet().lastRow() == kXlsxRows + 1 ? 0 : 1;
}

// One timed .xls round of ours: the read as the import dialogs make it; writes success and
// seconds to the pipe.
int RunXlsRound(const QString& path, int pipeEnd)
{
    const auto start = std::chrono::steady_clock::now();
    platform::SpreadsheetReader reader;
    const bool ok = reader.load(path) && reader.sheet().lastRow() == kXlsRows + 1;
    const double figures[2] = {ok ? 1.0 : 0.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    return write(pipeEnd, figures, sizeof figures) == sizeof figures ? 0 : 1;
}

enum class XlsSide { Ours, PlainLoop };

// Starts a round as a fresh process (of this bench, or the plain loop) and takes the seconds it
// timed from the pipe.
double TimeXlsRound(XlsSide side, bool& ok)
{
    ok = false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    const std::string self = side == XlsSide::Ours ? bench::OwnExecutable() : std::string(BENCH_XLS_PLAIN_LOOP);
    const std::string pipeEnd = std::to_string(pipeEnds[1]);
    const std::string path = QFile::encodeName(Files().xls).toStdString();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const char* ours[] = {self.c_str(), "--xls-round", path.c_str(), pipeEnd.c_str(), nullptr};
        const char* loop[] = {self.c_str(), path.c_str(), pipeEnd.c_str(), nullptr};
        execv(self.c_str(), const_cast<char* const*>(side == XlsSide::Ours ? ours : loop));
        _exit(127);
    }
    close(pipeEnds[1]);
    double figures[2] = {0, 0};
    const bool read = child > 0 && ::read(pipeEnds[0], figures, sizeof figures) == sizeof figures;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    ok = read && figures[0] == 1.0;
    return figures[1];
}

void RunXlsRounds(benchmark::State& state, XlsSide side)
{
    const double cpuStart = bench::CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        bool ok = false;
        state.SetIterationTime(TimeXlsRound(side, ok));
        if (!ok)
            state.SkipWithError("the read failed");
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_CHILDREN) - cpuStart);
}

std::vector<std::string> OursRound(const QString& path) { return {bench::OwnExecutable(), "--round", path.toStdString()}; }
std::vector<std::string> Xlsx2Csv() { return {"xlsx2csv", Files().xlsx.toStdString()}; }
std::vector<std::string> Xls2Csv() { return {"xls2csv", "-d", "utf-8", Files().xls.toStdString()}; }
// The program's reader process as the program starts it, with the program's limits, the workbook
// as its standard input; its records go to /dev/null.
std::vector<std::string> ReaderProcess()
{
    const platform::SpreadsheetReadLimits limits;
    return {BENCH_XLS_READER, std::to_string(limits.maxCells), std::to_string(limits.xlsReaderAddressSpaceFor(QFile(Files().xls).size())),
            std::to_string(platform::XlsChildRead::kDefaultCpuSeconds), std::to_string(getpid())};
}
std::vector<std::string> PlainLoopProcess() { return {BENCH_XLS_PLAIN_LOOP, Files().xls.toStdString()}; }

void OursXlsx(benchmark::State& state) { bench::RunProcesses(state, OursRound(Files().xlsx)); }
void Xlsx2CsvXlsx(benchmark::State& state) { bench::RunProcesses(state, Xlsx2Csv()); }
void OursXls(benchmark::State& state) { RunXlsRounds(state, XlsSide::Ours); }
void PlainLoopXls(benchmark::State& state) { RunXlsRounds(state, XlsSide::PlainLoop); }
void ReaderProcessXls(benchmark::State& state) { bench::RunProcesses(state, ReaderProcess(), Files().xls.toStdString()); }
void PlainLoopProcessXls(benchmark::State& state) { bench::RunProcesses(state, PlainLoopProcess()); }
void Xls2CsvXls(benchmark::State& state) { bench::RunProcesses(state, Xls2Csv()); }

// The parts of the program's .xls read the plain loop has no counterpart for, each on a line of its
// own beside the goal: the reader process against the loop, both whole processes, and the rest
// of the read (the pipe and the program's rows), as the program's read less the reader process.
void PrintXlsParts(const bench::RatioReporter& reporter)
{
    const double child = reporter.wall("ReaderProcessXls");
    const double loop = reporter.wall("PlainLoopProcessXls");
    const double ours = reporter.wall("OursXls");
    if (child <= 0 || loop <= 0 || ours <= 0)
        return;
    std::printf("PART .xls reader process alone vs the plain C loop, both whole processes | reader %.3f ms | loop %.3f ms | ratio %.2f "
                "| CPU time ratio %.2f | %s\n",
                child, loop, child / loop, reporter.cpuRatio("ReaderProcessXls", "PlainLoopProcessXls"), bench::MachineNote().c_str());
    std::printf("PART .xls rest of the program's read (the pipe and the program's rows): ours %.3f ms less the reader process %.3f ms "
                "| %.3f ms | %.0f%% of ours\n",
                ours, child, ours - child, 100.0 * (ours - child) / ours);
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(OursXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xlsx2CsvXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(PlainLoopXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ReaderProcessXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(PlainLoopProcessXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xls2CsvXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--round") == 0)
        return RunRound(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--xls-round") == 0)
        return RunXlsRound(QFile::decodeName(argv[2]), std::atoi(argv[3]));
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    Files();
    if (!bench::FirstRoundsRan({OursRound(Files().xlsx), Xlsx2Csv(), Xls2Csv(), ReaderProcess(), PlainLoopProcess()}))
        return 1;
    for (const XlsSide side : {XlsSide::Ours, XlsSide::PlainLoop}) {
        bool ok = false;
        TimeXlsRound(side, ok);
        if (!ok) {
            std::fprintf(stderr, "a first .xls round failed: %s\n", side == XlsSide::Ours ? "ours" : "the plain loop");
            return 1;
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("40,000-row .xls read in the program vs a plain C freexl loop", reporter.wall("OursXls"), reporter.wall("PlainLoopXls"),
                     "ms", bench::Goal::AtMost(1.5), "each read timed inside a fresh process; medians of 9 rounds a side, taking turns");
    PrintXlsParts(reporter);
    reporter.PrintRatio("OursXls", "Xls2CsvXls");
    bench::PrintGoal("2,000-row .xlsx read vs xlsx2csv", reporter.wall("OursXlsx"), reporter.wall("Xlsx2CsvXlsx"), "ms",
                     bench::Goal::AtMost(1.0), "fresh processes on both sides, timed whole; medians of 9 rounds a side, taking turns",
                     reporter.cpuRatio("OursXlsx", "Xlsx2CsvXlsx"));
    benchmark::Shutdown();
    return 0;
}
