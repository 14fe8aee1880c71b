#pragma once
// Drives modal dialogs from inside a widget test: waits on the GUI thread for a modal window of
// the wanted type to come up and then acts on it, so no test blocks on a box nobody answers.
// A modal window still open after the time limit is rejected, failing the test instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace modaldriver {

template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> action, int limitMs = 5000)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, action, limitMs] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            return;
        }
        *waited += 10;
        if (*waited > limitMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window of the expected kind came up";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
        }
    });
    timer->start();
}

}  // namespace modaldriver
