// The Excel export of 300 and of 3,000 invoices (20 fields, 5 goods lines each, 25 sheet columns)
// through ExportExcel and ExportExcelByRules into an ExportWorkbook, as the export job runs them,
// against libxlsxwriter's own constant-memory loop writing the same cells (read back from our file
// beforehand; its texts made UTF-8 before its timer starts, as our job's records are made before
// ours). Each round is a new process of this bench (started with --round), so both sides start
// cold from a heap of their own, as the program's export does, and its peak resident memory can be
// told apart ("grown_MB", the increase over the round's start); both are timed inside the round,
// from the export's start to its file closed. Every round runs on the core the bench started on,
// as the cores of a shared machine can differ in speed for minutes at a time.
// Nine rounds a side for the invoice rows and seven for the goods rows, taking turns; medians.
// Goal: at most 1.2x the library's time at each size.
#include "BenchRatios.h"
#include "export/ExportExcel.h"
#include "export/ExportExcelByRules.h"
#include "export/ExportJob.h"
#include "export/ExportWorkbook.h"
#include "platform/SpreadsheetReader.h"
#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"

#include <QApplication>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int g_invoices = 300;
constexpr int kFields = 20;
constexpr int kGoodsLines = 5;

// What one round's process holds: the folder its file goes to, and what its side prepared.
struct Inputs {
    QString folder;
    ExportJob job;  // ours
    std::unique_ptr<CDlgProgress> progress;
    platform::SpreadsheetSheet cells;    // the library's: what our road wrote
    std::vector<std::string> utf8Texts;  // the library's texts, row by row
};

Inputs* g_inputs = nullptr;

// The folder the rounds write to and the cells files are kept in, made by the parent.
QTemporaryDir* g_folder = nullptr;

QString CellsPath(const QString& folder, bool byGoods)
{
    return folder + (byGoods ? QStringLiteral("/cells-goods-%1.xlsx") : QStringLiteral("/cells-invoices-%1.xlsx")).arg(g_invoices);
}

InvFieldInfo Column(const QString& key, const QString& caption)
{
    InvFieldInfo column;
    column.CloudName = key;
    column.strOtherName = caption;
    return column;
}

ExportJob MakeJob(bool byGoods)
{
    ExportJob job;
    job.m_ExportModInfo.isByGoodsExport = byGoods;
    job.m_ExportModInfo.invTypeList = QStringLiteral("10");
    job.m_vecTaxRate = {{10, QStringLiteral("0.1"), 1}};
    // 20 invoice columns (4 of them money), the two deduction columns and three goods columns:
    // 25 columns by invoice; by goods line the goods list adds one sub-column instead of its text.
    const char* money[] = {"totalAmount", "amountTax", "totalTax", "fuelSurcharge"};
    for (int f = 0; f < kFields; ++f)
        job.m_vecExportField.push_back(f < 4 ? Column(QString::fromLatin1(money[f]), QStringLiteral("金额%1").arg(f))
                                             : Column(QStringLiteral("field%1").arg(f), QStringLiteral("字段%1").arg(f)));
    job.m_vecExportField.push_back(Column(QStringLiteral("proportion"), QStringLiteral("抵扣比例")));
    job.m_vecExportField.push_back(Column(QStringLiteral("deductionTax"), QStringLiteral("可抵扣税额")));
    InvFieldInfo goods = Column(QStringLiteral("invoiceLists"), QStringLiteral("明细"));
    InvFieldDetail detail;
    detail.CloudName = QStringLiteral("amount");
    detail.FieldName = QStringLiteral("明细金额");
    goods.vecDetail.push_back(detail);
    job.m_vecExportField.push_back(goods);
    job.m_vecExportField.push_back(Column(QStringLiteral("commodityName"), QStringLiteral("货物或应税劳务名称")));
    job.m_vecExportField.push_back(Column(QStringLiteral("taxRate"), QStringLiteral("税率")));
    for (int i = 0; i < g_invoices; ++i) {
        InvoiceInfo invoice;
        invoice.invoiceTypeCode = 10;
        for (int f = 0; f < kFields; ++f) {
            InvFieldInfo field = job.m_vecExportField[std::size_t(f)];
            field.strValue = f < 4 ? QString::number(100 + i % 977 + f / 10.0) : QStringLiteral("值%1-%2").arg(i).arg(f);
            invoice.val.push_back(field);
        }
        QStringList lines;
        for (int l = 0; l < kGoodsLines; ++l)
            lines << QStringLiteral("commodityName:办公用品%1&0_0&specificationModel:A4&0_0&unit:箱&0_0&quantity:%2"
                                    "&0_0&unitPrice:25.5&0_0&amount:%3&0_0&taxRate:0.13&0_0&tax:%4")
                         .arg(l).arg(l + 1).arg(25.5 * (l + 1)).arg(3.315 * (l + 1));
        InvFieldInfo goodsField;
        goodsField.CloudName = QStringLiteral("invoiceLists");
        goodsField.strValue = lines.join(QStringLiteral("&&"));
        invoice.val.push_back(goodsField);
        job.m_vecExportInvoices.push_back(invoice);
    }
    return job;
}

