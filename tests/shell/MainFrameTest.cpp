/*
 * Drives a real main window against FakeShellServices and checks what a user would notice: which
 * pages and buttons a role gets, where the keyboard goes, and how the window closes. Pages come
 * from factories that a test adds to the process-wide PageRegistry before the window opens its
 * first page; a page number without a factory gets a placeholder. Most tests build the window
 * through makeFrame(), switch pages or click the toolbar, and then read the window or the fake's
 * journal. Whatever is queued to the GUI thread or done by a worker needs the event loop to run
 * before it can be checked.
 */
#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/PageRegistry.h"
#include "uikit/CGdipButton.h"
#include "shell/PlaceholderPage.h"
#include "shell/SingleInstanceLock.h"
#include "shell/WorkPage.h"
#include "shell/PageRequestWait.h"
#include "uikit/CDlgProgress.h"
#include "uikit/MessageBoxPresenter.h"
#include "uikit/ProgressJobRunner.h"
#include "uikit/QtFileDialogPicker.h"
#include "../uikit/ModalDriver.h"
#include "support/Waits.h"

#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// A work page that writes every hook into a shared journal.
class JournalPage : public QWidget, public WorkPage
{
public:
    // The journal is held by reference and must outlive the page, so a test declares it before the
    // window that owns the pages.
    JournalPage(int number, QStringList& journal, QWidget* parent)
        : QWidget(parent)
        , m_number(number)
        , m_journal(journal)
    {
        m_journal << QStringLiteral("create %1").arg(number);
    }
    // Each hook notes whether the page was visible at that moment, which lets the journal show if
    // a hook ran before or after the page was hidden or shown.
    void leavePage() override { m_journal << QStringLiteral("leave %1 %2").arg(m_number).arg(visibleText()); }
    void enterPage() override { m_journal << QStringLiteral("enter %1 %2").arg(m_number).arg(visibleText()); }
    void pageShownAgain() override { m_journal << QStringLiteral("shown %1 %2").arg(m_number).arg(visibleText()); }

private:
    QString visibleText() const { return isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"); }
    int m_number;
    QStringList& m_journal;
};

// Signs in a finance user, who has all six page buttons; a test that needs another role changes
// theCurrentUser before it makes the window.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { theCurrentUser = shelltest::UserWithRole(QStringLiteral("财务权限")); }
    void TearDown() override
    {
        // The registry outlives the test, and some factories hold references to a test's local
        // variables, so none may be left for the next window to call.
        for (int page = 1; page <= 6; ++page)
            PageRegistry::Instance().remove(page);
        theCurrentUser = UserInfo();
    }

    std::unique_ptr<CMainFrame> makeFrame()
    {
        auto frame = std::make_unique<CMainFrame>(services, std::make_unique<CParvaneSysAgentDoc>(services));
        // Takes the place of starting the program again and writes to the services' journal, so a
        // restart can be placed in order among the service calls.
        frame->setRestartLauncher([this] {
            services.record(QStringLiteral("restart launched"));
            return true;
        });
        frame->setGeometry(0, 0, 800, 800);
        frame->show();
        // Opens the role's first page and starts the toolbar's polling, so factories and user must
        // be in place before makeFrame() is called.
        frame->OnInitialUpdate();
        return frame;
    }

    // Windows keep a reference to this object. They are locals of the test body and so are gone
    // before the fixture is.
    FakeShellServices services;
};

// Gives the ids of the visible page buttons from left to right. Sorting by position makes the
// result independent of the order in the list below, so a test checks the layout as well as the
// choice of buttons.
std::vector<int> VisiblePageButtons(CViewToolBar* bar)
{
    std::vector<std::pair<int, int>> byX;
    for (auto id : {CViewToolBar::ButtonInvoiceManage, CViewToolBar::ButtonMyReimburse, CViewToolBar::ButtonReview,
                    CViewToolBar::ButtonUserManage, CViewToolBar::ButtonSettings, CViewToolBar::ButtonAbout}) {
        if (bar->button(id)->isVisible())
            byX.emplace_back(bar->button(id)->x(), int(id));
    }
    std::sort(byX.begin(), byX.end());
    std::vector<int> ids;
    for (const auto& entry : byX)
        ids.push_back(entry.second);
    return ids;
}

