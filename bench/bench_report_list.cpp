// CListCtrlCl, the report list every invoice and bill page shows its records in, against
// QTableWidget with 20 invoice columns, on the offscreen platform: filling 10,000 rows the way a
// page fills its list (InsertItem, then SetItemText per column, every seventh row coloured) with
// the heap it takes, and the frames of a page-by-page scroll from top to bottom at the row count a
// page shows (35, the invoice pages' page size) and at 10,000 rows. Goals: the report list fills at
// least 5x faster with at most half the memory; no scroll frame of the report list over 16 ms.
//
//   build/bench/bench_report_list [--benchmark_filter=...]
#include "uikit/CListCtrlCl.h"
#include "BenchRatios.h"
#include "uikit/FontSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxRows = 10'000;
constexpr int kPageRows = 35;
constexpr double kFrameBudgetMs = 16.0;
constexpr int kColumns = 20;

const QStringList& ColumnTitles()
{
    static const QStringList titles = {
        "序号", "发票代码", "发票号码", "开票日期", "金额", "税额", "价税合计", "销方名称", "销方税号",
        "购方名称", "购方税号", "发票类型", "校验码", "机器编号", "备注", "收款人", "复核", "开票人",
        "状态", "上传时间"};
    return titles;
}

// A distinct text per cell, shaped like the invoice lists' cells.
QString CellText(int row, int column)
{
    switch (column % 10) {
    case 0: return QString::number(row + 1);
    case 1: return QStringLiteral("0441%1").arg(row * 7919 % 100000000, 8, 10, QLatin1Char('0'));
    case 2: return QStringLiteral("%1").arg(row * 104729 % 100000000, 8, 10, QLatin1Char('0'));
    case 3: return QStringLiteral("2026-%1-%2").arg(row % 12 + 1, 2, 10, QLatin1Char('0')).arg(row % 28 + 1, 2, 10, QLatin1Char('0'));
    case 4: return QString::number((row % 99991) * 1.37 + column, 'f', 2);
    case 5: return QStringLiteral("深圳市第%1号商贸有限公司").arg(row % 5000);
    case 6: return QStringLiteral("91440300%1X").arg(row, 9, 10, QLatin1Char('0'));
    case 7: return QStringLiteral("增值税电子普通发票");
    case 8: return QStringLiteral("已查验 %1").arg(row % 3);
    default: return QStringLiteral("备注%1").arg(row);
    }
}

// Every text made once before any measuring, so both widgets are timed on putting texts in, not
// on making them (the table widget shares them, which only flatters its memory figure).
const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> all;
        all.reserve(static_cast<size_t>(kMaxRows) * kColumns);
        for (int row = 0; row < kMaxRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                all.push_back(CellText(row, column));
        return all;
    }();
    return texts;
}

const QString& Text(int row, int column)
{
    return Texts()[static_cast<size_t>(row) * kColumns + static_cast<size_t>(column)];
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ShowAndSettle(QWidget& widget)
{
    widget.resize(1280, 800);
    widget.show();
    QApplication::processEvents();
}

std::unique_ptr<CListCtrlCl> MakeReportList()
{
    auto list = std::make_unique<CListCtrlCl>();
    list->SetExtendedStyle(0x35);
    list->SetHeaderHeight(24);
    list->SetRowHeight(24);
    list->SetFontSize(12, 0);
    for (int column = 0; column < kColumns; ++column)
        list->InsertColumn(column, ColumnTitles().at(column), CListCtrlCl::kFormatLeft, 110);
    ShowAndSettle(*list);
    return list;
}

void FillReportList(CListCtrlCl& list, int rows)
{
    for (int row = 0; row < rows; ++row) {
        list.InsertItem(row, Text(row, 0));
        for (int column = 1; column < kColumns; ++column)
            list.SetItemText(row, column, Text(row, column));
        if (row % 7 == 0)
            list.SetRowTextColor(row, QColor(200, 10, 10));
    }
    QApplication::processEvents();
}

std::unique_ptr<QTableWidget> MakeTableWidget()
{
    auto table = std::make_unique<QTableWidget>(0, kColumns);
    table->setHorizontalHeaderLabels(ColumnTitles());
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; column < kColumns; ++column)
        table->setColumnWidth(column, 110);
    ShowAndSettle(*table);
    return table;
}

// The items of one row; every seventh row in red.
void FillTableWidgetRow(QTableWidget& table, int row)
{
    for (int column = 0; column < kColumns; ++column) {
        auto* item = new QTableWidgetItem(Text(row, column));
        if (row % 7 == 0)
            item->setForeground(QColor(200, 10, 10));
        table.setItem(row, column, item);
    }
}

// Row by row, as a screen appends invoices.
void FillTableWidgetByRows(QTableWidget& table, int rows)
{
    for (int row = 0; row < rows; ++row) {
        table.insertRow(row);
        FillTableWidgetRow(table, row);
    }
    QApplication::processEvents();
}

