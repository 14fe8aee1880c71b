// A bill's invoice list under polling: one reading tick applying a re-read of 2,000 invoices in
// which one invoice's check state changed, against showing the same bill afresh (every row
// written again), on the offscreen platform. Goal: the tick at least 20x faster.
//
//   build/bench/bench_bill_list_tick

#include "BenchRatios.h"
#include "OffscreenWidgetBenchMain.h"

#include "foundation/CGlobalConfig.h"
#include "reimburse/CViewExpenseList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sets both the length of the list and the row that changes: PollingTick alters index kInvoices /
// 2, here 1000, whose invId is 1001.
constexpr int kInvoices = 2000;

TitleFieldInfo Column(const char* key, const char* title, int position)
{
    TitleFieldInfo field;
    field.FieldNameEN = QString::fromUtf8(key);
    field.FieldNameCN = QString::fromUtf8(title);
    field.strVisible = QStringLiteral("00100");
    field.bShow = 4;
    // The position is zero-padded to three digits behind a fixed prefix, so text order equals
    // numeric order: 2 gives "000000002" and 11 gives "000000011".
    field.OrderIndex = QStringLiteral("000000%1").arg(position, 3, 10, QLatin1Char('0'));
    return field;
}

// Everything derives from the index, so each call builds the same list and both runs start from
// equal data.
std::vector<InvoiceInfo> Invoices()
{
    std::vector<InvoiceInfo> invoices;
    for (int i = 0; i < kInvoices; ++i) {
        InvoiceInfo invoice;
        invoice.invId = i + 1;
        invoice.invoiceTypeCode = invoicekind::kVatSpecial;
        invoice.examineStateCode = 2;
        invoice.examineStateText = QStringLiteral("审核成功");
        invoice.costType = QStringLiteral("办公费");
        // Two decimals are kept, so i = 1 gives "1.50" and i = 1999 gives "2998.50"; the same text
        // also serves as totalAmount below.
        invoice.trueAmount = QString::number(i * 1.5, 'f', 2);
        invoice.invoiceTexts[InvoiceText::totalAmount] = invoice.trueAmount;
        invoice.cause = QStringLiteral("第%1张发票的事由").arg(i);
        invoice.reimbursementStateCode = 1;
        invoice.reimbursementStateText = QStringLiteral("未提交");
        invoice.collectionTypeText = QStringLiteral("图片导入");
        for (const char* key : {"sellerName", "invoiceNumber"}) {
            InvFieldInfo field;
            field.CloudName = QString::fromUtf8(key);
            field.strValue = QStringLiteral("%1-%2").arg(QString::fromUtf8(key)).arg(i);
            invoice.val.push_back(field);
        }
        invoices.push_back(invoice);
    }
    return invoices;
}

// The starting point of both runs: a shown view holding the full bill, while bill stays behind as
// the source of their copies. It creates a widget, so a QApplication must exist first.
struct ShownBill {
    ShownBill()
    {
        view.resize(900, 700);
        view.show();
        bill.bid = 7;
        bill.userName = QStringLiteral("赵磊");
        bill.reimbursementStateCode = 1;
        bill.invoices = Invoices();
        view.m_vecAllInvoices = bill.invoices;
        view.SetBill(bill);
    }
    CViewExpenseList view;
    ReimbBillInfo bill;
};

// Fills the global column configuration; main calls it before any benchmark builds a view.
void PrepareColumns()
{
    theConfig.m_vecTitleField = {Column("index", "序号", 1),         Column("invoiceType", "发票类型", 2),
                                 Column("examineState", "审核状态", 3), Column("costType", "费用类型", 4),
                                 Column("totalAmount", "金额", 5),     Column("trueAmount", "实报金额", 6),
                                 Column("cause", "事由", 7),           Column("reimbursementState", "报销状态", 8),
                                 Column("collectionType", "采集方式", 9), Column("sellerName", "销方名称", 10),
                                 Column("invoiceNumber", "发票号码", 11)};
}

void PollingTick(benchmark::State& state)
{
    ShownBill shown;
    std::vector<InvoiceInfo> fresh = shown.bill.invoices;
    double cpu = 0;
    int flip = 0;
    for (auto _ : state) {
        // The service finished checking one invoice (alternately, so every tick sees a change).
        // The worker hands its vectors over by move; making them is not the tick's work.
        state.PauseTiming();
        // flip starts at 0, so the first tick writes 1 over the 2 from Invoices(), the next writes
        // 2, and so on. Each value differs from the one applied before it, even in the first
        // iteration of a new ShownBill.
        fresh[kInvoices / 2].examineStateCode = (flip++ % 2) ? 2 : 1;
        // Two separate copies, because the call gives both vectors away and fresh must survive for
        // the next tick.
        std::vector<InvoiceInfo> read = fresh;
        std::vector<InvoiceInfo> all = fresh;
        state.ResumeTiming();
        // Pausing the benchmark's timer does not stop the process's CPU clock, so CPU time is
        // summed around the call alone, leaving the copies out.
        const double start = bench::CpuSeconds(RUSAGE_SELF);
        shown.view.ApplyCheckResults(std::move(read), std::move(all));
        cpu += bench::CpuSeconds(RUSAGE_SELF) - start;
    }
    bench::ReportCpu(state, cpu);
}
BENCHMARK(PollingTick)->Unit(benchmark::kMillisecond);

void FullRefill(benchmark::State& state)
{
    ShownBill shown;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new copy each time, since SetBill receives it by move and shown.bill must stay whole
        // for later iterations.
        ReimbBillInfo bill = shown.bill;
        state.ResumeTiming();
        const double start = bench::CpuSeconds(RUSAGE_SELF);
        shown.view.SetBill(std::move(bill));
        cpu += bench::CpuSeconds(RUSAGE_SELF) - start;
    }
    bench::ReportCpu(state, cpu);
}
BENCHMARK(FullRefill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    PrepareColumns();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The slower road is the numerator, so the ratio reads as a speedup: 50 ms against 2 ms gives
    // 25, which meets the goal. The names must match the benchmark functions, by which the
    // reporter files its times. The verdict is only printed; the exit status stays 0 either way.
    reporter.PrintRatio("FullRefill", "PollingTick", "at least 20");
    benchmark::Shutdown();
    return 0;
}
