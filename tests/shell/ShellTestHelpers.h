#pragma once
// Small helpers of the shell's widget tests.

#include "foundation/UserInfo.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace shelltest {

// Runs action on the first modal widget of type T once it is showing (polled from the event loop).
template <class T>
void WhenModalShows(std::function<void(T*)> action)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(widget);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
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
