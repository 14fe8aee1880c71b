#include "uikit/ProgramStyle.h"

#include "uikit/FontSetup.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QStyleOption>

namespace {

// Lightness steps of the thumb: at rest, under the mouse, held. The trough stays near 230.
const QColor kThumb(160, 160, 160);
const QColor kThumbHovered(138, 138, 138);
const QColor kThumbPressed(115, 115, 115);

}  // namespace

ProgramStyle::ProgramStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

void ProgramStyle::Install()
{
    // QApplication owns the style it is given and deletes the one it replaces.
    QApplication::setStyle(new ProgramStyle(QApplication::style() ? QApplication::style()->name() : QString()));
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int metricOfStyle = QProxyStyle::pixelMetric(metric, option, widget);
    const bool indicator = metric == PM_IndicatorWidth || metric == PM_IndicatorHeight
                           || metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight;
    if (!indicator || !widget)
        return metricOfStyle;
    // The style's box suits the program's text; words written larger get a box grown alike.
    const int words = QFontInfo(widget->font()).pixelSize();
    const int text = uikit::ProgramTextPixelSize();
    if (words <= text)
        return metricOfStyle;
    return (metricOfStyle * words + text / 2) / text;
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !(bar->state & State_Enabled) || !(bar->subControls & SC_ScrollBarSlider)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionSlider withoutThumb(*bar);
    withoutThumb.subControls &= ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &withoutThumb, painter, widget);

    const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    if (thumb.isEmpty())
        return;
    const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    const bool hovered = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
    const QColor fill = pressed ? kThumbPressed : hovered ? kThumbHovered : kThumb;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(fill.darker(115));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(thumb).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    painter->restore();
}
