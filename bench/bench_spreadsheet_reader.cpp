// Reading workbooks with platform::SpreadsheetReader::load, as the import dialogs read one.
// .xls: a 40,000-row workbook of mostly distinct texts (a few megabytes, as an agency's yearly
// list is), read inside a running process by the call the dialogs make (which starts the reader
// process), against a bare freexl loop over the same sheet inside a process (open, every cell of
// the first sheet fetched and its text copied, close) and against catdoc's xls2csv as a whole
// process. Each of our and the loop's rounds is a fresh process of this bench (--xls-round) that
// times the read alone and hands its seconds back through a pipe: both start cold from a heap of
// their own, with the file in the page cache after one untimed round each.
// .xlsx: a 2,000-row import workbook read as a fresh process of this bench, timed whole, against
// xlsx2csv on the same file.
// Nine rounds a side, taking turns; medians.
// Goals: the .xls read at most 1.5x the bare freexl loop; the .xlsx read at most 1.0x xlsx2csv's.
#include "BenchRatios.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <freexl.h>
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

// The bare loop: every cell of the first sheet as freexl gives it, each text copied out (freexl
// keeps its texts only while the handle lives, as any user of it must).
bool ReadWithFreexl(const char* path)
{
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK || !handle)
        return false;
    unsigned int rows = 0;
    unsigned short columns = 0;
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK && freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK;
    std::vector<std::string> texts;
    double sum = 0;
    for (unsigned int row = 0; ok && row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                continue;
            if (value.type == FREEXL_CELL_DOUBLE)
                sum += value.value.double_value;
            else if (value.type == FREEXL_CELL_INT)
                sum += value.value.int_value;
            else if ((value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT) && value.value.text_value)
                texts.emplace_back(value.value.text_value);
        }
    }
    freexl_close(handle);
    return ok && rows == kXlsRows + 2 && sum > 0;
}

// One timed .xls round: "ours" or "freexl"; writes success and seconds to the pipe.
int RunXlsRound(const char* side, const QString& path, int pipeEnd)
{
    const QByteArray encoded = QFile::encodeName(path);
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (std::strcmp(side, "ours") == 0) {
        platform::SpreadsheetReader reader;
        ok = reader.load(path) && reader.sheet().lastRow() == kXlsRows + 1;
    } else {
        ok = ReadWithFreexl(encoded.constData());
    }
    const double figures[2] = {ok ? 1.0 : 0.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    return write(pipeEnd, figures, sizeof figures) == sizeof figures ? 0 : 1;
}

// Starts a round as a fresh process of this bench and takes its seconds from the pipe.
double TimeXlsRound(const char* side, bool& ok)
{
    ok = false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    const std::string self = bench::OwnExecutable();
    const std::string pipeEnd = std::to_string(pipeEnds[1]);
    const std::string path = QFile::encodeName(Files().xls).toStdString();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const char* arguments[] = {self.c_str(), "--xls-round", side, path.c_str(), pipeEnd.c_str(), nullptr};
        execv(self.c_str(), const_cast<char* const*>(arguments));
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

void RunXlsRounds(benchmark::State& state, const char* side)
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

void OursXlsx(benchmark::State& state) { bench::RunProcesses(state, OursRound(Files().xlsx)); }
void Xlsx2CsvXlsx(benchmark::State& state) { bench::RunProcesses(state, Xlsx2Csv()); }
void OursXls(benchmark::State& state) { RunXlsRounds(state, "ours"); }
void FreexlLoopXls(benchmark::State& state) { RunXlsRounds(state, "freexl"); }
void Xls2CsvXls(benchmark::State& state) { bench::RunProcesses(state, Xls2Csv()); }

}  // namespace

BENCHMARK(OursXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xlsx2CsvXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FreexlLoopXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xls2CsvXls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--round") == 0)
        return RunRound(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && std::strcmp(argv[1], "--xls-round") == 0)
        return RunXlsRound(argv[2], QFile::decodeName(argv[3]), std::atoi(argv[4]));
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    Files();
    // One untimed round of each side, so that all find the files and programs in the page cache.
    for (const auto& side : {OursRound(Files().xlsx), Xlsx2Csv(), Xls2Csv()}) {
        bool ok = false;
        bench::TimeProcess(side, &ok);
        if (!ok) {
            std::fprintf(stderr, "a first round failed: %s\n", side.front().c_str());
            return 1;
        }
    }
    for (const char* side : {"ours", "freexl"}) {
        bool ok = false;
        TimeXlsRound(side, ok);
        if (!ok) {
            std::fprintf(stderr, "a first .xls round failed: %s\n", side);
            return 1;
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("40,000-row .xls read in the program vs a bare freexl loop", reporter.wall("OursXls"), reporter.wall("FreexlLoopXls"),
                     "ms", bench::Goal::AtMost(1.5), "each read timed inside a fresh process; medians of 9 rounds a side, taking turns");
    reporter.PrintRatio("OursXls", "Xls2CsvXls");
    bench::PrintGoal("2,000-row .xlsx read vs xlsx2csv", reporter.wall("OursXlsx"), reporter.wall("Xlsx2CsvXlsx"), "ms",
                     bench::Goal::AtMost(1.0), "fresh processes on both sides, timed whole; medians of 9 rounds a side, taking turns",
                     reporter.cpuRatio("OursXlsx", "Xlsx2CsvXlsx"));
    benchmark::Shutdown();
    return 0;
}
