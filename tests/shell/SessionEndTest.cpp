// The end of a session announced by the service while windows are busy: a page's modal dialog
// is open, a page waits for a slow request, or the toolbar's poll runs while the window closes.
// The answers come from the stand-in; the web object's announcer is the main window's.

#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "platform/MessageBox.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/PageRegistry.h"
#include "shell/RunWithoutFreezing.h"
#include "shell/WorkPage.h"
#include "webservice/WebServiceFixture.h"
#include "uikit/GuiThreadCall.h"
#include "support/Waits.h"
#include "support/WindowCloseRequest.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using standin::ScriptedAnswer;

namespace {

const QString kExpiredText = QStringLiteral("账号已登录过期，请重新登录");

// What the busy page did, in order, readable from any thread.
struct Journal
{
    void add(const QString& line)
    {
        std::lock_guard lock(mutex);
        lines << line;
    }
    QStringList all() const
    {
        std::lock_guard lock(mutex);
        return lines;
    }
    mutable std::mutex mutex;
    QStringList lines;
};

// A page whose code waits in nested loops: a modal dialog of its own, or a slow request.
class BusyPage : public QWidget, public WorkPage
{
public:
    BusyPage(Journal& journal, QWidget* parent)
        : QWidget(parent)
        , m_journal(journal)
    {
    }
    ~BusyPage() override { m_journal.add(QStringLiteral("page deleted")); }

    void stopJobs() override { m_journal.add(QStringLiteral("page stops its jobs")); }

    void openDialog()
    {
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("busy-page-dialog"));
        const int result = dialog.exec();
        // Touches the page: it must still be alive here.
        m_journal.add(QStringLiteral("dialog returned %1 on %2").arg(result).arg(objectName()));
    }

    void waitForSlowRequest()
    {
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = RunWithoutFreezing<std::string>([] { return theWebClient.PostForm("/slow", {}); });
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        m_journal.add(QStringLiteral("request returned %1 after %2 ms on %3")
                          .arg(QString::fromStdString(answer).isEmpty() ? QStringLiteral("nothing") : QStringLiteral("an answer"))
                          .arg(waited.count() < 60000 ? QStringLiteral("< 60000") : QStringLiteral(">= 60000"))
                          .arg(objectName()));
        // The page reports the failure; the program is closing, so nobody sees it.
        platform::ShowMessage(QStringLiteral("网络异常"));
    }

    // A check the user may stop (the window keeps taking input meanwhile): it runs until stopped.
    // The check gives up by itself after the suite's bound.
    void runStoppableCheck()
    {
        const QPointer<QWidget> self(this);
        Journal& journal = m_journal;
        const bool stopped = RunStoppable<bool>(
            [](std::stop_token stop) {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kPatientMs);
                while (!stop.stop_requested() && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(10ms);
                return stop.stop_requested();
            },
            {});
        journal.add(QStringLiteral("check returned %1 on %2")
                        .arg(stopped ? QStringLiteral("stopped") : QStringLiteral("unstopped"),
                             self ? self->objectName() : QStringLiteral("a deleted page")));
    }

    // A dialog of the page whose code runs a check the user may stop, as 关联附件 reads its files.
    void openDialogWithStoppableCheck()
    {
        QDialog dialog(this);
        QTimer::singleShot(0, &dialog, [this] { runStoppableCheck(); });
        const int result = dialog.exec();
        m_journal.add(QStringLiteral("dialog returned %1 on %2").arg(result).arg(objectName()));
    }

private:
    Journal& m_journal;
};

// The toolbar's waiting-bills poll asks the stand-in; after the answer it asks the GUI thread
// for something, as a worker showing a box would.
class PollingServices : public FakeShellServices
{
public:
    int hasWait(bool& waiting) override
    {
        record(QStringLiteral("hasWait"));
        theWebClient.PostForm("/bill/hasWait", {});
        guiCallRan = uikit::CallOnGuiThread([] {});
        theWebClient.PostForm("/slow", {});
        waiting = false;
        return 0;
    }
    std::atomic<bool> guiCallRan{true};
};

class SessionEndTest : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // Slower than any test may take: only a stop ends the wait, which the tests tell from the
        // answer by a bound far below it.
        server.setAnswer("/slow", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(10min));
        server.setAnswer("/expired", ScriptedAnswer::Json(R"({"code":-90017,"msg":"x"})"));
        theCurrentUser = shelltest::UserWithRole(QStringLiteral("财务权限"));
        for (int page = 1; page <= 6; ++page) {
            PageRegistry::Instance().add(page, [this](const PageContext& context) -> QWidget* {
                auto* page = new BusyPage(journal, context.parent);
                page->setObjectName(QStringLiteral("busy page"));
                busyPage = page;
                return page;
            });
        }
    }
    void TearDown() override
    {
        webservice::SetSessionEndAnnouncer(m_previousAnnouncer);
        for (int page = 1; page <= 6; ++page)
            PageRegistry::Instance().remove(page);
        theCurrentUser = UserInfo();
        WebServiceFixture::TearDown();
    }

    std::unique_ptr<CMainFrame> makeFrame(FakeShellServices& services)
    {
        auto frame = std::make_unique<CMainFrame>(services, std::make_unique<CParvaneSysAgentDoc>(services));
        frame->setRestartLauncher([] { return true; });
        frame->setGeometry(0, 0, 800, 800);
        frame->show();
        frame->OnInitialUpdate();
        // As the live services do: the web object announces through the main window.
        m_previousAnnouncer = webservice::SetSessionEndAnnouncer(services.sessionEndHandler);
        return frame;
    }

    // An answer that ends the session, received by a worker (as a poll would).
    static void ExpiredAnswerOnAWorker()
    {
        std::thread([] { theWebClient.PostForm("/expired", {}); }).join();
    }

    testsupport::ScopedMessageResponder& messages = boxes;
    Journal journal;
    QPointer<BusyPage> busyPage;

