// Jobs run through the progress dialog: the outcome, cancelling only the job that runs, and the
// caller going on only after the work returned.
#include "uikit/CDlgProgress.h"
#include "uikit/ProgressJobRunner.h"
#include "uikit/StoppableBusyRun.h"

#include "ModalDriver.h"
#include "support/ReleaseAfterPatience.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Fails the test instead of hanging when a dialog is left open.
void GuardAgainstHanging(CDlgProgress& dialog)
{
    QTimer::singleShot(8000, &dialog, [&dialog] {
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.reject();
        }
    });
}

TEST(ProgressJobRunner, CallerGoesOnOnlyAfterTheWorkReturned)
{
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    GuardAgainstHanging(dialog);
    std::atomic<bool> returned{false};
    const JobOutcome outcome = runner.Run([&](std::stop_token, CDlgProgress& progress) {
        progress.SetRange(0, 3);
        for (int i = 1; i <= 3; ++i)
            progress.SetPos(i);
        std::this_thread::sleep_for(900ms);  // saving after the dialog closed itself
        returned = true;
        return JobOutcome::Completed;
    });
    EXPECT_EQ(outcome, JobOutcome::Completed);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(runner.IsBusy());
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressJobRunner, WorkEndingShortOfTheTopClosesTheDialog)
{
    struct Case { JobOutcome outcome; int reached; };
    for (const Case& c : {Case{JobOutcome::Failed, 2}, Case{JobOutcome::Completed, 0}, Case{JobOutcome::Stopped, 5}}) {
        CDlgProgress dialog;
        ProgressJobRunner runner(dialog);
        GuardAgainstHanging(dialog);
        JobOutcome signalled = JobOutcome::Stopped;
        QObject::connect(&runner, &ProgressJobRunner::workerFinished, [&](JobOutcome o) { signalled = o; });
        const JobOutcome outcome = runner.Run([&](std::stop_token, CDlgProgress& progress) {
            progress.SetRange(0, 10);
            progress.SetPos(c.reached);
            return c.outcome;
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(signalled, c.outcome);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(ProgressJobRunner, CancelStopsOnlyTheRunningJob)
{
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    GuardAgainstHanging(dialog);
    std::atomic<int> steps{0};
    modaldriver::WhenShown<CDlgProgress>([](CDlgProgress* d) {
        QTimer::singleShot(150, d, [d] { QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton); });
    });
    const JobOutcome cancelled = runner.Run([&](std::stop_token token, CDlgProgress& progress) {
        progress.ShowProgress(true);
        progress.SetRange(0, 1000000);
        while (!token.stop_requested() && steps < 1000000) {
            progress.SetPos(++steps);
            std::this_thread::sleep_for(100us);
        }
        return token.stop_requested() ? JobOutcome::Stopped : JobOutcome::Completed;
    });
    EXPECT_EQ(cancelled, JobOutcome::Stopped);
    EXPECT_LT(steps.load(), 1000000);

    // The next job starts with a token nobody stopped.
    bool stoppedAtStart = true;
    const JobOutcome next = runner.Run([&](std::stop_token token, CDlgProgress& progress) {
        stoppedAtStart = token.stop_requested();
        progress.SetRange(0, 0);
        return JobOutcome::Completed;
    });
    EXPECT_EQ(next, JobOutcome::Completed);
    EXPECT_FALSE(stoppedAtStart);
}

TEST(ProgressJobRunner, ClosingWindowCancelsAndWaits)
{
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    GuardAgainstHanging(dialog);
    std::atomic<bool> returned{false};
    bool returnedWhenCancelAndWaitEnded = false;
    QTimer::singleShot(200, &dialog, [&] {
        runner.CancelAndWait();
        returnedWhenCancelAndWaitEnded = returned;
    });
    bool refusedSecondRun = false;
    QTimer::singleShot(100, &dialog, [&] {
        refusedSecondRun = runner.Run([](std::stop_token, CDlgProgress&) { return JobOutcome::Completed; }) == JobOutcome::Stopped;
    });
    const JobOutcome outcome = runner.Run([&](std::stop_token token, CDlgProgress& progress) {
        progress.SetRange(0, 10);
        while (!token.stop_requested())
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(200ms);  // tidying up after the stop
        returned = true;
        return JobOutcome::Stopped;
    });
    EXPECT_EQ(outcome, JobOutcome::Stopped);
    EXPECT_TRUE(returnedWhenCancelAndWaitEnded);
    EXPECT_TRUE(refusedSecondRun);
}

}  // namespace

// A job whose work throws, whatever it throws, ends as failed: the dialog closes and the program
// goes on with the next job.
TEST(ProgressJobRunner, AWorkThatThrowsEndsAsFailed)
{
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    GuardAgainstHanging(dialog);
    EXPECT_EQ(runner.Run([](std::stop_token, CDlgProgress&) -> JobOutcome { throw 42; }), JobOutcome::Failed);
    EXPECT_EQ(runner.Run([](std::stop_token, CDlgProgress&) -> JobOutcome { throw std::bad_alloc(); }), JobOutcome::Failed);
    EXPECT_EQ(runner.Run([](std::stop_token, CDlgProgress&) { return JobOutcome::Completed; }), JobOutcome::Completed);
}

namespace {

// The result of a busy run that presses the box's 取消 (on the GUI thread, the worker waiting for
// it) as it is taken over, which is after the run looked whether it was stopped: a 取消 landing
// just as the work returned.
struct CancelledAsTaken {
    explicit CancelledAsTaken(std::atomic<bool>& pressed) : pressed(&pressed) {}
    CancelledAsTaken(CancelledAsTaken&& other) noexcept : pressed(other.pressed)
    {
        if (QThread::currentThread() == qApp->thread())
            return;  // handed on by the caller, after the run
        QMetaObject::invokeMethod(
            qApp,
            [pressed = pressed] {
                auto* box = qobject_cast<CDlgProgress*>(QApplication::activeModalWidget());
                QPushButton* cancel = box ? box->findChild<QPushButton*>() : nullptr;
                if (cancel && cancel->isVisible()) {
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    *pressed = true;
                }
            },
            Qt::BlockingQueuedConnection);
    }
    std::atomic<bool>* pressed;
};

}  // namespace

TEST(StoppableBusyRun, ACancelLandingJustAsTheWorkReturnedWins)
{
    QWidget window;
    std::atomic<bool> pressed{false};
    const StoppableBusyOutcome<CancelledAsTaken> outcome = RunStoppableBusy<CancelledAsTaken>(
        &window, QStringLiteral("正在读取Excel文件:"), QStringLiteral("a.xlsx"),
        [&pressed](std::stop_token) { return CancelledAsTaken(pressed); });
    ASSERT_TRUE(pressed) << "the box's 取消 was not pressed";
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_TRUE(outcome.failure.isEmpty());
}

namespace {

// A job whose work reaches its caller's objects, held in the opening of a pipe no one writes to
// after the user's 取消, while the program ends (its event loops are all left). Returns only where
// the program did not end there.
void EndTheProgramWhileAJobIsHeld()
{
    const QString pipe = testsupport::FreshFolder(QStringLiteral("job-held")) + QStringLiteral("/x.pdf");
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        return;
    // Lets the work go once the suite's bound passed, so a run that waits for it returns.
    testsupport::ReleaseAfterPatience release([&] { return testsupport::PipesWrittenTo({pipe}); });
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    std::atomic<bool> entered{false};
    modaldriver::WhenShown<CDlgProgress>(
        [&entered](CDlgProgress* box) {
            if (!testsupport::WaitUntil([&] { return entered.load(); }))
                return;
            box->CloseProgress();  // as the user's 取消
            // The main window closes next: the program's event loops are left.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        },
        testsupport::kPatientMs);
    int savedRows = 0;
    runner.Run([&](std::stop_token, CDlgProgress&) {
        entered = true;
        const int end = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_CLOEXEC);
        if (end >= 0)
            ::close(end);
        ++savedRows;
        return JobOutcome::Stopped;
    });
}

}  // namespace

// The program ends at once, without returning to the caller whose objects the work still reaches:
// it waited for the held work for good.
TEST(ProgressJobRunner, AHeldJobThatReachesItsCallersObjectsDoesNotHoldTheProgramsEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheProgramWhileAJobIsHeld(), testing::ExitedWithCode(0), "held in a system call");
}