TEST_F(MainFrameTest, TheRoleDecidesThePageButtonsTheFirstPageAndTheReviewPoll)
{
    struct RoleCase
    {
        QString role;
        std::vector<int> buttons;
        int firstPage;
        bool polls;
    };
    // The button lists are in screen order. The cashier lacks 1003 and 1002, starts on another
    // page and has no poll for waiting bills.
    const std::vector<RoleCase> cases = {
        {QStringLiteral("财务权限"), {1214, 1003, 1002, 1004, 1005, 1008}, PageUserManage, true},
        {QStringLiteral("超级管理员权限"), {1214, 1003, 1002, 1004, 1005, 1008}, PageUserManage, true},
        {QStringLiteral("出纳权限"), {1214, 1004, 1005, 1008}, PageMyReimburse, false},
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        theCurrentUser.userRole = c.role;
        // A fresh fake for each role keeps the hasWait count from including the calls of the role
        // before.
        FakeShellServices fresh;
        auto frame = std::make_unique<CMainFrame>(fresh, std::make_unique<CParvaneSysAgentDoc>(fresh));
        frame->setGeometry(0, 0, 800, 800);
        frame->show();
        // Made before OnInitialUpdate() so that the first poll's signal cannot slip by.
        QSignalSpy waitingApplied(frame->toolbar(), &CViewToolBar::waitingStateApplied);
        frame->OnInitialUpdate();
        CViewToolBar* bar = frame->toolbar();

        EXPECT_EQ(VisiblePageButtons(bar), c.buttons);
        EXPECT_EQ(bar->currentPage(), c.firstPage);
        // No factory is registered in this test, so the window has to fill the page with a
        // placeholder.
        auto* first = qobject_cast<PlaceholderPage*>(frame->page(c.firstPage));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->caption(), PageRegistry::Caption(c.firstPage));
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->geometry(), frame->pageRect());
        EXPECT_EQ(bar->isWaitingPollRunning(), c.polls);
        EXPECT_TRUE(bar->isOnlineProbeRunning());
        // The first poll's answer is awaited before the calls are counted; otherwise the count
        // might be taken before the poll has been made.
        if (c.polls) {
            EXPECT_TRUE(waitingApplied.wait(testsupport::kPatientMs));
        }
        QTest::qWait(50);  // time is the subject: no second ask follows the first at once
        EXPECT_EQ(fresh.count(QStringLiteral("hasWait")), c.polls ? 1 : 0);
        EXPECT_EQ(bar->userNameText(), QStringLiteral("李会计"));
        frame->close();
    }
}

TEST_F(MainFrameTest, TheWindowIsSplitIntoToolbarPagesAndStatusBar)
{
    auto frame = makeFrame();
    const QRect pages = frame->pageRect();
    // An eighth of the window, or as high as writes the page buttons' words as large as the lists'.
    const int toolbar = std::max(100, CParvaneSysAgentView::ListTextToolbarHeight());
    EXPECT_EQ(frame->toolbar()->geometry(), QRect(0, 0, 800, toolbar));
    EXPECT_EQ(pages.top(), toolbar);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the row where
    // the status bar starts.
    EXPECT_EQ(pages.bottom() + 1, frame->statusBar()->geometry().top());
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Talvorium"));
    frame->SetStatusText(QStringLiteral("已上传 3 张"), Qt::red);
    EXPECT_EQ(frame->statusText(), QStringLiteral("已上传 3 张"));
}

