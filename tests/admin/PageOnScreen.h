#pragma once
// A page of the program in the room the main window gives it on the screen the test runs on (the
// work area less the toolbar and the status bar), and what a person sees of its controls there:
// each inside the page and inside every box that holds it, none over another, each taking the
// click at its centre, and every text whole.

#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace admintest {

// A stand-in of the main window on the whole work area: a page placed in it gets the room the
// program's page switcher gives it.
class PageHost
{
public:
    PageHost()
    {
        m_window.statusBar()->addWidget(new QLabel(QStringLiteral("就绪")), 1);
        m_window.setGeometry(QApplication::primaryScreen()->availableGeometry());
        m_window.show();
    }

    QWidget* window() { return &m_window; }

    // The page's rectangle, as the main window computes it.
    QRect Room() const
    {
        const int top = CParvaneSysAgentView::ToolbarHeight(m_window.height());
        const int bottom = m_window.height() - m_window.statusBar()->height();
        return QRect(0, top, m_window.width(), bottom - top);
    }

    // Shows the page, made with this host's window as its parent, in the room.
    void Place(QWidget& page)
    {
        page.setGeometry(Room());
        page.show();
        QCoreApplication::processEvents();
    }

private:
    QMainWindow m_window;
};

inline QString ControlName(const QWidget* control)
{
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(control))
        text = combo->currentText();
    return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
           (text.isEmpty() ? control->objectName() : text);
}

// The controls a person reads or clicks: buttons, labels, text and number boxes, lists, trees and tab bars
// (not the frames and group boxes that hold them, nor the parts of a control).
inline std::vector<QWidget*> ShownControls(QWidget& page)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        // A tip or a list's popup is a window of its own.
        if (!widget->isVisible() || widget->window() != page.window())
            continue;
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                             qobject_cast<QTabBar*>(widget);
        if (!control)
            continue;
        // The box of a combo box, the buttons of a scroll bar or a list's header are parts of it.
        bool part = false;
        for (QWidget* other : controls)
            part = part || other->isAncestorOf(widget) || widget->isAncestorOf(other);
        if (!part)
            controls.push_back(widget);
    }
    return controls;
}

// The control's rectangle in the coordinates of the widget the page scrolls, or of the page when
// no scrolling area holds it; and that widget.
inline std::pair<QWidget*, QRect> PlaceOf(QWidget& page, const QWidget* control)
{
    QWidget* frame = &page;
    for (QWidget* up = control->parentWidget(); up && up != &page; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget() && scroll->widget()->isAncestorOf(control)) {
            frame = scroll->widget();
            break;
        }
    }
    return {frame, QRect(control->mapTo(frame, QPoint(0, 0)), control->size())};
}

// Checks every shown control of the page: inside the page and every widget that holds it (a
// scrolled area: its whole content), none covering another, the click at its centre reaching it
// once scrolled to; every text whole. The page itself keeps to its room: it asks no more than it.
inline void ExpectEveryControlShowsWhole(QWidget& page, const QRect& room, int leastControls)
{
    SCOPED_TRACE(testsupport::ScreenName(*page.screen()));
    EXPECT_EQ(page.geometry(), room) << "the page holds its room";
    const std::vector<QWidget*> controls = ShownControls(page);
    EXPECT_GE(int(controls.size()), leastControls);
    for (QWidget* control : controls) {
        SCOPED_TRACE(ControlName(control).toStdString());
        // Inside every widget that holds it, up to the page; in a scrolled area inside its content
        // (the scroll bars bring each part in), the area itself inside what holds it.
        const QWidget* placed = control;
        for (QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
            auto* scroll = qobject_cast<QAbstractScrollArea*>(holder->parentWidget());
            if (scroll && scroll->viewport() == holder) {
                placed = scroll;
                holder = scroll;
                if (holder == &page)
                    break;
                continue;
            }
            const QRect inHolder(placed->mapTo(holder, QPoint(0, 0)), placed->size());
            EXPECT_TRUE(holder->rect().contains(inHolder))
                << "outside " << ControlName(holder).toStdString() << ": " << inHolder.x() << "," << inHolder.y() << " "
                << inHolder.width() << "x" << inHolder.height() << " in " << holder->width() << "x" << holder->height();
            if (holder == &page)
                break;
        }
        // The click at its centre, with the control scrolled into view.
        for (QWidget* up = control->parentWidget(); up && up != &page; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget() && scroll->widget()->isAncestorOf(control))
                scroll->ensureWidgetVisible(control, 0, 0);
        const QPoint centre = control->mapTo(page.window(), control->rect().center());
        QWidget* hit = page.window()->childAt(centre);
        EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
            << "a click at its centre reaches " << (hit ? ControlName(hit).toStdString() : std::string("nothing"));
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto [frameI, rectI] = PlaceOf(page, controls[i]);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const auto [frameJ, rectJ] = PlaceOf(page, controls[j]);
            if (frameI == frameJ) {
                EXPECT_FALSE(rectI.intersects(rectJ))
                    << ControlName(controls[i]).toStdString() << " and " << ControlName(controls[j]).toStdString();
            }
        }
    }
    const QStringList cut = testsupport::CutTexts(&page);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

}  // namespace admintest
