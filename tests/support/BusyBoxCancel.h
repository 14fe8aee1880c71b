#pragma once
// Presses the 取消 of the busy box a page stands in front of itself while it waits (a read of a
// workbook), or closes the box as a window manager does, once what the test waits for is
// happening: a watch on the GUI thread that looks every few milliseconds while the page's own wait
// runs, and records what the box showed.

#include "uikit/CDlgProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace testsupport {

class BusyBoxCancel {
public:
    enum class By { CancelButton, WindowClose };

    // ready: whether the moment has come (the reader at work, the read waiting its turn); called
    // while the box stands. pressed: called just before the press, on the GUI thread.
    explicit BusyBoxCancel(std::function<bool()> ready, std::function<void()> pressed = {}, By by = By::CancelButton)
        : m_ready(std::move(ready)), m_pressed(std::move(pressed)), m_by(by)
    {
        m_look.setInterval(5);
        QObject::connect(&m_look, &QTimer::timeout, [this] { look(); });
        m_look.start();
    }

    bool Pressed() const { return m_done; }
    // The texts the box showed and whether its bar stood busy (no range) when it was pressed.
    QStringList Texts() const { return m_texts; }
    bool Busy() const { return m_busy; }

private:
    void look()
    {
        auto* box = qobject_cast<CDlgProgress*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QPushButton* cancel = box->findChild<QPushButton*>();
        if (!cancel || !cancel->isVisible() || !m_ready())
            return;
        m_look.stop();
        for (const QLabel* label : box->findChildren<QLabel*>())
            m_texts << label->text();
        if (const auto* bar = box->findChild<QProgressBar*>())
            m_busy = bar->minimum() == 0 && bar->maximum() == 0;
        if (m_pressed)
            m_pressed();
        m_done = true;
        if (m_by == By::CancelButton)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            box->windowHandle()->close();
    }

    std::function<bool()> m_ready;
    std::function<void()> m_pressed;
    By m_by;
    QTimer m_look;
    QStringList m_texts;
    bool m_busy = false;
    bool m_done = false;
};

}  // namespace testsupport
