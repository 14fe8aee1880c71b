// A service call a dialog waits for: the window stays disabled but running while the call is out,
// shows its busy sign once the call outlasts a moment, and takes input again without the sign.
#include "shell/DialogServiceCall.h"
#include "support/PointerShown.h"
#include "support/Waits.h"

#include <QDialog>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>

#include <gtest/gtest.h>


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
    // What the pointer shows over the dialog, looked at as the window runs while the call is out.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &dialog, [&] {
        if (told || testsupport::PointerShownOver(dialog) != Qt::BusyCursor)
            return;
        told = true;
        busyOverTheDisabledWindow = !dialog.isEnabled();
        signShown.set_value();
    });
    look.start(5);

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
    EXPECT_NE(testsupport::PointerShownOver(dialog), Qt::BusyCursor) << "the sign goes with the call";
}
