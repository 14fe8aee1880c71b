// The Excel export of 300 and of 3,000 invoices (20 fields, 5 goods lines each, 25 sheet columns)
// through ExportExcel and ExportExcelByRules into an ExportWorkbook, as the export job runs them,
// against libxlsxwriter's own constant-memory loop writing the same cells (read back from our file
// beforehand; its texts made UTF-8 before its timer starts, as our job's records are made before
// ours). The amounts are what invoices hold: two decimals, the totals and taxes computed from the
// amounts in cents, so most of them are doubles the library writes with 16 digits
// (8896.69 as 8896.690000000001). A third pair writes 100,000 rows of 40 such numbers through an
// ExportWorkbook and through the library's constant-memory loop, for the peak memory of a long
// export. Each round is a new process of this bench (started with --round) that prepares the
// inputs of both sides alike, so both exports start from the same heap, and times its one side
// from the export's start to its file closed; the growth of that process's peak resident memory
// over the timed start is the side's memory ("grown_MB"). Our save syncs its file and the
// library's loop does not: the fsync of the library's file, timed alone after its round, is
// printed beside our total (a PART line). Every round runs on the core the bench started on, as
// the cores of a shared machine can differ in speed for minutes at a time.
// Nine rounds a side for the invoice rows, seven for the goods rows and three for the long export,
// taking turns in a shuffled order; medians.
// Goals: at most 1.2x the library's time at each size; the long export's peak growth at most 2x
// the library's; every amount of the exported workbooks read back as the import reads a number
// cell (its shortest decimal text) is the text the list shows.
#include "BenchRatios.h"
#include "export/ExportExcel.h"
#include "export/ExportExcelByRules.h"
#include "export/ExportJob.h"
#include "export/ExportWorkbook.h"
#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReader.h"
#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"

#include <QApplication>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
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