// SwitchPage() takes the new page first and the old one second. The journal checks which hooks
// run, in what order and with the page hidden or visible.
TEST_F(MainFrameTest, TheSwitcherCreatesEachPageOnceAndTellsTheWorkAreasInOrder)
{
    QStringList journal;
    for (int number : {3, 4, 6}) {
        // The factory holds the journal by reference and the number by value, as number changes
        // with each round of the loop.
        PageRegistry::Instance().add(number, [&journal, number](const PageContext& context) -> QWidget* {
            EXPECT_NE(context.document, nullptr);
            return new JournalPage(number, journal, context.parent);
        });
    }
    PageRegistry::Instance().add(2, [](const PageContext&) -> QWidget* { return nullptr; });
    theCurrentUser.userRole = QStringLiteral("出纳权限");
    auto frame = makeFrame();  // opens page 3

    frame->SwitchPage(4, 3);
    frame->SwitchPage(3, 4);
    frame->SwitchPage(4, 3);
    frame->SwitchPage(6, 4);
    frame->SwitchPage(6, 6);
    frame->SwitchPage(2, 6);  // cannot be built: stays empty and is tried again
    frame->SwitchPage(9, 2);  // unknown: only hides
    // Each line of the list is one switch. Pages 3 and 4 are told to leave at each switch once
    // they exist, whichever page is going, while page 6 is not told. On leaving, page 3 is already
    // hidden but page 4 is still visible. A page just built gets only its create entry; one that
    // exists is entered while hidden and told it is shown once visible. The switch from 6 to 6
    // runs the full round again.
    EXPECT_EQ(journal, QStringList({"create 3",                                                        //
                                    "leave 3 hidden", "create 4",                                      // 3 -> 4
                                    "leave 3 hidden", "leave 4 visible", "enter 3 hidden", "shown 3 visible",  // 4 -> 3
                                    "leave 3 hidden", "leave 4 hidden", "enter 4 hidden", "shown 4 visible",   // 3 -> 4
                                    "leave 3 hidden", "leave 4 visible", "create 6",                   // 4 -> 6
                                    "leave 3 hidden", "leave 4 hidden", "enter 6 hidden", "shown 6 visible",   // 6 -> 6
                                    "leave 3 hidden", "leave 4 hidden",                                // 6 -> 2
                                    "leave 3 hidden", "leave 4 hidden"}));                             // 2 -> 9
    // Page 6 was brought up twice, once newly built and once from itself, and each time the
    // settings are loaded again.
    EXPECT_EQ(services.count(QStringLiteral("reloadSettingsSet")), 2);
    EXPECT_EQ(frame->page(2), nullptr);
    // The last switch went to a number without a page, so nothing may be left showing.
    for (int number : {3, 4, 6})
        EXPECT_FALSE(frame->page(number)->isVisible());
}

TEST_F(MainFrameTest, APageShownAgainGivesTheKeyboardBackToTheControlThatHadItBeforeTheToolbarTookIt)
{
    for (int number : {PageMyReimburse, PageUserManage}) {
        PageRegistry::Instance().add(number, [](const PageContext& context) -> QWidget* {
            auto* page = new QWidget(context.parent);
            // A first field without a name stands ahead of "second". Focus that merely falls to
            // the first control of the page would land here and fail the test.
            new QLineEdit(page);
            (new QLineEdit(page))->setObjectName(QStringLiteral("second"));
            return page;
        });
    }
    theCurrentUser.userRole = QStringLiteral("出纳权限");
    auto frame = makeFrame();  // opens 我的报销单
    auto* second = frame->page(PageMyReimburse)->findChild<QLineEdit*>(QStringLiteral("second"));
    ASSERT_NE(second, nullptr);
    frame->activateWindow();
    // A widget has the keyboard only while its window is active, so the activation has to arrive
    // before the focus is set.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->isActiveWindow(); }));
    second->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return second->hasFocus(); }));

    // Each toolbar button keeps the keyboard after its click, before the page it brings shows.
    CViewToolBar* bar = frame->toolbar();
    // Each round goes to the other page and back, so the four clicks end on the page with
    // "second". The second round shows that the remembered control survives being restored once.
    for (int round = 0; round < 2; ++round) {
        for (auto id : {CViewToolBar::ButtonUserManage, CViewToolBar::ButtonMyReimburse}) {
            QTest::mouseClick(bar->button(id), Qt::LeftButton);
            // Lets focus changes that were put off until the event loop run before the next click.
            QApplication::processEvents();
        }
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return second->hasFocus(); }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(MainFrameTest, AToolbarButtonPressedJustBeforeTheWindowIsActiveAgainStillClicks)
{
    PageRegistry::Instance().add(PageMyReimburse, [](const PageContext& context) -> QWidget* {
        auto* page = new QWidget(context.parent);
        new QLineEdit(page);
        return page;
    });
    theCurrentUser.userRole = QStringLiteral("出纳权限");
    auto frame = makeFrame();  // opens 我的报销单
    CViewToolBar* bar = frame->toolbar();
    QAbstractButton* button = bar->button(CViewToolBar::ButtonUserManage);
    ASSERT_NE(button, nullptr);
    // A dialog has just closed: another window still holds the activation when the press comes.
    QWidget dialog;
    // Takes the activation away from the main window, so that the press below is what comes first
    // and the activation second.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.isActiveWindow(); }));
    const QSignalSpy clicks(button, &QAbstractButton::clicked);
    // The events go to the native window, not to the button, so the position has to be in the
    // window's coordinates. Sent this way they pass through Qt's own choice of the receiving
    // widget, as a real click does.
    const QPoint at = button->mapTo(frame.get(), button->rect().center());
    QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, at);
    // The window comes back with the keyboard on the pressed button; whatever that sets off runs
    // before the release arrives.
    frame->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->isActiveWindow() && button->hasFocus(); }));
    // Runs what the activation queued, such as a page taking the keyboard back. If that happened
    // while the button is down, the button would lose its press and the release would not click.
    QApplication::processEvents();
    QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 1) << "the keyboard is on "
                                 << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// Covers the ways a command can take the keyboard away: message boxes, a file dialog, a dialog of
