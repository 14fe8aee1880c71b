// A service call a dialog waits for: the window stays disabled but running while the call is out,
// shows its busy sign once the call outlasts a moment, and takes input again without the sign.
#include "shell/DialogServiceCall.h"
#include "support/Waits.h"

#include <QDialog>
#include <QEvent>

#include <chrono>
#include <functional>
#include <future>

#include <gtest/gtest.h>

namespace {

// Calls back whenever the watched widget's pointer changes.
class CursorWatch : public QObject
{
public:
    CursorWatch(QWidget& widget, std::function<void()> changed) : m_changed(std::move(changed))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::CursorChange)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

}  // namespace

// The call's answer is held until the window shows the busy sign: the sign comes while the call is
// out, over the disabled window, and goes with it.
TEST(DialogServiceCall, ASlowCallShowsTheWindowsBusySignUntilItEnds)
{
    QDialog dialog;
    dialog.show();
    std::promise<void> signShown;
    std::future<void> shown = signShown.get_future();
    bool busyOverTheDisabledWindow = false;
    bool told = false;
    const CursorWatch watch(dialog, [&] {
        if (told || dialog.cursor().shape() != Qt::BusyCursor)
            return;
        told = true;
        busyOverTheDisabledWindow = !dialog.isEnabled();
        signShown.set_value();
    });

    QString message;
    const int code = CallWhileDisabled(
        dialog,
        [&shown](QString& msg) {
            if (shown.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)) != std::future_status::ready)
                return 1;
            msg = QStringLiteral("已保存");
            return 0;
        },
        message);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(message, QStringLiteral("已保存"));
    EXPECT_TRUE(busyOverTheDisabledWindow);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_NE(dialog.cursor().shape(), Qt::BusyCursor) << "the sign goes with the call";
}
