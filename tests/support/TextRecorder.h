/*
 * QPainter fetches the engine from the recorder and sends it state changes and drawing calls. The
 * engine holds on to the latest pen colour and transform, since the text and picture calls that
 * follow carry neither; paths and polygons leave no trace. The lists only grow, so a second
 * painting on the same recorder adds to the first. Painted() hands out a copy, while Pixmaps()
 * refers to the engine's own list.
 */
#pragma once
// A paint device that keeps every text drawn on it, with its position and pen colour, so
// tests read back what a painting showed.

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextItem>

#include <algorithm>
#include <memory>
#include <vector>

namespace testsupport {

struct DrawnText
{
    QString text;
    QPointF position;
    QColor colour;
    QFont font;
};

class TextRecordingEngine : public QPaintEngine
{
public:
    // With all features claimed, QPainter leaves transforms to the engine, so coordinates arrive
    // unmapped.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_colour = state.pen().color();
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { pixmaps.push_back(m_transform.mapRect(target)); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Kept in device pixels: text drawn at (5, 12) after a translate by (10, 20) is stored at
        // (15, 32).
        texts.push_back({item.text(), m_transform.map(p), m_colour, item.font()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts;
    std::vector<QRectF> pixmaps;  // where each picture went

private:
    QColor m_colour;
    QTransform m_transform;
};

// What one painting drew.
struct PaintedTexts
{
    const std::vector<DrawnText>& Texts() const { return texts; }
    bool Has(const QString& text) const { return Find(text) != nullptr; }
    // The first exact match in drawing order, or nullptr. The pointer leads into this object's own
    // list, so the PaintedTexts must outlive its use.
    const DrawnText* Find(const QString& text) const
    {
        const auto found = std::find_if(Texts().begin(), Texts().end(), [&](const DrawnText& t) { return t.text == text; });
        return found == Texts().end() ? nullptr : &*found;
    }
    int Count(const QString& text) const
    {
        return static_cast<int>(std::count_if(Texts().begin(), Texts().end(), [&](const DrawnText& t) { return t.text == text; }));
    }

    std::vector<DrawnText> texts;
};

class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    PaintedTexts Painted() const { return {m_engine.texts}; }
    const std::vector<QRectF>& Pixmaps() const { return m_engine.pixmaps; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        // At 96 dots per inch a pixel is 25.4 / 96 mm, written in integers as 254 / 960: 200
        // pixels give 52, rounded down.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet hands out an engine that painting changes.
    mutable TextRecordingEngine m_engine;
};

}  // namespace testsupport