void PrepareOurs(bool byGoods)
{
    g_inputs->job = MakeJob(byGoods);
}

bool ExportOurs(bool byGoods, const QString& path)
{
    const ExportJob& job = g_inputs->job;
    FailureReporter failures;
    ExportWorkbook book(path, byGoods, failures);
    std::stop_source stop;
    const JobOutcome outcome = byGoods ? ExportExcelByRules(job, book, stop.get_token(), *g_inputs->progress, failures)
                                       : ExportExcel(job, book, stop.get_token(), *g_inputs->progress, failures);
    return outcome == JobOutcome::Completed && book.Save(path) && failures.Count() == 0;
}

// The library's cells, read back from our file, and its texts as it takes them (UTF-8), made in
// the round before its timer starts, as our job's records are.
bool PrepareLibrary(bool byGoods)
{
    platform::SpreadsheetReader reader;
    if (!reader.load(CellsPath(g_inputs->folder, byGoods)))
        return false;
    g_inputs->cells = reader.sheet();
    const platform::SpreadsheetSheet& sheet = g_inputs->cells;
    for (int row = 0; row <= sheet.lastRow(); ++row)
        for (int column = 0; column <= sheet.lastColumn(); ++column)
            if (sheet.cell(row, column).kind == platform::CellKind::Text)
                g_inputs->utf8Texts.push_back(sheet.cell(row, column).text.toStdString());
    return true;
}

