// Invoice faces at their paper sizes (300 dpi) through InvoiceFaceRenderer::RenderImage, as the
// exports' MakeInvoiceImage draws them one after another on the export's worker thread, against
// the JPEG encoding (quality 80) of the same faces, the other half of that road, on the same
// thread. The exports draw faces on one thread only, so no goal is set on threads. 1,000 faces a
// round, five rounds a side, taking turns; medians. Goal: drawing a face costs at most its encoding.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_face_render
#include "BenchRatios.h"
#include "invoiceface/FacePaperSize.h"
#include "invoiceface/InvoiceFaceRenderer.h"
#include "uikit/FontSetup.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <benchmark/benchmark.h>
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

}  // namespace

BENCHMARK(BM_DrawFaces)->Iterations(kFaces)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeFaces)->Iterations(kFaces)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("drawing a face vs encoding it as JPEG", reporter.wall("BM_DrawFaces"), reporter.wall("BM_EncodeFaces"), "ms",
                     bench::Goal::AtMost(1.0), "one thread, per face; medians of 5 rounds a side, taking turns");
    benchmark::Shutdown();
    return 0;
}
