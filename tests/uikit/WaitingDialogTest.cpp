// The waiting animation: ended by the worker, by ESC, or by closing the window.
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CCDlgGif.h"

#include "ModalDriver.h"
#include "support/Waits.h"

#include <QLabel>
#include <QMovie>
#include <QTest>

#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(WaitingDialog, EscapeAbandonsTheWaitAndEnterDoesNothing)
{
    CDlgWaitingImg dialog;
    // Starts at 1 so that the 0 read at the end can only come from the ESC key.
    dialog.SetWaitResult(1);
    bool openAfterEnter = false;
    bool animated = false;
    // Registered before exec(), which blocks until the dialog ends. The visibility is read between
    // the two keys, as ESC closes the dialog.
    modaldriver::WhenShown<CDlgWaitingImg>([&](CDlgWaitingImg* d) {
        const QMovie* movie = d->findChild<QLabel*>()->movie();
        animated = movie && movie->isValid() && movie->frameCount() > 1;
        QTest::keyClick(d, Qt::Key_Return);
        openAfterEnter = d->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(animated);
    EXPECT_EQ(dialog.GetWaitResult(), 0);
}

TEST(WaitingDialog, DoneBeforeTheDialogCameUpIsNotLost)
{
    CDlgWaitingImg dialog;
    for (int run = 0; run < 2; ++run) {  // the object is reused
        dialog.SetWaitResult(1);
        // Joined at once, so the end of the wait is certain to come before exec().
        std::thread([&] { dialog.SetWaiting(0); }).join();
        // Turns a hang into a failure after 3 seconds. With the dialog as its context, a timer
        // still pending is dropped when the dialog is destroyed.
        QTimer::singleShot(3000, &dialog, [&] {
            ADD_FAILURE() << "the end of the wait was lost";
            dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetWaitResult(), 1);
    }
}

TEST(WaitingDialog, WorkerEndsTheWaitWhileItRuns)
{
    CDlgWaitingImg dialog;
    dialog.SetWaitResult(1);
    std::thread worker;
    modaldriver::WhenShown<CDlgWaitingImg>([&](CDlgWaitingImg* d) {
        worker = std::thread([d] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A result of 0 means the wait was already abandoned, and then there is nothing left
            // to end.
            if (d->GetWaitResult() != 0)
                d->SetWaiting(0);
        });
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Destroying a joinable thread terminates the program, and the worker uses the dialog, so it
    // must finish first. It is not joinable if the dialog was never shown.
    if (worker.joinable())
        worker.join();
}

TEST(WaitingDialog, ClosingTheWindowLeavesTheWaitResult)
{
    CDlgWaitingImg dialog;
    dialog.SetWaitResult(1);
    // Closing rejects the dialog as ESC does, but ESC also sets the result to 0 while closing
    // keeps the 1.
    modaldriver::WhenShown<CDlgWaitingImg>([](CDlgWaitingImg* d) { d->close(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetWaitResult(), 1);
}

TEST(WaitingDialog, GifDialogStepsThroughEveryFrame)
{
    CCDlgGif dialog;
    ASSERT_GT(dialog.FrameCount(), 1);
    dialog.show();
    // The remainder allows for short animations: with two frames the awaited value is 0, with
    // three or more it is 2. The assertion above rules out a division by zero.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return dialog.NextFrame() == 2 % dialog.FrameCount(); }));
}

}  // namespace
