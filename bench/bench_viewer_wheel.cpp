// Viewing a scan: loading a 2480 x 3508 colour JPEG into the picture against Qt's own decode of
// the same file (goal: at most 1.1x), and wheel zooming on a 1000 x 800 viewer, 40 notches in
// then 40 out, each a wheel event and a synchronous repaint, on a 2480 x 3508 bi-level scan, a
// colour scan and a 12 MP photo (goal: no frame over 16 ms; the worst frame against the 16 ms
// budget). On the offscreen platform.
#include "BenchRatios.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include "OffscreenWidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr QSize kViewer(1000, 800);
constexpr double kFrameBudgetMs = 16.0;

// The three picture files live in a temporary folder that is removed together with this object, so
// it has to outlast every benchmark that reads them.
struct Inputs {
    QTemporaryDir folder;
    QString colour, bilevel, photo;

    Inputs()
    {
        QImage scan(2480, 3508, QImage::Format_RGB888);
        scan.fill(QColor(250, 246, 238));
        {
            // The inner block ends the painter before the scan is saved and converted, so no
            // painter is still active on the image.
            QPainter painter(&scan);
            // The fixed seed gives the same boxes on each run, which keeps timings comparable.
            QRandomGenerator random(3);
            painter.setPen(QColor(40, 40, 90));
            // The boxes stay on the page: the last column starts at 100 + 29 x 75 = 2275 and is at
            // most 59 wide, and the last row starts at 100 + 299 x 11 = 3389.
            for (int line = 0; line < 300; ++line)
                for (int word = 0; word < 30; ++word)
                    painter.drawRect(100 + word * 75, 100 + line * 11, 20 + int(random.bounded(40)), 6);
        }
        colour = folder.path() + "/colour.jpg";
        scan.save(colour, "jpeg", 75);
        bilevel = folder.path() + "/bilevel.tif";
        // Thresholding turns the light paper white and the dark outlines black, without the dot
        // patterns that diffuse dithering would add.
        scan.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(bilevel, "tiff");
        QImage picture(4000, 3000, QImage::Format_RGB888);
        QRandomGenerator random(11);
        for (int y = 0; y < picture.height(); ++y) {
            uchar* row = picture.scanLine(y);
            // x counts bytes, so x / 3 is the pixel column and the three channels share one
            // gradient, with separate noise for each byte. The largest value is (3999 + 2999) / 30
            // + 15 = 248, which fits a byte without wrapping.
            for (int x = 0; x < picture.width() * 3; ++x)
                row[x] = uchar((x / 3 + y) / 30 + random.bounded(16));
        }
        photo = folder.path() + "/photo.jpg";
        picture.save(photo, "jpeg", 90);
    }
};

// The files are made on the first call; main makes that call before the benchmarks, so drawing and
// saving them is not timed.
Inputs& TheInputs()
{
    static Inputs inputs;
    return inputs;
}

// Worst frame in ms by picture name. A wheel benchmark that a filter leaves out adds no entry, so
// main prints no goal line for it.
std::map<std::string, double> g_worstFrame;

void OursLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // A new picture object for each pass keeps one load from reusing what an earlier one left
        // in it.
        CRawImage image;
        if (image.Load(TheInputs().colour) != 0) state.SkipWithError("load failed");
    }
}

void QtDecode(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(TheInputs().colour);
        if (reader.read().isNull()) state.SkipWithError("decode failed");
    }
}

void WheelFrames(benchmark::State& state, const QString& path, const std::string& name)
{
    CPageBillInputShowImage page;
    page.resize(kViewer);
    ShowExposed(page);
    page.SetImage(path, 0, 0, 0, 1.0);
    page.repaint();  // the first paint, before the wheel turns
    double worst = 0;
    int notch = 0;
    for (auto _ : state) {
        // Notches 0 to 39 give 40-notch block 0 and +120, notches 40 to 79 give block 1 and -120.
        // In Qt 120 is one step of an ordinary wheel.
        const int delta = (notch++ / 40) % 2 == 0 ? 120 : -120;
        const QPointF at(400, 300);
        QElapsedTimer timer;
        timer.start();
        QWheelEvent event(at, page.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent returns only after the viewer has handled the notch, and repaint draws at once
        // instead of queueing an update, so the timer covers the whole frame.
        QApplication::sendEvent(&page, &event);
        page.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        // The worst frame is kept apart because the benchmark's mean would hide a single slow one.
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["max_frame_ms"] = worst;
    g_worstFrame[name] = worst;
}

void WheelBilevel(benchmark::State& state) { WheelFrames(state, TheInputs().bilevel, "bi-level scan"); }
void WheelColour(benchmark::State& state) { WheelFrames(state, TheInputs().colour, "colour scan"); }
void WheelPhoto(benchmark::State& state) { WheelFrames(state, TheInputs().photo, "12 MP photo"); }

}  // namespace

BENCHMARK(OursLoad)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(QtDecode)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
// 80 passes are one full cycle of 40 notches in and 40 out. Manual time makes the benchmark use
// the frame times handed to SetIterationTime, in seconds.
BENCHMARK(WheelBilevel)->Unit(benchmark::kMillisecond)->Iterations(80)->UseManualTime();
BENCHMARK(WheelColour)->Unit(benchmark::kMillisecond)->Iterations(80)->UseManualTime();
BENCHMARK(WheelPhoto)->Unit(benchmark::kMillisecond)->Iterations(80)->UseManualTime();

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this has to come first; a
    // platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TheInputs();
    bench::RatioReporter reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("scan load (2480 x 3508 JPEG) vs Qt's decode", reporter.wall("OursLoad"), reporter.wall("QtDecode"), "ms",
                     bench::Goal::AtMost(1.1));
    // The budget stands as the reference, so a limit of 1.0 means 16 ms: a worst frame of 12 ms is
    // 0.75 of it. The map hands out the names in sorted order, not in the order the benchmarks
    // ran.
    for (const auto& [name, worst] : g_worstFrame)
        bench::PrintGoalLine("worst wheel frame, " + name, "worst", worst, "budget", kFrameBudgetMs, "ms",
                             bench::Goal::AtMost(1.0));
    benchmark::Shutdown();
    return 0;
}
