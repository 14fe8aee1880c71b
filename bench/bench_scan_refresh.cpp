// One refresh tick of the scan-and-compare dialog with 1,000 invoice cards and 1,000 scanned
// pages: the pairing of the refresh, both layouts handed to their grids (layout pass included)
// and one repaint of each grid on the offscreen platform. The reference is the 1,000 ms period of
// the timer the tick runs under; goal: a tick takes under a tenth of it (share_of_period < 0.1).
//
//   build/bench/bench_scan_refresh

#include "review/CListViewEX.h"
#include "review/ScanPageMatching.h"
#include "review/ScanRefreshTimerRule.h"
#include "BenchRatios.h"
#include "OffscreenWidgetBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kInvoices = 1000;
constexpr int kPages = 1000;
constexpr double kTimerPeriodMs = 1000.0;

const QString kQuota = QStringLiteral("定额发票");

// A bill card of invoice n: every tenth a quota invoice (stacking in threes), fee groups by n % 12.
ScanCardInfo InvoiceCard(int n)
{
    ScanCardInfo card;
    card.nId = 10'000 + n;
    const bool quota = n % 10 == 0;
    card.nInvType = quota ? 23 : 1;
    card.strInvType = quota ? kQuota : QStringLiteral("增值税电子普通发票");
    card.strInvCode = QStringLiteral("0441%1").arg(n * 7919 % 100000000, 8, 10, QLatin1Char('0'));
    card.strInvNumber = QStringLiteral("%1").arg(n * 104729 % 100000000, 8, 10, QLatin1Char('0'));
    card.strAmount = quota ? QString::number(10 * (n % 30 / 10 + 1)) : QString::number(n * 1.37 + 3, 'f', 2);
    card.strSalesName = QStringLiteral("深圳市第%1号商贸有限公司").arg(n % 500);
    card.strBillingDate = QStringLiteral("2026-%1-%2").arg(n % 12 + 1).arg(n % 28 + 1);
    card.strFeeType = QStringLiteral("费用类型%1").arg(n % 12);
    card.strCheckState = QStringLiteral("查验成功");
    card.nCheckState = 2;
    return card;
}

// 95 % of the pages are paper copies of invoices (with the service's amount format), the rest
// fit nothing; listed in a shuffled order.
std::vector<ScanCheckInfo> Pages()
{
    std::vector<ScanCheckInfo> pages;
    for (int i = 0; i < kPages; ++i) {
        const ScanCardInfo card = InvoiceCard(i);
        ScanCheckInfo page;
        page.scanId = 50'000 + i;
        page.invoiceTypeCode = card.nInvType;
        page.invoiceTypeText = card.strInvType;
        page.invoiceCode = card.strInvCode;
        page.invoiceNumber = i % 20 == 7 ? QStringLiteral("X") : card.strInvNumber;
        page.amountTax = card.strAmount + QStringLiteral("0");
        page.salesName = card.strSalesName;
        page.billingDate = card.strBillingDate;
        page.costType = card.strFeeType;
        page.examineStateCode = 2;
        page.examineStateText = card.strCheckState;
        pages.push_back(page);
    }
    std::mt19937 random(49);
    std::shuffle(pages.begin(), pages.end(), random);
    return pages;
}

struct Dialog
{
    Dialog()
    {
        window.resize(900, 800);
        auto* layout = new QHBoxLayout(&window);
        billPane = new CListViewEX(1655);
        paperPane = new CListViewEX(1656);
        layout->addWidget(billPane);
        layout->addWidget(paperPane);
        for (CListViewEX* pane : {billPane, paperPane}) {
            pane->OnInitialUpdate();
            pane->SetItemHeight(36);
        }
        paperPane->SetMode(2);
        for (int n = 0; n < kInvoices; ++n)
            billPane->AddCard(InvoiceCard(n));
        bill = billPane->GetGroups();
        scans = Pages();
        OpenScanLayouts(scans, paper, bill);
        window.show();
        QApplication::processEvents();
    }

    // What a refresh tick does after the fetch.
    void Tick()
    {
        rule.BeginTick(static_cast<int>(scans.size()));
        rule.FetchDone(0, true, scans);
        RefreshScanLayouts(scans, paper, bill);
        paperPane->SetGroups(paper);
        billPane->SetGroups(bill);
        (void)rule.EndTick(ScanRefreshTimerRule::kRefreshTimer);
        paperPane->viewport()->repaint();
        billPane->viewport()->repaint();
    }

    QWidget window;
    CListViewEX* billPane = nullptr;
    CListViewEX* paperPane = nullptr;
    std::vector<ScanCardGroup> bill;
    std::vector<ScanCardGroup> paper;
    std::vector<ScanCheckInfo> scans;
    ScanRefreshTimerRule rule;
};

double g_meanTickMs = 0;

void BM_RefreshTick(benchmark::State& state)
{
    Dialog dialog;
    double worstMs = 0;
    double totalMs = 0;
    int ticks = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        dialog.Tick();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
        ++ticks;
    }
    state.counters["mean_ms"] = totalMs / ticks;
    state.counters["worst_ms"] = worstMs;
    state.counters["share_of_period"] = totalMs / ticks / kTimerPeriodMs;
    state.counters["worst_share"] = worstMs / kTimerPeriodMs;
    g_meanTickMs = totalMs / ticks;
}

// The parts of a tick on their own, to see where its time goes.
void BM_RefreshMatchingOnly(benchmark::State& state)
{
    Dialog dialog;
    for (auto _ : state)
        RefreshScanLayouts(dialog.scans, dialog.paper, dialog.bill);
}

void BM_RepaintBothPanes(benchmark::State& state)
{
    Dialog dialog;
    dialog.Tick();
    for (auto _ : state) {
        dialog.paperPane->viewport()->repaint();
        dialog.billPane->viewport()->repaint();
    }
}

BENCHMARK(BM_RefreshTick)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMatchingOnly)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintBothPanes)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The budget is a tenth of the timer's period: the ratio below is the tick's mean time
    // against it, so "at most 1" is a tick under a tenth of the period.
    bench::PrintBudgetGoal("refresh tick, 1,000 cards and 1,000 pages, vs a tenth of the 1,000 ms period", "mean tick", g_meanTickMs,
                           kTimerPeriodMs / 10, "ms", "mean of 20 ticks");
    benchmark::Shutdown();
    return 0;
}
