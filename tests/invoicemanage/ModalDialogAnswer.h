#pragma once
// Answers the next modal dialog of a class once it is shown: the action gets the dialog and
// decides how it ends (tick boxes, then accept or reject).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

template <class Dialog>
void AnswerNextModal(std::function<void(Dialog&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        action(*dialog);
    });
    poll->start();
}
