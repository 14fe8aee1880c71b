#pragma once
// Runs a blocking call (a service request) on a short-lived thread while the GUI thread keeps
// painting in a local event loop, and returns its result. The caller disables its controls
// meanwhile, so nothing can be started twice.

#include <QEventLoop>
#include <QMetaObject>
#include <functional>
#include <optional>
#include <thread>

template <class Result>
Result RunWithoutFreezing(std::function<Result()> work)
{
    QEventLoop loop;
    std::optional<Result> result;
    {
        std::jthread worker([&] {
            Result value = work();
            QMetaObject::invokeMethod(
                &loop, [&result, &loop, value] {
                    result = value;
                    loop.quit();
                },
                Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return *result;
}
