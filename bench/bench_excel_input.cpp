// The purchase page's EXCEL录入 on a 100,000-row workbook: CDlgBillInput_ExcelInput::ReadExcelFile,
// which reads every row and checks it (one row in ten fails its check), then ExportFailedRows
// writing the failed rows to a new .xlsx; against xlsx2csv converting the same file (reading
// every cell of the sheet) and against openpyxl doing the same checks and writing the failed rows
// (bench/excel_input_openpyxl.py, Debian's python3-openpyxl). Each round is a fresh process on
// every side, timed whole from its start to its end (ours: this bench started again with
// --round), all cold alike after one untimed round each. Nine rounds a side, taking turns; medians.
// Goals: at least 1.5x as fast as xlsx2csv, at least 5x as fast as openpyxl (reference time /
// our time).
#include "BenchRatios.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "invoicecapture/ExcelImportLayout.h"
#include "invoicecapture/ExportFailedRows.h"
#include "platform/SpreadsheetWriter.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRows = 100000;
constexpr int kFailedEvery = 10;

struct Workbook {
    QTemporaryDir folder;
    QString path;

    Workbook()
    {
        path = folder.filePath(QStringLiteral("invoices.xlsx"));
        platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx, platform::SpreadsheetWriter::Memory::Constant);
        writer.addSheet(QStringLiteral("Sheet1"));
        writer.writeText(0, 0, ExcelImportLayout::NoteText());
        writer.writeTextRow(1, ExcelImportLayout::ImportHeadings());
        for (int row = 2; row < kRows + 2; ++row) {
            // Special VAT invoices with their amounts, and ordinary ones with their check codes;
            // one row in ten has a seven-digit number.
            const bool special = row % 2 == 0;
            const QString number = QStringLiteral("%1").arg(row, row % kFailedEvery == 0 ? 7 : 8, 10, QLatin1Char('0'));
            writer.writeTextRow(row, {special ? QStringLiteral("3100191130") : QStringLiteral("044031900104"), number,
                                      QStringLiteral("2024-03-%1").arg(row % 28 + 1, 2, 10, QLatin1Char('0')), QString(),
                                      special ? QString() : QStringLiteral("%1").arg(row % 1000000, 6, 10, QLatin1Char('0'))});
            if (special)
                writer.writeNumber(row, 3, 1000 + row % 997 + 0.5);
        }
        QString error;
        if (!SaveSpreadsheetFile(writer, path, error))
            std::fprintf(stderr, "could not write the workbook: %s\n", qPrintable(error));
    }
};

// One round of ours, in a process of its own: the workbook read and checked as the page does,
// and its failed rows written beside it.
int RunRound(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    CDlgBillInput_ExcelInput dialog;
    if (dialog.ReadExcelFile(path) != 0 || dialog.failedRows().size() != std::size_t(kRows / kFailedEvery))
        return 1;
    return ExportFailedRows(dialog.failedRows(), QString::fromLocal8Bit(argv[3])) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--round") == 0)
        return RunRound(argc, argv);
    QCoreApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    const Workbook file;
    const std::string workbook = file.path.toStdString();
    const std::string failed = file.folder.filePath(QStringLiteral("failed.xlsx")).toStdString();
    const std::vector<std::string> ours{bench::OwnExecutable(), "--round", workbook, failed};
    const std::vector<std::string> csv{"xlsx2csv", workbook};
    const std::vector<std::string> openpyxl{"/usr/bin/python3", BENCH_EXCEL_INPUT_OPENPYXL, workbook, failed};
    if (!bench::FirstRoundsRan({ours, csv, openpyxl}))
        return 1;
    for (const auto& [name, side] : {std::pair{"OursExcelInput", ours}, std::pair{"Xlsx2Csv", csv}, std::pair{"Openpyxl", openpyxl}})
        benchmark::RegisterBenchmark(name, [side = side](benchmark::State& state) { bench::RunProcesses(state, side); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true)
            ->UseManualTime();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Xlsx2Csv", "OursExcelInput", "at least 1.5");
    reporter.PrintRatio("Openpyxl", "OursExcelInput", "at least 5");
    benchmark::Shutdown();
    return 0;
}