// All rows first, then the items: the quickest way to fill a QTableWidget.
void FillTableWidgetSized(QTableWidget& table, int rows)
{
    table.setRowCount(rows);
    for (int row = 0; row < rows; ++row)
        FillTableWidgetRow(table, row);
    QApplication::processEvents();
}

std::map<std::string, double> g_heapMb;
std::map<std::string, double> g_worstFrameMs;

template <typename Make, typename Fill>
void MeasureFill(benchmark::State& state, const std::string& label, Make make, Fill fill)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto widget = make();
        malloc_trim(0);
        const size_t before = HeapInUse();
        state.ResumeTiming();
        fill(*widget, rows);
        state.PauseTiming();
        state.counters["heap_MB"] = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
        g_heapMb[label] = state.counters["heap_MB"];
        widget.reset();
        state.ResumeTiming();
    }
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct FrameStats {
    double mean = 0;
    double p99 = 0;
    double max = 0;
};

FrameStats Summarise(std::vector<double> frames)
{
    FrameStats stats;
    if (frames.empty())
        return stats;
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double frame : frames)
        sum += frame;
    stats.mean = sum / static_cast<double>(frames.size());
    stats.p99 = frames[frames.size() * 99 / 100];
    stats.max = frames.back();
    return stats;
}

// Page by page from the top to the bottom, each frame painted at once. Wall-clock frame times
// include whatever else the machine runs; the thread's CPU time per frame is what painting costs.
template <typename Make, typename Fill>
void MeasureScroll(benchmark::State& state, const std::string& label, Make make, Fill fill)
{
    const int rows = int(state.range(0));
    auto widget = make();
    fill(*widget, rows);
    QScrollBar* bar = widget->verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> cpuFrames;
    std::vector<double> bestFrames;
    for (auto _ : state) {
        frames.clear();
        cpuFrames.clear();
        bestFrames.clear();
        bar->setValue(0);
        widget->viewport()->repaint();
        // One screen of rows scrolls no page at all: its frame is the list painted afresh.
        do {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = ThreadCpuMs();
            bar->setValue(bar->value() + bar->pageStep());
            widget->viewport()->repaint();
            cpuFrames.push_back(ThreadCpuMs() - cpuStart);
            frames.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            // The same frame twice more: the quickest of the three is what painting it costs
            // when nothing else on the machine gets in the way.
            double best = frames.back();
            for (int again = 0; again < 2; ++again) {
                timer.restart();
                widget->viewport()->repaint();
                best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
            }
            bestFrames.push_back(best);
        } while (bar->value() < bar->maximum());
    }
    const FrameStats wall = Summarise(frames);
    const FrameStats cpu = Summarise(cpuFrames);
    const FrameStats best = Summarise(bestFrames);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["over_16ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; }));
    state.counters["mean_ms"] = wall.mean;
    state.counters["p99_ms"] = wall.p99;
    state.counters["max_ms"] = wall.max;
    state.counters["cpu_max_ms"] = cpu.max;
    state.counters["best3_mean_ms"] = best.mean;
    state.counters["best3_max_ms"] = best.max;
    g_worstFrameMs[label + "/" + std::to_string(rows)] = wall.max;
}

void BM_FillReportList(benchmark::State& state) { MeasureFill(state, "report list", MakeReportList, FillReportList); }
void BM_FillTableWidgetByRows(benchmark::State& state) { MeasureFill(state, "table by rows", MakeTableWidget, FillTableWidgetByRows); }
void BM_FillTableWidgetSized(benchmark::State& state) { MeasureFill(state, "table sized", MakeTableWidget, FillTableWidgetSized); }
void BM_ScrollReportList(benchmark::State& state) { MeasureScroll(state, "report list", MakeReportList, FillReportList); }
void BM_ScrollTableWidget(benchmark::State& state) { MeasureScroll(state, "table", MakeTableWidget, FillTableWidgetSized); }

BENCHMARK(BM_FillReportList)->Arg(kMaxRows)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTableWidgetByRows)->Arg(kMaxRows)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTableWidgetSized)->Arg(kMaxRows)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollReportList)->Arg(kPageRows)->Arg(kMaxRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollTableWidget)->Arg(kPageRows)->Arg(kMaxRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    Texts();
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("fill 10,000 rows vs QTableWidget row by row", reporter.wall("BM_FillReportList"),
                     reporter.wall("BM_FillTableWidgetByRows"), "ms", bench::Goal::AtMost(0.2), "medians of 5 rounds a side, taking turns");
    bench::PrintGoal("heap of 10,000 rows vs QTableWidget", g_heapMb["report list"], g_heapMb["table by rows"], "MB",
                     bench::Goal::AtMost(0.5));
    for (const int rows : {kPageRows, kMaxRows}) {
        const std::string name = "report list/" + std::to_string(rows);
        bench::PrintBudgetGoal("worst scroll frame of the report list, " + std::to_string(rows) + " rows", "worst", g_worstFrameMs[name],
                               kFrameBudgetMs, "ms", "wall time of each page step painted at once");
    }
    benchmark::Shutdown();
    return 0;
}
