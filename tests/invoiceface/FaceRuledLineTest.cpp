// The canvas writes level and upright lines on a raster device as filled rectangles: a person must
// see exactly the pixels QPainter's own stroke of the line paints, for every pen a face or form
// uses and on every painter a page hands it (moved, clipped).

#include "invoiceface/FaceFontResolver.h"
#include "invoiceface/QPainterFaceCanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

const QSize kImage(60, 60);

// The end QPainter is given for a line the canvas draws GDI's way, its end point left unpainted.
QPoint EndBeforeLast(QPoint from, QPoint to)
{
    if (from.y() == to.y())
        return to + QPoint(from.x() < to.x() ? -1 : 1, 0);
    return to + QPoint(0, from.y() < to.y() ? -1 : 1);
}

QImage Drawn(const std::function<void(QPainter&)>& setUp, const std::function<void(QPainter&)>& draw)
{
    QImage image(kImage, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    setUp(painter);
    draw(painter);
    painter.end();
    return image;
}

TEST(FaceRuledLines, CanvasLinesPaintThePixelsOfThePaintersOwnStroke)
{
    const std::vector<std::pair<QPoint, QPoint>> lines = {
        {{10, 20}, {40, 20}}, {{40, 20}, {10, 20}}, {{20, 10}, {20, 40}}, {{20, 40}, {20, 10}},
        {{20, 20}, {21, 20}}, {{20, 21}, {20, 20}}, {{20, 20}, {22, 20}}, {{-30, 5}, {200, 5}},
        {{55, -50}, {55, 300}}, {{0, 0}, {60, 0}}, {{59, 0}, {59, 60}}};
    const std::vector<std::pair<const char*, std::function<void(QPainter&)>>> painters = {
        {"plain", [](QPainter&) {}},
        {"moved", [](QPainter& painter) { painter.translate(3, -7); }},
        {"clipped", [](QPainter& painter) { painter.setClipRect(QRect(15, 12, 20, 30)); }},
    };
    const std::vector<FacePen> pens = {
        {Qt::black, 0, Qt::SolidLine},          {Qt::black, 1, Qt::SolidLine}, {QColor(120, 40, 10), 2, Qt::SolidLine},
        {Qt::black, 3, Qt::SolidLine},          {Qt::blue, 4, Qt::SolidLine},  {Qt::black, 5, Qt::SolidLine},
        {Qt::black, 6, Qt::SolidLine},          {Qt::black, 1, Qt::DashLine},  {QColor(0, 0, 0, 100), 2, Qt::SolidLine},
    };
    FaceFontResolver fonts;
    for (const auto& [name, setUp] : painters) {
        for (const FacePen& pen : pens) {
            for (const auto& [from, to] : lines) {
                const QImage canvasLine = Drawn(setUp, [&, from = from, to = to](QPainter& painter) {
                    QPainterFaceCanvas canvas(painter, fonts);
                    canvas.setPen(pen);
                    canvas.drawLine(from, to);
                });
                const QImage painterLine = Drawn(setUp, [&, from = from, to = to](QPainter& painter) {
                    painter.setRenderHint(QPainter::Antialiasing, false);
                    painter.setPen(QPen(pen.color, pen.width, pen.style, Qt::SquareCap, Qt::MiterJoin));
                    painter.drawLine(from, EndBeforeLast(from, to));
                });
                EXPECT_EQ(canvasLine, painterLine) << name << " pen " << pen.width << " " << pen.color.name().toStdString()
                                                   << " alpha " << pen.color.alpha() << " style " << pen.style << ": ("
                                                   << from.x() << "," << from.y() << ")-(" << to.x() << "," << to.y() << ")";
            }
        }
    }
}

}  // namespace