// An amount as the list shows it: the service's two-decimal figure, as its shortest text.
QString MoneyText(long long cents)
{
    return platform::ShortestFixedNotationText(double(cents) / 100.0);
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
        invoice.invoiceTypeCode = invoicekind::kVatElectronicOrdinary;
        // Goods lines first: their amounts add up to the invoice's.
        QStringList lines;
        long long amountCents = 0;
        long long taxCents = 0;
        for (int l = 0; l < kGoodsLines; ++l) {
            const long long priceCents = 100 + (i * 7919 + l * 104729) % 99900;
            const long long lineCents = priceCents * (l + 1);
            const long long lineTaxCents = std::llround(lineCents * 0.13);
            amountCents += lineCents;
            taxCents += lineTaxCents;
            lines << QStringLiteral("commodityName:办公用品%1&0_0&specificationModel:A4&0_0&unit:箱&0_0&quantity:%2"
                                    "&0_0&unitPrice:%3&0_0&amount:%4&0_0&taxRate:0.13&0_0&tax:%5")
                         .arg(l).arg(l + 1).arg(MoneyText(priceCents), MoneyText(lineCents), MoneyText(lineTaxCents));
        }
        const long long moneyCents[4] = {amountCents, amountCents + taxCents, taxCents, 1000 + (i * 31) % 9000};
        for (int f = 0; f < kFields; ++f) {
            InvFieldInfo field = job.m_vecExportField[std::size_t(f)];
            field.strValue = f < 4 ? MoneyText(moneyCents[f]) : QStringLiteral("值%1-%2").arg(i).arg(f);
            invoice.val.push_back(field);
        }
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

constexpr int kLongRows = 100000;
constexpr int kLongColumns = 40;

// The long export's numbers: two-decimal amounts, the same on both sides.
double LongValue(int row, int column)
{
    return double((std::int64_t(row) * kLongColumns + column) * 7919 % 10000000) / 100.0;
}

// 100,000 rows of 40 amounts through the export's workbook, as the export writes its rows.
bool ExportLongOurs(const QString& path)
{
    FailureReporter failures;
    ExportWorkbook book(path, false, failures);
    for (int column = 0; column < kLongColumns; ++column)
        book.SetHeader(column, QStringLiteral("金额%1").arg(column));
    const QString item = QStringLiteral("行");
    for (int row = 1; row <= kLongRows; ++row) {
        for (int column = 0; column < kLongColumns; ++column)
            book.AddNumber(column, LongValue(row, column));
        book.EndRow(item);
    }
    return book.Save(path) && failures.Count() == 0;
}

// The same cells by the library alone, in its constant-memory mode.
bool ExportLongWithTheLibrary(const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray folder = QFile::encodeName(g_inputs->folder);
    options.tmpdir = const_cast<char*>(folder.constData());
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "发票明细");
    for (int column = 0; column < kLongColumns; ++column)
        worksheet_write_string(worksheet, 0, lxw_col_t(column), QStringLiteral("金额%1").arg(column).toUtf8().constData(), nullptr);
    for (int row = 1; row <= kLongRows; ++row)
        for (int column = 0; column < kLongColumns; ++column)
            worksheet_write_number(worksheet, lxw_row_t(row), lxw_col_t(column), LongValue(row, column), nullptr);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
long StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Each side's memory is its own growth in its own process from the timed call's start: the
// kernel's peak resident size of this process (VmHWM) is reset to the resident size of the moment
// by writing "5" to /proc/self/clear_refs (proc(5), Linux 4.0 on), so the peak read after the call
// is the call's own, not the bench's start-up or the parent's whose peak an exec'd child inherits
// in ru_maxrss. False when the kernel refuses the reset; the growth is then unknown.
bool ResetPeakResident()
{
    const int file = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool reset = ::write(file, "5", 1) == 1;
    ::close(file);
    return reset;
}

// The seconds an fsync of the file at path takes, the file written and not yet synced: the part
// of our save the library's loop does not do. -1 when it fails.
double SyncSeconds(const QString& path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const bool synced = ::fsync(file) == 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(file);
    return synced ? seconds : -1;
}

// One round, in a process of its own. Both sides prepare both inputs in the same order, whichever
// side the round times, so each export starts from the same heap: neither meets free memory left
// by a preparation the other lacks. Then the round's side runs timed, and the round writes to the
// pipe the bench handed it: success, seconds, the growth of the resident memory from the timed
// start to its peak (kB, -1 when unknown) and, for the library's file, the seconds an fsync of it
// takes alone (our save syncs its file; 0 where not measured).
int RunRound(const char* side, const char* kind, int pipeEnd, const QString& folder)
{
    Inputs inputs;
    g_inputs = &inputs;
    inputs.folder = folder;
    inputs.progress = std::make_unique<CDlgProgress>();
    const bool ours = std::strcmp(side, "ours") == 0;
    const bool isLong = std::strcmp(kind, "long") == 0;
    const bool byGoods = std::strcmp(kind, "goods") == 0;
    bool ok = true;
    // The long export prepares nothing: each side makes its numbers as it writes them.
    if (!isLong) {
        PrepareOurs(byGoods);
        ok = PrepareLibrary(byGoods);
    }
    const QString path = folder + QStringLiteral("/bench-%1.xlsx").arg(getpid());
    const bool peakReset = ResetPeakResident();
    const long startKb = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    if (isLong)
        ok = ok && (ours ? ExportLongOurs(path) : ExportLongWithTheLibrary(path));
    else
        ok = ok && (ours ? ExportOurs(byGoods, path) : ExportWithTheLibrary(byGoods, path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakKb = StatusKb("VmHWM:");
    const double grownKb = peakReset && startKb >= 0 && peakKb >= 0 ? double(std::max(peakKb - startKb, 0L)) : -1.0;
    const double syncSeconds = ok && !ours && !isLong ? SyncSeconds(path) : 0.0;
    QFile::remove(path);
    const double figures[4] = {ok && syncSeconds >= 0 ? 1.0 : 0.0, seconds, grownKb, syncSeconds};
    const bool written = write(pipeEnd, figures, sizeof figures) == sizeof figures;
    g_inputs = nullptr;
    return written ? 0 : 1;
}

// The largest growth of resident memory each run saw, in MB, by run name; -1 when a round could
// not tell it.
std::map<std::string, double> g_grownMb;
// The seconds an fsync of the library's file took alone, every round's, by run name.
std::map<std::string, std::vector<double>> g_syncSeconds;

// Starts one round as a new process of this bench and takes its figures from the pipe.
void RunInNewProcess(benchmark::State& state, const std::string& name, const char* side, const char* kind, int invoices)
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
            const char* arguments[] = {"bench_excel_export", "--round", side, kind,
                                       count.c_str(), pipeEnd.c_str(), folder.constData(), nullptr};
            execv("/proc/self/exe", const_cast<char* const*>(arguments));
            _exit(127);
        }
        close(pipeEnds[1]);
        double figures[4] = {0, 0, 0, 0};
        const bool read = child > 0 && ::read(pipeEnds[0], figures, sizeof figures) == sizeof figures;
        close(pipeEnds[0]);
        if (child > 0)
            waitpid(child, nullptr, 0);
        if (!read || figures[0] != 1.0) {
            state.SkipWithError("the export failed");
            return;
        }
        state.SetIterationTime(figures[1]);
        grownMb = figures[2] < 0 || grownMb < 0 ? -1.0 : std::max(grownMb, figures[2] / 1024.0);
        if (figures[3] > 0)
            g_syncSeconds[name].push_back(figures[3]);
    }
    state.counters["grown_MB"] = grownMb;
    g_grownMb[name] = grownMb;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Amounts of the exported workbooks read back as the import reads a number cell, against the
// texts the list shows: how many were compared and how many differed.
int g_amountsCompared = 0;
int g_amountsDiffering = 0;

// Every number in an amount column of the sheet ("金额…" and the goods list's "明细金额") read as
// the import reads it must be one of the amounts the list shows.
void CompareAmounts(const platform::SpreadsheetSheet& sheet, const ExportJob& job)
{
    std::set<QString> shown;
    for (const InvoiceInfo& invoice : job.m_vecExportInvoices) {
        for (const InvFieldInfo& field : invoice.val) {
            if (field.CloudName == QStringLiteral("invoiceLists")) {
                for (const QString& cell : field.strValue.split(QRegularExpression(QStringLiteral("&&|&0_0&"))))
                    if (cell.startsWith(QStringLiteral("amount:")))
                        shown.insert(cell.mid(7));
            } else if (field.strOtherName.startsWith(QStringLiteral("金额"))) {
                shown.insert(field.strValue);
            }
        }
    }
    for (int column = 0; column <= sheet.lastColumn(); ++column) {
        const QString heading = sheet.cell(0, column).text;
        if (!heading.startsWith(QStringLiteral("金额")) && heading != QStringLiteral("明细金额"))
            continue;
        for (int row = 1; row <= sheet.lastRow(); ++row) {
            const platform::SpreadsheetCell& cell = sheet.cell(row, column);
            if (cell.kind != platform::CellKind::Number)
                continue;
            ++g_amountsCompared;
            if (!shown.count(platform::ShortestFixedNotationText(cell.number))) {
                if (++g_amountsDiffering <= 5)
                    std::printf("amount read back as %s is no amount of the list\n", qPrintable(platform::ShortestFixedNotationText(cell.number)));
            }
        }
    }
}

// Writes, with our road, the cells files of g_invoices invoices the library's rounds read back,
// and compares their amounts with the list's.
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
        CompareAmounts(reader.sheet(), inputs.job);
        std::printf("%d invoices, %s: %d rows x %d columns\n", g_invoices, byGoods ? "goods rows" : "invoice rows", reader.sheet().lastRow() + 1,
                    reader.sheet().lastColumn() + 1);
    }
    g_inputs = nullptr;
    return ok;
}

}  // namespace

