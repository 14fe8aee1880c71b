#pragma once
// Whether a dialog fits the screen it shows on: the screen the test runs on, or (through ctest) a
// laptop screen with the desktop scaled to 150 % or 200 %.

#include "support/TextFit.h"
#include "uikit/ScreenFit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace testsupport {

inline std::string ScreenName(const QScreen& screen)
{
    return QStringLiteral("%1x%2 at %3 %")
        .arg(screen.geometry().width())
        .arg(screen.geometry().height())
        .arg(screen.devicePixelRatio() * 100)
        .toStdString();
}

// Shows the dialog and checks that it keeps to the work area; that its buttons outside a
// scrolling body show whole; that its words fit their controls; that each text box of a
// scrolling body shows whole once scrolled to (a box wider than the view: most of the view); and
// that where the work area holds the whole dialog it has the size it asks for (unless the dialog
// is sized otherwise by design).
enum class SizedBy { Hint, Design };
inline void ExpectDialogFitsTheScreen(QDialog& dialog, SizedBy sizedBy = SizedBy::Hint)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const QScreen& screen = *dialog.screen();
    SCOPED_TRACE(ScreenName(screen));
    const QRect workArea = screen.availableGeometry();
    EXPECT_TRUE(workArea.contains(dialog.frameGeometry())) << dialog.width() << "x" << dialog.height();
    const QSize wanted = dialog.sizeHint();
    if (sizedBy == SizedBy::Hint && wanted.width() <= workArea.width() - 16 && wanted.height() <= workArea.height() - 40) {
        EXPECT_EQ(dialog.size(), wanted);
    }
    auto* body = dialog.findChild<uikit::ScrollingBody*>();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || (body && body->isAncestorOf(button)))
            continue;
        SCOPED_TRACE(button->text().isEmpty() ? button->objectName().toStdString() : button->text().toStdString());
        EXPECT_TRUE(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())));
    }
    const QStringList cut = CutTexts(&dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    if (!body)
        return;
    // The body is never squeezed below what its controls need: the scroll bars bring each in.
    EXPECT_GE(body->widget()->width(), body->widget()->minimumSizeHint().width());
    EXPECT_GE(body->widget()->height(), body->widget()->minimumSizeHint().height());
    // A body that scrolls only up and down keeps its whole width beside its bar: no sideways bar
    // where the work area had room for both.
    const int wholeWidth = body->widget()->width() + body->verticalScrollBar()->sizeHint().width();
    if (body->verticalScrollBar()->isVisible() && dialog.width() - body->width() + wholeWidth <= workArea.width() - 16) {
        EXPECT_FALSE(body->horizontalScrollBar()->isVisible())
            << "a body " << body->widget()->width() << " wide in a view of " << body->viewport()->width() << ", the dialog "
            << dialog.width() << "x" << dialog.height() << " for a hint of " << wanted.width() << "x" << wanted.height();
    }
    for (QLineEdit* edit : body->widget()->findChildren<QLineEdit*>()) {
        if (!edit->isVisible())
            continue;
        // Scrolled to the whole box (ensureWidgetVisible brings in only its text cursor).
        const QPoint centre = edit->mapTo(body->widget(), edit->rect().center());
        body->ensureVisible(centre.x(), centre.y(), edit->width() / 2 + 1, edit->height() / 2 + 1);
        const QRect view = body->viewport()->rect();
        const QRect shown = QRect(edit->mapTo(body->viewport(), QPoint(0, 0)), edit->size()) & view;
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(shown.height(), edit->height());
        if (edit->width() <= view.width()) {
            EXPECT_EQ(shown.width(), edit->width());
        } else {
            EXPECT_GE(shown.width(), view.width() * 3 / 4);
        }
    }
    body->verticalScrollBar()->setValue(0);
    body->horizontalScrollBar()->setValue(0);
    // A window manager sizes a window of a fractionally scaled desktop in whole device pixels and
    // may leave it a program pixel narrower than it asked: a body that scrolls up and down still
    // shows no sideways bar.
    if (dialog.devicePixelRatioF() != std::floor(dialog.devicePixelRatioF()) && body->verticalScrollBar()->isVisible() &&
        !body->horizontalScrollBar()->isVisible()) {
        dialog.setMinimumSize(0, 0);
        dialog.resize(dialog.size() - QSize(1, 0));
        QCoreApplication::processEvents();
        EXPECT_FALSE(body->horizontalScrollBar()->isVisible()) << "one pixel narrower";
        dialog.resize(dialog.size() + QSize(1, 0));
    }
}

}  // namespace testsupport