// the page, a progress dialog, and the page being disabled during a request. Each case starts with
// the keyboard on "rows" and must end there.
TEST_F(MainFrameTest, AfterEveryKindOfDialogAPageOpensItsControlHasTheKeyboardAgainNotTheToolbar)
{
    // The program's own boxes and pickers, not the tests' responders.
    const platform::MessagePresenter responders = platform::SetMessagePresenter({});
    const std::shared_ptr<platform::FilePicker> pickers = platform::SetFilePicker(nullptr);
    uikit::InstallMessageBoxPresenter();
    uikit::InstallFilePicker();
    PageRegistry::Instance().add(PageUserManage, [](const PageContext& context) -> QWidget* {
        auto* page = new QWidget(context.parent);
        (new QLineEdit(page))->setObjectName(QStringLiteral("search"));
        auto* rows = new QLineEdit(page);
        // The second of two fields, so that focus falling back to the page's first control,
        // "search", is told apart from focus that was really restored.
        rows->setObjectName(QStringLiteral("rows"));
        rows->move(0, 40);
        return page;
    });
    auto frame = makeFrame();
    frame->SwitchPage(PageUserManage, PageInvoiceManage);
    QWidget* page = frame->page(PageUserManage);
    ASSERT_NE(page, nullptr);
    auto* rows = page->findChild<QLineEdit*>(QStringLiteral("rows"));
    frame->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->isActiveWindow(); }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()); }));
    rows->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rows->hasFocus(); }));

    // What a command of the page does around its request: a box first, the page waiting for
    // the service (disabled meanwhile), a box afterwards.
    const auto request = [page] { RunWhilePageWaits(*page, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }); };
    struct Case
    {
        const char* what;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"a box, the request, a box",
         [&] {
             // Has to be arranged before ShowMessage(), which blocks until its box is answered.
             // Each box needs its own helper.
             modaldriver::WhenShown<QMessageBox>([](QMessageBox* box) { box->accept(); });
             platform::ShowMessage(QStringLiteral("确定删除?"), platform::MsgOkCancel);
             request();
             modaldriver::WhenShown<QMessageBox>([](QMessageBox* box) { box->accept(); });
             platform::ShowMessage(QStringLiteral("删除完毕!"));
         }},
        {"a save dialog, the request",
         [&] {
             modaldriver::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
             platform::CurrentFilePicker().saveFile({QStringLiteral("保存"), QString(), QStringLiteral("导入失败.xlsx"), QString()});
             request();
         }},
        {"a dialog of the page, the request",
         [&] {
             QDialog dialog(page);
             dialog.setLayout(new QVBoxLayout);
             dialog.layout()->addWidget(new QLineEdit(&dialog));
             // The timer fires inside the loop that exec() starts, so the dialog closes by itself
             // once it is running.
             QTimer::singleShot(0, &dialog, &QDialog::accept);
             dialog.exec();
             request();
         }},
        {"a progress dialog",
         [&] {
             CDlgProgress progress(page);
             ProgressJobRunner runner(progress);
             runner.Run([](std::stop_token, CDlgProgress& dialog) {
                 dialog.SetRange(0, 2);
                 dialog.SetPos(1);
                 // Holds the job between two positions so that the progress dialog is up for a
                 // while before the job ends.
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                 dialog.SetPos(2);
                 return JobOutcome::Completed;
             });
             request();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool done = false;
        // Starts the command from the event loop, as a click would, so its nested loops run inside
        // the wait below. The references to c and done hold because the test does not leave this
        // round until done is set.
        QTimer::singleShot(0, page, [&] {
            c.command();
            done = true;
        });
        ASSERT_TRUE(testsupport::WaitUntil([&] { return done; }));
        // The desktop gives the window back its activation once the dialog has gone (the
        // offscreen platform leaves that to the program).
        frame->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->isActiveWindow(); }));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return rows->hasFocus(); }))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        // Space then presses nothing on the toolbar.
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClick(focused, Qt::Key_Space);
        // If the toolbar had kept the keyboard, the space would have pressed one of its buttons
        // and might have changed the page.
        EXPECT_TRUE(page->isVisible());
        // Sets the same start for the next case, whatever the space typed or moved.
        rows->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return rows->hasFocus(); }));
    }
    platform::SetMessagePresenter(responders);
    platform::SetFilePicker(pickers);
}

