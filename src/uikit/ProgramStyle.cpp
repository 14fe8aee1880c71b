#include "uikit/ProgramStyle.h"

#include "uikit/FontSetup.h"
#include "uikit/TextContrast.h"

#include <QApplication>
#include <QPalette>
#include <QFontInfo>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <iterator>

namespace {

// Lightness steps of the thumb: at rest, under the mouse, held. The trough stays near 230.
const QColor kThumb(160, 160, 160);
const QColor kThumbHovered(138, 138, 138);
const QColor kThumbPressed(115, 115, 115);

// A greyed text's grey stands this far off its ground: the style's pale grey stood about 1.6:1
// off the window and was all but unreadable (附件 of the print choice). The thin strokes of a
// small 宋体 are drawn softened, a little paler than their colour: at this ratio they still stand
// 4.5:1 off the ground, the guidelines' bar for text, while the grey stays apart from the black of
// working controls.
constexpr double kGreyedTextContrast = 6.5;

// The style's grey for greyed texts, darkened as far as it takes to stand off every ground a
// greyed control writes on (the window, an edit's base, a button's face).
void KeepGreyedTextsReadable(QPalette& palette)
{
    const QColor grounds[] = {palette.color(QPalette::Disabled, QPalette::Window), palette.color(QPalette::Disabled, QPalette::Base),
                              palette.color(QPalette::Disabled, QPalette::Button), QColor(Qt::white)};
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor ink = palette.color(QPalette::Disabled, role);
        const auto readable = [&] {
            return std::all_of(std::begin(grounds), std::end(grounds),
                               [&](const QColor& ground) { return uikit::Contrast(ink, ground) >= kGreyedTextContrast; });
        };
        while (!readable() && ink.value() > 0)
            ink = QColor::fromHsv(ink.hsvHue(), ink.hsvSaturation(), std::max(0, ink.value() - 4));
        palette.setColor(QPalette::Disabled, role, ink);
    }
}

}  // namespace

ProgramStyle::ProgramStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

void ProgramStyle::Install()
{
    // QApplication owns the style it is given and deletes the one it replaces.
    QApplication::setStyle(new ProgramStyle(QApplication::style() ? QApplication::style()->name() : QString()));
    QPalette palette = QApplication::palette();
    KeepGreyedTextsReadable(palette);
    QApplication::setPalette(palette);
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
