// The progress dialog driven from worker threads as the exports drive it.
#include "uikit/CDlgProgress.h"

#include "ModalDriver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Searches by type alone, so it relies on the cancel button being the first push button found
// among the dialog's children.
QPushButton* CancelButton(CDlgProgress* dialog)
{
    return dialog->findChild<QPushButton*>();
}

// The look at the labels has to be armed before exec(), which blocks until the dialog closes; its
// timers then run inside exec()'s own event loop.
TEST(ProgressDialog, ClosesHalfASecondAfterReachingTheTop)
{
    CDlgProgress dialog;
    dialog.SetRange(0, 10);
    dialog.SetTitleText(QStringLiteral("PDF文件导出:"));
    dialog.SetDetailText(QStringLiteral("已处理 %1 张,共有 %2 张").arg(10).arg(10));
    dialog.SetPos(25);  // past the top counts as the top

    QString shownTitle;
    int shownValue = -1;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* d) {
        // 120 ms after the dialog is seen, well inside the half second it stays up.
        QTimer::singleShot(120, d, [&, d] {
            shownTitle = d->findChildren<QLabel*>().value(0)->text();
            shownValue = d->findChild<QProgressBar*>()->value();
        });
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // 450 rather than 500 leaves room for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(shownTitle, QStringLiteral("PDF文件导出:"));
    EXPECT_EQ(shownValue, 10);
    // Closing by reaching the top is no cancel, so the running flag stays set.
    EXPECT_TRUE(dialog.IsRunning());
}

TEST(ProgressDialog, KeepOpenHoldsItUntilCleared)
{
    CDlgProgress dialog;
    // Set before the worker starts, since reaching 3 of 3 would otherwise close the dialog after
    // half a second.
    dialog.SetKeepOpen(true);
    dialog.SetRange(0, 3);
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            dialog.SetPos(i);
        dialog.SetTitleText(QStringLiteral("发票上传中···"));
    });
    bool openAfterASecond = false;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* d) {
        // One second is twice the usual delay, so a dialog still visible here was held by the
        // flag. Clearing it with the position already at the top lets exec() return Accepted.
        QTimer::singleShot(1000, d, [&, d] {
            openAfterASecond = d->isVisible();
            d->SetKeepOpen(false);
        });
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    worker.join();
    EXPECT_TRUE(openAfterASecond);
    EXPECT_GE(clock.elapsed(), 1000);
}

TEST(ProgressDialog, CancelStopsTheWorkerAndTheNextRunRunsAgain)
{
    CDlgProgress dialog;
    dialog.SetRange(0, 1000000);  // beyond 16 bits
    std::atomic<int> done{0};
    std::atomic<bool> testOver{false};
    std::thread worker([&] {
        dialog.ShowProgress(true);
        // testOver ends the loop even if the cancel never reaches IsRunning(), so the join cannot
        // wait out a million steps of at least 200 µs, over three minutes.
        while (dialog.IsRunning() && !testOver && done < 1000000) {
            dialog.SetPos(++done);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int shownValue = -1;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* d) {
        QTimer::singleShot(200, d, [&, d] {
            shownValue = d->findChild<QProgressBar*>()->value();
            ASSERT_TRUE(CancelButton(d)->isVisible());
            QTest::mouseClick(CancelButton(d), Qt::LeftButton);
        });
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Read before testOver is set and before the next exec(), which sets the dialog running again.
    const bool stoppedByCancel = !dialog.IsRunning();
    testOver = true;
    worker.join();
    EXPECT_TRUE(stoppedByCancel);
    EXPECT_LT(done.load(), 1000000);
    EXPECT_GT(shownValue, 0);

    // The next run starts running again, with the cancel button hidden after the reset.
    bool runningInNextRun = false;
    bool cancelHidden = false;
    std::thread closer;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* d) {
        runningInNextRun = d->IsRunning();
        cancelHidden = !CancelButton(d)->isVisible();
        // Declared outside the lambda so that the thread outlives it and can be joined once exec()
        // has returned.
        closer = std::thread([d] { d->CloseProgress(); });
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // If the dialog never came up, no thread was started, and joining an empty std::thread throws.
    if (closer.joinable())
        closer.join();
    EXPECT_TRUE(runningInNextRun);
    EXPECT_TRUE(cancelHidden);
    EXPECT_FALSE(dialog.IsRunning());
}

TEST(ProgressDialog, CloseFromAWorkerBeforeTheDialogCameUpStillEndsIt)
{
    CDlgProgress dialog;
    // Joined at once, so the close request is complete before exec() begins.
    std::thread([&] { dialog.CloseProgress(); }).join();
    QTimer::singleShot(3000, &dialog, [&] {
        ADD_FAILURE() << "the close was lost";
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(ProgressDialog, EscapeCancelsOnlyWhereCancellingIsOffered)
{
    CDlgProgress dialog;
    dialog.SetRange(0, 10);
    bool stayedOpen = false;
    modaldriver::WhenShown<CDlgProgress>([&](CDlgProgress* d) {
        // keyClick delivers the key synchronously, so the next line already sees what Escape did.
        QTest::keyClick(d, Qt::Key_Escape);
        stayedOpen = d->isVisible();
        d->ShowProgress(true);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(dialog.IsRunning());
}

}  // namespace