private:
    webservice::SessionEndAnnouncer m_previousAnnouncer;
};

TEST_F(SessionEndTest, WhileAPageDialogIsOpenTheDialogIsAnsweredBeforeThePageGoes)
{
    FakeShellServices services;
    auto frame = makeFrame(services);
    ASSERT_TRUE(busyPage);
    QTimer::singleShot(0, busyPage, [page = busyPage] { page->openDialog(); });
    shelltest::WhenModalShows<QDialog>([](QDialog*) { ExpiredAnswerOnAWorker(); });

    ASSERT_TRUE(testsupport::WaitUntil([&] { return !frame->isVisible(); }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return busyPage.isNull(); }));
    EXPECT_EQ(messages.texts(), QStringList{kExpiredText});
    EXPECT_EQ(journal.all(), (QStringList{QStringLiteral("dialog returned 0 on busy page"),
                                          QStringLiteral("page stops its jobs"), QStringLiteral("page deleted")}));
    EXPECT_EQ(services.count(QStringLiteral("finishDocument")), 1);
}

TEST_F(SessionEndTest, WhileAPageWaitsForASlowRequestTheRequestStopsAndTheBoxShowsOnce)
{
    FakeShellServices services;
    auto frame = makeFrame(services);
    ASSERT_TRUE(busyPage);
    // While the page waits, two answers end the session, one through each poster: one box.
    std::jthread poll([this] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kPatientMs);
        while (server.requestsFor("/slow").empty() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(10ms);
        theWebClient.PostForm("/expired", {});
        theWebClient.HttpPostWithLog(CWebServiceClient::ServiceUrl("/expired"), {});
    });
    QTimer::singleShot(0, busyPage, [page = busyPage] { page->waitForSlowRequest(); });

    ASSERT_TRUE(testsupport::WaitUntil([&] { return busyPage.isNull(); }));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(messages.texts(), QStringList{kExpiredText});
    EXPECT_EQ(journal.all(), (QStringList{QStringLiteral("request returned nothing after < 60000 ms on busy page"),
                                          QStringLiteral("page stops its jobs"), QStringLiteral("page deleted")}));
    // Jobs run again for whoever comes next.
    frame.reset();
    EXPECT_EQ(RunWithoutFreezing<int>([] { return 7; }), 7);
}

// The tool bar's close while a page's check runs that keeps the window taking input: the check
// stops as its 取消 would stop it, its code returns on a living page, and only then does the
// window close (the program had ended at once, under the check's code).
TEST_F(SessionEndTest, TheToolbarsCloseDuringAStoppableCheckStopsItAndClosesOnceItUnwound)
{
    FakeShellServices services;
    auto frame = makeFrame(services);
    ASSERT_TRUE(busyPage);
    QTimer::singleShot(0, busyPage, [page = busyPage, &frame] {
        // Clicked while the check runs.
        QTimer::singleShot(0, frame.get(), [&frame] { emit frame->toolbar()->closeRequested(); });
        page->runStoppableCheck();
    });

    ASSERT_TRUE(testsupport::WaitUntil([&] { return busyPage.isNull(); }));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(journal.all(), (QStringList{QStringLiteral("check returned stopped on busy page"),
                                          QStringLiteral("page stops its jobs"), QStringLiteral("page deleted")}));
    EXPECT_TRUE(messages.texts().isEmpty());
    // Jobs run again for whoever comes next.
    frame.reset();
    EXPECT_EQ(RunWithoutFreezing<int>([] { return 7; }), 7);
}

TEST_F(SessionEndTest, AToolbarPollRunningWhileTheWindowClosesEndsPromptly)
{
    PollingServices services;
    server.setAnswer("/bill/hasWait", ScriptedAnswer::Json(R"({"code":-90017,"msg":"x"})"));
    auto frame = makeFrame(services);
    frame->toolbar()->RefreshHasWait();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !server.requestsFor("/slow").empty(); }));

    const auto start = std::chrono::steady_clock::now();
    frame->close();
    frame.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    QCoreApplication::processEvents();  // a session end posted meanwhile finds no window and shows nothing
    EXPECT_LE(messages.count(), 1);
}

}  // namespace

namespace {

// On an X server, where the window system's close of a window blocked by a modal dialog is heard.
class SessionEndOnX : public SessionEndTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        SessionEndTest::SetUp();
    }
};

// The window system's close while a page's dialog runs a check the user may stop: the check stops
// as the dialog's 取消 would stop it, the dialog is answered as closed, and the window closes once
// that code unwound. The request went unheard: the window stayed until the check ended.
TEST_F(SessionEndOnX, ClosingTheWindowWhileADialogsCheckRunsStopsTheCheckAndCloses)
{
    FakeShellServices services;
    auto frame = makeFrame(services);
    ASSERT_TRUE(busyPage);
    const QByteArray display = qgetenv("DISPLAY");
    QTimer::singleShot(0, busyPage, [page = busyPage, &frame, display] {
        QTimer::singleShot(0, frame.get(), [&frame, display] {
            EXPECT_TRUE(testsupport::RequestWindowClose(QString::fromLocal8Bit(display), quint32(frame->winId())));
        });
        page->openDialogWithStoppableCheck();
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return busyPage.isNull(); }));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(journal.all(), (QStringList{QStringLiteral("check returned stopped on busy page"),
                                          QStringLiteral("dialog returned 0 on busy page"), QStringLiteral("page stops its jobs"),
                                          QStringLiteral("page deleted")}));
    frame.reset();
    EXPECT_EQ(RunWithoutFreezing<int>([] { return 7; }), 7);
}

}  // namespace
