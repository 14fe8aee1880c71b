#include "uikit/GuiThreadCall.h"

#include <QCoreApplication>
#include <QThread>

namespace uikit {

void CallOnGuiThread(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
}

}  // namespace uikit