TEST_F(MainFrameTest, ClosingEndsTheDocumentAndReleasesTheInstanceLock)
{
    // The test takes the lock in place of the application object, so that closing the window has
    // something to release.
    ASSERT_TRUE(g_hAppMutex.tryAcquire());
    auto frame = makeFrame();
    EXPECT_EQ(services.count(QStringLiteral("runStartupDataLoad")), 1);
    // A QPointer turns null when the widget is destroyed, which shows the deletion even after the
    // window has forgotten the page.
    QPointer<QWidget> firstPage = frame->page(PageUserManage);
    frame->toolbar()->button(CViewToolBar::ButtonClose)->click();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(services.count(QStringLiteral("finishDocument")), 1);
    EXPECT_EQ(frame->document(), nullptr);
    // Pages go once control is back in the event loop.
    EXPECT_EQ(frame->page(PageUserManage), nullptr);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return firstPage.isNull(); }));
    EXPECT_FALSE(g_hAppMutex.isHeld());
    frame.reset();
    // Destroying a window that has already closed must not finish the document a second time.
    EXPECT_EQ(services.count(QStringLiteral("finishDocument")), 1);
}

// A click on the user's name drops the menu under it, framed, ending where the name ends and clear
// of the screen's edges: at the cursor it was pushed flush against the edge.
TEST_F(MainFrameTest, TheUserMenuDropsUnderTheNameClearOfTheScreensEdge)
{
    theCurrentUser.name = QStringLiteral("陈晓雯");
    auto frame = makeFrame();
    const QRect screen = frame->screen()->availableGeometry();
    // Filling the whole work area brings the name close to the screen's right edge, where a menu
    // opened at the cursor would have no room.
    frame->setGeometry(screen);
    frame->toolbar()->RefreshUserName();
    QLabel* name = nullptr;
    // The label has no id to ask for, so it is found by its text; the name set above must not
    // appear in another label.
    for (QLabel* label : frame->toolbar()->findChildren<QLabel*>())
        if (label->text() == theCurrentUser.name)
            name = label;
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return name->isVisible() && name->width() > 0; }));
    QMenu* menu = frame->toolbar()->userMenu();
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->isVisible(); }));
    // Taken while the menu is open, as the checks on its place come after it has been closed.
    const QRect shown = menu->geometry();
    const QRect nameOnScreen(name->mapToGlobal(QPoint(0, 0)), name->size());
    // A frame line round the menu sets its white apart from the white page under it: every edge
    // of its picture is drawn in a grey a person sees.
    const QImage picture = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Walks count pixels from a corner in steps of one and counts those with a grey value under
    // 200. Nine tenths are enough, which leaves room for lighter corners: an edge of 120 pixels
    // needs 108.
    const auto framed = [&picture](QPoint from, QPoint step, int count) {
        int grey = 0;
        for (int i = 0; i < count; ++i)
            grey += qGray(picture.pixel(from + i * step)) < 200;
        return grey >= count * 9 / 10;
    };
    const int w = picture.width(), h = picture.height();
    EXPECT_TRUE(framed({0, 0}, {1, 0}, w)) << "no frame along the top";
    EXPECT_TRUE(framed({0, h - 1}, {1, 0}, w)) << "no frame along the bottom";
    EXPECT_TRUE(framed({0, 0}, {0, 1}, h)) << "no frame on the left";
    EXPECT_TRUE(framed({w - 1, 0}, {0, 1}, h)) << "no frame on the right";
    menu->close();
    EXPECT_GE(shown.top(), nameOnScreen.bottom());
    // One pixel of slack is allowed at the right end; beyond that the menu would stick out past
    // the name.
    EXPECT_LE(shown.right(), nameOnScreen.right() + 1);
    EXPECT_GE(screen.right() - shown.right(), 4) << "the menu ends at " << shown.right() << " on a screen ending at " << screen.right();
    EXPECT_GE(shown.left() - screen.left(), 4);
}

