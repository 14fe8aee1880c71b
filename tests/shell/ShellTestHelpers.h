#pragma once
// Small helpers of the shell's widget tests.

#include "foundation/UserInfo.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace shelltest {

// Polls the event loop every 10 ms until a modal widget of type T shows, then runs the action
// on it. Each timer holds its own copy, so nothing is left behind when the action has run.
template <class T>
struct ModalPoll {
    std::function<void(T*)> action;
    void operator()() const
    {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(widget);
            return;
        }
        QTimer::singleShot(10, *this);
    }
};

// Runs action on the first modal widget of type T once it is showing (polled from the event loop).
template <class T>
void WhenModalShows(std::function<void(T*)> action)
{
    QTimer::singleShot(0, ModalPoll<T>{std::move(action)});
}

inline UserInfo UserWithRole(const QString& role)
{
    UserInfo user;
    user.uid = 7;
    user.name = QStringLiteral("李会计");
    user.mobile = QStringLiteral("13800000001");
    user.orgId = 3;
    user.userRole = role;
    return user;
}

}  // namespace shelltest
