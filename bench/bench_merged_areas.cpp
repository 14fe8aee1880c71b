// A company import workbook holding 300,001 merged areas (a few megabytes, as a sheet whose
// every row merges two columns, and a remark merged down all rows): read as the users page's
// import reads it (the sheet, then every cell of every data row it takes, each looked up among
// the merged areas), in a fresh process of this bench timed whole, against xlsx2csv on the same
// file. Before the merged areas were indexed, every lookup walked back through them all (about
// two minutes for such a workbook).
// Nine rounds a side, taking turns; medians. Goal: at most 1.0x xlsx2csv's.
#include "BenchRatios.h"
#include "admin/ImportSheetRows.h"
#include "admin/ImportWorkbookLayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 300000;

struct Workbook {
    QTemporaryDir folder;
    QString path;

    Workbook()
    {
        path = folder.filePath(QStringLiteral("merged.xlsx"));
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(sheet, 0, 0, "说明：", nullptr);
        const char* titles[] = {"公司名称*", "纳税人识别号*", "公司地址", "电话", "开户行", "开户行账号", "备注"};
        for (int column = 0; column < 7; ++column)
            worksheet_write_string(sheet, 1, lxw_col_t(column), titles[column], nullptr);
        for (int row = 2; row < kRows + 2; ++row) {
            const std::string name = "公司" + std::to_string(row);
            worksheet_write_string(sheet, lxw_row_t(row), 0, name.c_str(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 1, "91110000100000000X", nullptr);
            // The bank over two columns in every row.
            worksheet_merge_range(sheet, lxw_row_t(row), 4, lxw_row_t(row), 5, "工商银行", nullptr);
        }
        worksheet_merge_range(sheet, 2, 6, kRows + 1, 6, "同上", nullptr);
        if (workbook_close(book) != LXW_NO_ERROR)
            std::fprintf(stderr, "could not write the workbook\n");
        std::printf("merged-area workbook: %d rows, 300,001 merged areas, %lld bytes\n", kRows + 2,
                    static_cast<long long>(QFile(path).size()));
    }
};

Workbook& File()
{
    static Workbook file;
    return file;
}

// One round of ours, in a process of its own: the import's read of the workbook.
int RunRound(const QString& path)
{
    const auto rows = ReadImportSheet(path, ImportWorkbookLayout::CompanyTitles());
    return rows && rows->size() == std::size_t(kRows) && rows->back().texts.value(6) == QStringLiteral("同上") ? 0 : 1;
}

std::vector<std::string> OursRound() { return {bench::OwnExecutable(), "--round", File().path.toStdString()}; }
std::vector<std::string> Xlsx2Csv() { return {"xlsx2csv", File().path.toStdString()}; }

void OursMerged(benchmark::State& state) { bench::RunProcesses(state, OursRound()); }
void Xlsx2CsvMerged(benchmark::State& state) { bench::RunProcesses(state, Xlsx2Csv()); }

}  // namespace

BENCHMARK(OursMerged)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(Xlsx2CsvMerged)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--round") == 0)
        return RunRound(QString::fromLocal8Bit(argv[2]));
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    File();
    for (const auto& side : {OursRound(), Xlsx2Csv()}) {
        bool ok = false;
        bench::TimeProcess(side, &ok);
        if (!ok) {
            std::fprintf(stderr, "a first round failed: %s\n", side.front().c_str());
            return 1;
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("import read of a workbook of 300,001 merged areas vs xlsx2csv", reporter.wall("OursMerged"),
                     reporter.wall("Xlsx2CsvMerged"), "ms", bench::Goal::AtMost(1.0),
                     "fresh processes on both sides, timed whole; medians of 9 rounds a side, taking turns",
                     reporter.cpuRatio("OursMerged", "Xlsx2CsvMerged"));
    benchmark::Shutdown();
    return 0;
}