TEST_F(MainFrameTest, SignOutFromTheUserMenuClosesThenStartsTheProgramAgain)
{
    auto frame = makeFrame();
    const QList<QAction*> items = frame->toolbar()->userMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("  个人信息"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("  修改密码"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("  注销"));

    // The fake answers the account dialog with false unless told otherwise, so this plays a user
    // who cancels.
    items[1]->trigger();  // password change cancelled: nothing happens
    EXPECT_TRUE(frame->isVisible());
    items[2]->trigger();
    // A copy taken after the sign-out, so both positions below are read from the same list.
    const QStringList calls = services.calls();
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(calls.contains(QStringLiteral("restart launched")));
    EXPECT_LT(calls.indexOf(QStringLiteral("finishDocument")), calls.indexOf(QStringLiteral("restart launched")));
}

TEST_F(MainFrameTest, ASessionEndingAnswerOnAWorkerClosesTheMainWindow)
{
    auto frame = makeFrame();
    ASSERT_TRUE(services.sessionEndHandler);
    // Calls the handler on another thread, as a request's worker does when the service ends the
    // session.
    std::thread worker([this] { services.sessionEndHandler(QStringLiteral("账号已登录过期，请重新登录")); });
    worker.join();
    // Joining the worker runs no events, so a window still visible here shows that the handler
    // only queued the close and did not touch the window from the worker.
    EXPECT_TRUE(frame->isVisible());  // queued to the GUI thread
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !frame->isVisible(); }));
    EXPECT_EQ(services.count(QStringLiteral("finishDocument")), 1);
    frame.reset();
    // The window must take its handler back when it is destroyed, or a late answer would call into
    // an object that is gone.
    EXPECT_FALSE(services.sessionEndHandler);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, ARestoredWindowComesBackWhollyOnTheWorkArea)
{
    auto frame = makeFrame();
    const QRect workArea = frame->screen()->availableGeometry();
    // At 700 wide from x = -300 the window reaches only to x = 399, with its left part and its top
    // 40 rows outside a screen that starts at 0,0.
    frame->setGeometry(-300, -40, 700, 500);  // where a window manager may restore it
    frame->showMinimized();
    QTest::qWait(20);
    frame->showNormal();
    // The move back may follow the restore with a delay, so it is awaited. frameGeometry() is used
    // because a window manager's border, if there is one, has to fit on the work area too.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return workArea.contains(frame->frameGeometry()); }))
        << "restored at " << frame->frameGeometry().x() << "," << frame->frameGeometry().y();
    EXPECT_FALSE(frame->isMinimized());
}

}  // namespace
