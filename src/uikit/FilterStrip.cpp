#include "uikit/FilterStrip.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>

namespace uikit {
namespace {

// A text box shows about this many characters of a code, a name or an amount.
constexpr int kTextBoxCharacters = 8;
// QLineEdit's own margin left and right of its text.
constexpr int kLineEditTextMargin = 2;

int ComboWidth(const QComboBox& combo)
{
    const QFontMetrics metrics = combo.fontMetrics();
    int text = metrics.horizontalAdvance(combo.currentText());
    for (int i = 0; i < combo.count(); ++i)
        text = std::max(text, metrics.horizontalAdvance(combo.itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.currentText = combo.currentText();
    // The style's own room for the frame, the margins and the arrow around that text.
    const QSize content(text + 2 * kLineEditTextMargin, metrics.height());
    return std::max(combo.sizeHint().width(),
                    combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, &combo).width());
}

int LineEditWidth(const QLineEdit& edit)
{
    const QFontMetrics metrics = edit.fontMetrics();
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QMargins margins = edit.textMargins();
    const int text = metrics.horizontalAdvance(QString(kTextBoxCharacters, QLatin1Char('0'))) +
                     2 * kLineEditTextMargin + margins.left() + margins.right();
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, metrics.height()), &edit).width();
}

// A date box shows the date it holds, in the form these boxes show a picked date; a box shown
// empty (its format a blank) keeps that room for the date to come.
int DateWidth(const QDateTimeEdit& box)
{
    const QFontMetrics metrics = box.fontMetrics();
    const QString format = box.displayFormat();
    // The text the box's own size hint holds room for.
    const int hinted = std::max(metrics.horizontalAdvance(box.minimumDateTime().toString(format)),
                                metrics.horizontalAdvance(box.maximumDateTime().toString(format)));
    const int wanted = std::max({hinted, metrics.horizontalAdvance(box.text()),
                                 metrics.horizontalAdvance(box.dateTime().toString(QStringLiteral("yyyy-MM-dd")))});
    return box.sizeHint().width() - hinted + wanted;
}

}  // namespace

int FilterContentWidth(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->sizeHint().width();
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return ComboWidth(*combo);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return LineEditWidth(*edit);
    if (const auto* date = qobject_cast<const QDateTimeEdit*>(&control))
        return DateWidth(*date);
    return control.sizeHint().width();
}

std::vector<QPoint> FlowBlocks(const std::vector<int>& widths, int left, int right, int top, int rowStep, int gap)
{
    std::vector<QPoint> corners;
    corners.reserve(widths.size());
    int x = left;
    int y = top;
    for (const int width : widths) {
        if (x > left && x + width > right) {
            x = left;
            y += rowStep;
        }
        corners.emplace_back(x, y);
        x += width + gap;
    }
    return corners;
}

}  // namespace uikit