constexpr int kSizes[] = {300, 3000};

// Both sides of both kinds of row at each size: "InvoiceRows300Ours", "GoodsRows3000Libxlsxwriter" ...,
// and both sides of the long export.
void RegisterRounds()
{
    auto add = [](const std::string& name, const char* side, const char* kind, int invoices, int rounds) {
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { RunInNewProcess(state, name, side, kind, invoices); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(rounds)->ReportAggregatesOnly(true)->UseManualTime();
    };
    for (const int invoices : kSizes) {
        for (const bool byGoods : {false, true}) {
            for (const char* side : {"Ours", "Libxlsxwriter"}) {
                const std::string name = std::string(byGoods ? "GoodsRows" : "InvoiceRows") + std::to_string(invoices) + side;
                add(name, std::strcmp(side, "Ours") == 0 ? "ours" : "library", byGoods ? "goods" : "invoices", invoices, byGoods ? 7 : 9);
            }
        }
    }
    add("LongExport100kOurs", "ours", "long", 0, 3);
    add("LongExport100kLibxlsxwriter", "library", "long", 0, 3);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 7 && std::strcmp(argv[1], "--round") == 0) {
        g_invoices = std::atoi(argv[4]);
        return RunRound(argv[2], argv[3], std::atoi(argv[5]), QFile::decodeName(argv[6]));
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
            reporter.PrintRatio((name + "Ours").c_str(), (name + "Libxlsxwriter").c_str(), "at most 1.2");
            // Our save syncs the file before it takes the user's name; the library's loop does not.
            const double sync = Median(g_syncSeconds[name + "Libxlsxwriter"]);
            bench::PrintPartLine(name + "Ours: fsync of the written file alone", sync * 1000.0, "ms", reporter.wall((name + "Ours").c_str()),
                                 "median over the libxlsxwriter rounds' files, each synced once after its timed export");
        }
    }
    reporter.PrintRatio("LongExport100kOurs", "LongExport100kLibxlsxwriter");
    const double oursMb = g_grownMb["LongExport100kOurs"];
    const double libraryMb = g_grownMb["LongExport100kLibxlsxwriter"];
    bench::PrintGoalLine("peak memory growth of a 100,000 x 40 number export", "ours", oursMb, "libxlsxwriter", libraryMb, "MB",
                         bench::Goal::AtMost(2.0),
                         oursMb < 0 || libraryMb < 0
                             ? "growth unknown: the kernel refused to reset the peak resident size"
                             : "each side's own peak resident size (VmHWM, reset at the timed start) over its resident size then, largest of 3 "
                               "fresh rounds a side, both in constant-memory mode");
    std::printf("GOAL exported amounts read back by the import as the list's text | compared %d | differing %d | goal 0 differing | %s | %s\n",
                g_amountsCompared, g_amountsDiffering, g_amountsCompared > 0 && g_amountsDiffering == 0 ? "met" : "not met",
                bench::MachineNote().c_str());
    return 0;
}