// The library alone, constant memory, the same cells in the same order.
bool ExportWithTheLibrary(bool byGoods, const QString& path)
{
    const platform::SpreadsheetSheet& sheet = g_inputs->cells;
    std::size_t nextText = 0;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray folder = QFile::encodeName(g_inputs->folder);
    options.tmpdir = const_cast<char*>(folder.constData());
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, byGoods ? "货物明细" : "发票明细");
    lxw_format* percent = workbook_add_format(workbook);
    format_set_num_format_index(percent, 9);
    for (int row = 0; row <= sheet.lastRow(); ++row) {
        for (int column = 0; column <= sheet.lastColumn(); ++column) {
            const platform::SpreadsheetCell& cell = sheet.cell(row, column);
            if (cell.kind == platform::CellKind::Text)
                worksheet_write_string(worksheet, lxw_row_t(row), lxw_col_t(column), g_inputs->utf8Texts[nextText++].c_str(), nullptr);
            else if (cell.kind == platform::CellKind::Number)
                worksheet_write_number(worksheet, lxw_row_t(row), lxw_col_t(column), cell.number,
                                       cell.numberFormatId == 9 ? percent : nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// One round, in a process of its own: prepares its side untimed, runs it timed, and writes
// success, seconds and the growth of its resident memory over the timed start (kB, from the
// peak) to the pipe the bench handed it.
int RunRound(const char* side, bool byGoods, int pipeEnd, const QString& folder)
{
    Inputs inputs;
    g_inputs = &inputs;
    inputs.folder = folder;
    inputs.progress = std::make_unique<CDlgProgress>();
    const bool ours = std::strcmp(side, "ours") == 0;
    bool ok = true;
    if (ours)
        PrepareOurs(byGoods);
    else
        ok = PrepareLibrary(byGoods);
    const long startKb = ResidentKb();
    const auto start = std::chrono::steady_clock::now();
    ok = ok && (ours ? ExportOurs(byGoods, folder + QStringLiteral("/bench.xlsx"))
                     : ExportWithTheLibrary(byGoods, folder + QStringLiteral("/bench.xlsx")));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double figures[3] = {ok ? 1.0 : 0.0, seconds, double(usage.ru_maxrss - startKb)};
    const bool written = write(pipeEnd, figures, sizeof figures) == sizeof figures;
    g_inputs = nullptr;
    return written ? 0 : 1;
}

// Starts one round as a new process of this bench and takes its figures from the pipe.
void RunInNewProcess(benchmark::State& state, const char* side, bool byGoods, int invoices)
{
    double grownMb = 0;
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const std::string pipeEnd = std::to_string(pipeEnds[1]);
        const std::string count = std::to_string(invoices);
        const QByteArray folder = QFile::encodeName(g_folder->path());
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            const char* arguments[] = {"bench_excel_export", "--round", side, byGoods ? "goods" : "invoices",
                                       count.c_str(), pipeEnd.c_str(), folder.constData(), nullptr};
            execv("/proc/self/exe", const_cast<char* const*>(arguments));
            _exit(127);
        }
        close(pipeEnds[1]);
        double figures[3] = {0, 0, 0};
        const bool read = child > 0 && ::read(pipeEnds[0], figures, sizeof figures) == sizeof figures;
        close(pipeEnds[0]);
        if (child > 0)
            waitpid(child, nullptr, 0);
        if (!read || figures[0] != 1.0) {
            state.SkipWithError("the export failed");
            return;
        }
        state.SetIterationTime(figures[1]);
        grownMb = std::max(grownMb, figures[2] / 1024.0);
    }
    state.counters["grown_MB"] = grownMb;
}

// Writes, with our road, the cells files of g_invoices invoices the library's rounds read back.
bool WriteCellsFiles(const QString& folder)
{
    Inputs inputs;
    g_inputs = &inputs;
    inputs.folder = folder;
    inputs.progress = std::make_unique<CDlgProgress>();
    bool ok = true;
    for (const bool byGoods : {false, true}) {
        platform::SpreadsheetReader reader;
        PrepareOurs(byGoods);
        if (!ExportOurs(byGoods, CellsPath(folder, byGoods)) || !reader.load(CellsPath(folder, byGoods))) {
            ok = false;
            break;
        }
        std::printf("%d invoices, %s: %d rows x %d columns\n", g_invoices, byGoods ? "goods rows" : "invoice rows", reader.sheet().lastRow() + 1,
                    reader.sheet().lastColumn() + 1);
    }
    g_inputs = nullptr;
    return ok;
}

}  // namespace

constexpr int kSizes[] = {300, 3000};

// Both sides of both kinds of row at each size: "InvoiceRows300Ours", "GoodsRows3000Library" ...
void RegisterRounds()
{
    for (const int invoices : kSizes) {
        for (const bool byGoods : {false, true}) {
            for (const char* side : {"Ours", "Library"}) {
                const std::string name = std::string(byGoods ? "GoodsRows" : "InvoiceRows") + std::to_string(invoices) + side;
                const char* round = std::strcmp(side, "Ours") == 0 ? "ours" : "library";
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { RunInNewProcess(state, round, byGoods, invoices); })
                    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(byGoods ? 7 : 9)->ReportAggregatesOnly(true)->UseManualTime();
            }
        }
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 7 && std::strcmp(argv[1], "--round") == 0) {
        g_invoices = std::atoi(argv[4]);
        return RunRound(argv[2], std::strcmp(argv[3], "goods") == 0, std::atoi(argv[5]), QFile::decodeName(argv[6]));
    }
    cpu_set_t core;
    CPU_ZERO(&core);
    CPU_SET(sched_getcpu(), &core);
    sched_setaffinity(0, sizeof core, &core);
    QTemporaryDir folder;
    g_folder = &folder;
    for (const int invoices : kSizes) {
        g_invoices = invoices;
        if (!folder.isValid() || !WriteCellsFiles(folder.path())) {
            std::fprintf(stderr, "could not prepare the cells\n");
            return 1;
        }
    }
    RegisterRounds();
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const int invoices : kSizes) {
        for (const char* kind : {"InvoiceRows", "GoodsRows"}) {
            const std::string name = kind + std::to_string(invoices);
            reporter.PrintRatio((name + "Ours").c_str(), (name + "Library").c_str(), "at most 1.2");
        }
    }
    return 0;
}
