// Invoice faces at their paper sizes (300 dpi) through RenderImage, then JPEG at quality 80, as
// the exports make them: drawing alone, encoding alone, and both on one thread and on one
// thread per core. Goals: drawing a face costs at most its JPEG encoding; the threads reach
// 0.75 × cores the single thread's throughput.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_face_render
#include "invoiceface/FacePaperSize.h"
#include "invoiceface/InvoiceFaceRenderer.h"
#include "uikit/FontSetup.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <atomic>
#include <chrono>
#include <ctime>
#include <benchmark/benchmark.h>
#include <thread>
#include <vector>

namespace {

constexpr int kFaces = 1000;
const int kKinds[] = {1, 3, 11, 15, 20, 23, 25, 27, 99};

InvoiceInfo SampleOf(int code)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = code;
    const std::pair<const char*, const char*> fields[] = {
        {"invoiceCode", "011002100111"},     {"invoiceNumber", "12345678"},
        {"billingDate", "2024-03-01"},       {"purchaserName", "北京测试科技有限公司"},
        {"purchaserTaxNo", "91110108MA00000000"}, {"salesName", "上海样例商贸有限公司"},
        {"salesTaxNo", "91310000MA11111111"}, {"amountTax", "1130.00"},
        {"totalAmount", "1000.00"},          {"totalTax", "130.00"},
        {"amountTaxCN", "壹仟壹佰叁拾圆整"}, {"name", "张三"},
        {"timeGeton", "08:05"},              {"timeGetoff", "08:40"},
        {"mileage", "12.3"},                 {"licensePlate", "沪A12345"},
        {"flights", "from:PEK&0_0&to:SHA&0_0&carrier:CA&0_0&flightNumber:1501&0_0&date:2024-03-01&0_0&time:08:00"},
        {"invoiceLists", "commodityName:办公用品&0_0&quantity:2&0_0&unitPrice:250&0_0&amount:500&0_0&taxRate:0.13"
                         "&0_0&tax:65&&commodityName:打印纸&0_0&quantity:10&0_0&unitPrice:50&0_0&amount:500"},
    };
    for (const auto& [key, value] : fields) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        field.FieldName = field.CloudName;
        field.strValue = QString::fromUtf8(value);
        invoice.val.push_back(field);
    }
    return invoice;
}

// The benches live beside the program's folder, where the build puts the watermark picture.
void UseProgramWatermark(InvoiceFaceRenderer& renderer)
{
    renderer.SetWatermarkPath(QCoreApplication::applicationDirPath() + "/../bin/Images/MainFrame/WaterMark.png");
}

QImage Draw(InvoiceFaceRenderer& renderer, int index)
{
    const int code = kKinds[index % std::size(kKinds)];
    renderer.SetInvoiceInfo(SampleOf(code));
    return renderer.RenderImage(FacePaperSize(code).pixelsAt(300));
}

qint64 EncodeJpeg(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(80);
    writer.write(image);
    return buffer.size();
}

void BM_DrawFaces(benchmark::State& state)
{
    InvoiceFaceRenderer renderer;
    UseProgramWatermark(renderer);
    int index = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Draw(renderer, index++));
    state.SetItemsProcessed(state.iterations());
}

void BM_EncodeFaces(benchmark::State& state)
{
    InvoiceFaceRenderer renderer;
    UseProgramWatermark(renderer);
    std::vector<QImage> images;
    for (int kind = 0; kind < static_cast<int>(std::size(kKinds)); ++kind)
        images.push_back(Draw(renderer, kind));
    int index = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeJpeg(images[index++ % images.size()]));
    state.SetItemsProcessed(state.iterations());
}

// kFaces faces drawn and encoded by `threads` workers, each with its own renderer.
void BM_DrawAndEncode(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    // Busy cores = process CPU time / wall time: well under the thread count means waiting.
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&next, &state] {
                InvoiceFaceRenderer renderer;
                UseProgramWatermark(renderer);
                for (int i = next++; i < kFaces; i = next++) {
                    if (state.range(1) == 1)
                        benchmark::DoNotOptimize(Draw(renderer, i));
                    else
                        benchmark::DoNotOptimize(EncodeJpeg(Draw(renderer, i)));
                }
            });
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["busy_cores"] = (static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC) / wall;
}

}  // namespace

BENCHMARK(BM_DrawFaces)->Iterations(kFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFaces)->Iterations(kFaces)->Unit(benchmark::kMillisecond);
// Arguments: threads, and 0 to draw and encode or 1 to draw only.
BENCHMARK(BM_DrawAndEncode)
    ->Args({1, 0})
    ->Args({static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), 0})
    ->Args({1, 1})
    ->Args({static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
