// Dragging a 2480 x 3508 colour scan across a 1000 x 800 viewer, 200 steps, each a mouse move
// and a synchronous repaint: CPageBillInputShowImage, the viewer of the capture and management
// pages, against a QGraphicsView showing the same picture as a smooth-transformed
// QGraphicsPixmapItem, on the offscreen platform. Five rounds a side, taking turns, medians of
// the mean frame. Goals: ours at least as fast per frame, and no frame of ours over 16 ms.
#include "imaging/CPageBillInputShowImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include "BenchRatios.h"
#include "OffscreenWidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kScanWidth = 2480;
constexpr int kScanHeight = 3508;
constexpr QSize kViewer(1000, 800);
constexpr double kZoom = 2.0;   // the picture larger than the viewer, so the drag moves it
constexpr int kSteps = 200;

struct Scan {
    QTemporaryDir folder;
    QString path;
    QImage image;

    Scan()
    {
        image = QImage(kScanWidth, kScanHeight, QImage::Format_RGB888);
        image.fill(QColor(250, 246, 238));
        QPainter painter(&image);
        QRandomGenerator random(3);
        painter.setPen(QColor(40, 40, 90));
        for (int line = 0; line < 300; ++line)
            for (int word = 0; word < 30; ++word)
                painter.drawRect(100 + word * 75, 100 + line * 11, 20 + int(random.bounded(40)), 6);
        painter.end();
        path = folder.path() + "/scan.jpg";
        image.save(path, "jpeg", 75);
    }
};

Scan& TheScan()
{
    static Scan scan;
    return scan;
}

// The pointer walks down-left then back, so the picture moves in both directions.
QPoint StepPosition(int step)
{
    const int phase = step % 100;
    const int along = phase < 50 ? phase : 100 - phase;
    return {700 - along * 8, 150 + along * 10};
}

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

double g_worstFrameMs = 0;  // of our viewer, over every round

void Report(benchmark::State& state, double worstMs)
{
    state.counters["max_frame_ms"] = worstMs;
}

void OurViewerDrag(benchmark::State& state)
{
    CPageBillInputShowImage page;
    page.resize(kViewer);
    ShowExposed(page);
    page.SetImage(TheScan().path, 0, 0, 0, 1.0);
    page.SetViewState(0, 0, kZoom);
    page.repaint();   // the first paint reduces the scan once, before the drag starts
    SendMouse(page, QEvent::MouseButtonPress, StepPosition(0), Qt::LeftButton);
    double worst = 0;
    int step = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SendMouse(page, QEvent::MouseMove, StepPosition(step++), Qt::LeftButton);
        page.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    SendMouse(page, QEvent::MouseButtonRelease, StepPosition(step), Qt::NoButton);
    g_worstFrameMs = std::max(g_worstFrameMs, worst);
    Report(state, worst);
}

void GraphicsViewDrag(benchmark::State& state)
{
    QGraphicsScene scene;
    auto* item = scene.addPixmap(QPixmap::fromImage(TheScan().image));
    item->setTransformationMode(Qt::SmoothTransformation);
    const double fit = std::min(double(kViewer.width()) / kScanWidth, double(kViewer.height()) / kScanHeight);
    item->setScale(fit * kZoom);
    scene.setSceneRect(item->sceneBoundingRect());
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setBackgroundBrush(Qt::white);
    view.resize(kViewer);
    ShowExposed(view);
    view.viewport()->repaint();
    QPoint last = StepPosition(0);
    double worst = 0;
    int step = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QPoint now = StepPosition(step++);
        const QPoint moved = now - last;
        last = now;
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() - moved.x());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - moved.y());
        view.viewport()->repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    Report(state, worst);
}

}  // namespace

BENCHMARK(OurViewerDrag)->UseManualTime()->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphicsViewDrag)->UseManualTime()->Iterations(kSteps)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TheScan();
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "mean frame of each round; medians of 5 rounds a side, taking turns";
    bench::PrintGoal("drag frame vs a QGraphicsView", reporter.wall("OurViewerDrag"), reporter.wall("GraphicsViewDrag"), "ms",
                     bench::Goal::AtMost(1.0), how);
    bench::PrintBudgetGoal("worst drag frame of the viewer", "worst", g_worstFrameMs, 16.0, "ms", "over all rounds");
    benchmark::Shutdown();
    return 0;
}
