// The report list against QTableWidget with 100,000 invoice rows of 20 columns: fill time, heap
// growth, and frame times of a page-by-page scroll from top to bottom, on the offscreen platform.
// Goal: the report list fills at least 5x faster with less than half the memory, and no scroll
// frame takes over 16 ms.
//
//   build/bench/bench_report_list [--benchmark_filter=...]

#include "uikit/CListCtrlCl.h"
#include "OffscreenWidgetBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100'000;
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
        all.reserve(static_cast<size_t>(kRows) * kColumns);
        for (int row = 0; row < kRows; ++row)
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

void FillReportList(CListCtrlCl& list)
{
    for (int row = 0; row < kRows; ++row) {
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
void FillTableWidgetByRows(QTableWidget& table)
{
    for (int row = 0; row < kRows; ++row) {
        table.insertRow(row);
        FillTableWidgetRow(table, row);
    }
    QApplication::processEvents();
}

// All rows first, then the items: the quickest way to fill a QTableWidget.
void FillTableWidgetSized(QTableWidget& table)
{
    table.setRowCount(kRows);
    for (int row = 0; row < kRows; ++row)
        FillTableWidgetRow(table, row);
    QApplication::processEvents();
}

template <typename Make, typename Fill>
void MeasureFill(benchmark::State& state, Make make, Fill fill)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto widget = make();
        malloc_trim(0);
        const size_t before = HeapInUse();
        state.ResumeTiming();
        fill(*widget);
        state.PauseTiming();
        state.counters["heap_MB"] = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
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
void MeasureScroll(benchmark::State& state, Make make, Fill fill)
{
    auto widget = make();
    fill(*widget);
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
        while (bar->value() < bar->maximum()) {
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
        }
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
}

void BM_FillReportList(benchmark::State& state) { MeasureFill(state, MakeReportList, FillReportList); }
void BM_FillTableWidgetByRows(benchmark::State& state) { MeasureFill(state, MakeTableWidget, FillTableWidgetByRows); }
void BM_FillTableWidgetSized(benchmark::State& state) { MeasureFill(state, MakeTableWidget, FillTableWidgetSized); }
void BM_ScrollReportList(benchmark::State& state) { MeasureScroll(state, MakeReportList, FillReportList); }
void BM_ScrollTableWidget(benchmark::State& state) { MeasureScroll(state, MakeTableWidget, FillTableWidgetSized); }

BENCHMARK(BM_FillReportList)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTableWidgetByRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTableWidgetSized)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollReportList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollTableWidget)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenWidgetBenchmarks(argc, argv, [] { Texts(); });
}
