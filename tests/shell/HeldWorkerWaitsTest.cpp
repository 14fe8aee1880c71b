// Waits on the GUI thread for a worker held in a system call that does not return (here the
// opening of a pipe no one writes to, as a file on a share that stalled holds it): the user's stop
// or the owner's close ends the wait all the same, within the bound, while the worker is still
// held. Once let go, the worker given up on ends by itself, reaching nothing of its owner. Each of
// these waits held its window, or the program's end, until the pipe was written to.

#include "UpdateServiceFixture.h"

#include "imaging/ImageFetcher.h"
#include "platform/BoundedThread.h"
#include "shell/CCUpdateDlg.h"
#include "shell/WaitingDialogRun.h"
#include "support/ReleaseAfterPatience.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/StoppableBusyRun.h"

#include "../uikit/ModalDriver.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A worker's step that opens the pipe and is held there until someone opens it for writing.
struct HeldOpening {
    QString pipe;
    std::shared_ptr<std::atomic<bool>> entered = std::make_shared<std::atomic<bool>>(false);

    void operator()() const
    {
        *entered = true;
        const int end = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_CLOEXEC);
        if (end >= 0)
            ::close(end);
    }
    bool Entered() const { return testsupport::WaitUntil([entered = entered] { return entered->load(); }); }
};

// What a worker given up on still did to its owner once let go.
struct Reached {
    int deliveries = 0;
    std::atomic<int> signOuts{0};
    std::atomic<int> processEnds{0};
};

class HeldWorkerWaits : public UpdateServiceFixture
{
};

TEST_F(HeldWorkerWaits, TheStopOrTheCloseEndsTheWaitWhileTheWorkerIsHeldAndTheWorkerReachesNothingAfter)
{
    struct Case {
        const char* wait;
        // Starts the owner's worker at held, stops or closes the owner once the worker is held,
        // and returns as the owner's wait ended.
        std::function<void(const HeldOpening& held, Reached& reached)> stopWhileHeld;
    };
    const Case cases[] = {
        {"the waiting animation's run, left with ESC",
         [](const HeldOpening& held, Reached&) {
             CDlgWaitingImg dialog;
             WaitingDialogRun run(dialog);
             modaldriver::WhenShown<CDlgWaitingImg>(
                 [held](CDlgWaitingImg* shown) {
                     ASSERT_TRUE(held.Entered());
                     QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                     QApplication::sendEvent(shown, &escape);
                 },
                 testsupport::kPatientMs);
             const std::optional<int> result = run.Run<std::optional<int>>([held](const std::stop_token&) {
                 held();
                 return std::optional<int>(1);
             });
             EXPECT_FALSE(result.has_value()) << "a run given up on brought a result";
             EXPECT_FALSE(run.IsRunning());
         }},
        {"a workbook's read behind its busy box, cancelled",
         [](const HeldOpening& held, Reached&) {
             QWidget window;
             modaldriver::WhenShown<CDlgProgress>(
                 [held](CDlgProgress* box) {
                     ASSERT_TRUE(held.Entered());
                     QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
                 },
                 testsupport::kPatientMs);
             const StoppableBusyOutcome<int> outcome = RunStoppableBusy<int>(
                 &window, QStringLiteral("正在读取导入文件:"), QStringLiteral("book.xlsx"), [held](std::stop_token) {
                     held();
                     return 1;
                 });
             EXPECT_TRUE(outcome.stopped);
             EXPECT_FALSE(outcome.result.has_value());
         }},
        {"the update dialog, closed while the downloaded setup starts",
         [this](const HeldOpening& held, Reached& reached) {
             update().setSetup(std::string(1024 * 1024, 'S'));
             UpdateFinishing finishing;
             finishing.startInstaller = [held](const QString&, const QString&) {
                 held();
                 return true;
             };
             finishing.signOut = [&reached] { ++reached.signOuts; };
             finishing.endProcess = [&reached] { ++reached.processEnds; };
             CCUpdateDlg dialog(finishing);
             ASSERT_TRUE(held.Entered());
             dialog.reject();
         }},
        {"the picture fetcher, gone while its drawer is held",
         [](const HeldOpening& held, Reached& reached) {
             ImageFetcher fetcher;
             QObject::connect(&fetcher, &ImageFetcher::fetched, [&reached] { ++reached.deliveries; });
             fetcher.Request(QString(), ImageFetcher::NameRule::Whole, [held](const QString&) {
                 held();
                 return QString();
             });
             ASSERT_TRUE(held.Entered());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        HeldOpening held{testsupport::FreshFolder(QStringLiteral("held-worker")) + QStringLiteral("/x.pdf")};
        ASSERT_EQ(::mkfifo(QFile::encodeName(held.pipe).constData(), 0600), 0);
        Reached reached;
        {
            testsupport::ReleaseAfterPatience release([&] { return testsupport::PipesWrittenTo({held.pipe}); });
            c.stopWhileHeld(held, reached);
            ASSERT_FALSE(release.Finish()) << "the wait lasted until the worker was let go";
        }
        EXPECT_EQ(platform::BoundedThread::GivenUpStillRunning(), 1);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::PipesWrittenTo({held.pipe}); }));
        ASSERT_TRUE(testsupport::WaitUntil([] { return platform::BoundedThread::GivenUpStillRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(reached.deliveries, 0);
        EXPECT_EQ(reached.signOuts, 0) << "the update went on after its dialog gave it up";
        EXPECT_EQ(reached.processEnds, 0);
    }
}

}  // namespace
