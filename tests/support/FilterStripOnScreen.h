#pragma once
// Whether a list page's filter strip shows each of its controls whole: no two of them overlap,
// each label's text fits, each combo box shows its current text whole, each date box its date and
// each text box about eight characters.

#include "support/TextFit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

inline std::string ControlName(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->text().toStdString();
    return (QString::fromLatin1(control.metaObject()->className()) + QLatin1Char(' ') + control.objectName())
        .toStdString();
}

// controls: the strip's labels and boxes (and its buttons), all children of one page.
inline void ExpectFilterStripWhole(const std::vector<QWidget*>& controls)
{
    for (size_t i = 0; i < controls.size(); ++i) {
        const QWidget& control = *controls[i];
        SCOPED_TRACE(ControlName(control));
        ASSERT_TRUE(control.isVisible());
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(control.geometry().intersects(controls[j]->geometry()))
                << "over " << ControlName(*controls[j]) << ": " << control.geometry().x() << "," << control.geometry().y()
                << " " << control.width() << "x" << control.height() << " and " << controls[j]->geometry().x() << ","
                << controls[j]->geometry().y() << " " << controls[j]->width() << "x" << controls[j]->height();
        }
        const QFontMetrics metrics = control.fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(&control)) {
            EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(label->text()));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            EXPECT_GE(field.width(), metrics.horizontalAdvance(combo->currentText())) << combo->currentText().toStdString();
        } else if (const auto* date = qobject_cast<const QDateTimeEdit*>(&control)) {
            // The date's text inside the box's editing field (its frame and arrows around), a box
            // shown empty judged by the date it will show.
            const QLineEdit* edit = date->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            const QString shown = date->date().toString(QStringLiteral("yyyy-MM-dd"));
            EXPECT_GE(edit->width() - 4, metrics.horizontalAdvance(shown)) << shown.toStdString();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
            // QLineEdit keeps 2 pixels left and right of its text inside the style's frame.
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            EXPECT_GE(edit->width() - 2 * frame - 4, metrics.horizontalAdvance(QStringLiteral("00000000")));
        }
    }
}

}  // namespace testsupport
