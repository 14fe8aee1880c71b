#include "shell/StatusPane.h"

#include <QEvent>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// The deepest tails and the tallest tops among the characters status texts carry: Latin letters
// and signs of paths and file names, CJK characters and full-width punctuation.
const QString kInkSample = QStringLiteral("_gjpqyQ|/\\()[]{}ÅÉ@$%&（）“”【】，。！模板導");

}  // namespace

StatusPane::StatusPane(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int StatusPane::InkOverhang() const
{
    const QFontMetricsF metrics(font(), this);
    const QRectF ink = metrics.tightBoundingRect(kInkSample);
    const qreal below = ink.bottom() - metrics.descent();
    const qreal above = -ink.top() - metrics.ascent();
    // Drawn at a fractional pixel ratio, an edge may spill into one more device pixel.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    const qreal spill = ratio == std::floor(ratio) ? 0.0 : 1.0 / ratio;
    return int(std::ceil(std::max<qreal>({0.0, below, above}) + spill));
}

QSize StatusPane::sizeHint() const
{
    return QLabel::sizeHint() + QSize(0, 2 * InkOverhang());
}

QSize StatusPane::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() + QSize(0, 2 * InkOverhang());
}

void StatusPane::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}
