/*
 * Drives the toolbar of a real main frame against scripted fake services and checks its title,
 * button images, page requests, shortcuts and user menu. A test sets fields of the shared services
 * object, then ticks the toolbar or clicks a button, and where the result arrives later it waits
 * for the matching "applied" signal before reading the toolbar. The order matters: the fake's
 * answer must be in place before the trigger, and a spy must exist before the signal it is to
 * catch.
 */
#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/NewDocumentShortcutFilter.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class ToolbarTest : public ::testing::Test
{
protected:
    // The current user is a global, so TearDown puts an empty one back and no role carries over
    // into the next test. It is set here because start() builds the frame later, inside the test
    // body.
    void SetUp() override { theCurrentUser = shelltest::UserWithRole(QStringLiteral("超级管理员权限")); }
    void TearDown() override { theCurrentUser = UserInfo(); }

    // Kept out of SetUp so that a test can script the services before the frame exists, as the
    // version test does. An ASSERT that fails in here leaves only start(), and the test body
    // carries on.
    void start()
    {
        frame = std::make_unique<CMainFrame>(services, std::make_unique<CParvaneSysAgentDoc>(services));
        frame->setGeometry(0, 0, 800, 800);
        frame->show();
        bar = frame->toolbar();
        // Both spies are made before OnInitialUpdate() because a spy records nothing emitted
        // before it was built. Waiting for the first poll here keeps its signal out of the spies
        // that the tests create afterwards.
        QSignalSpy firstPoll(bar, &CViewToolBar::waitingStateApplied);
        badgeSpy = std::make_unique<QSignalSpy>(bar, &CViewToolBar::versionBadgeApplied);
        frame->OnInitialUpdate();
        ASSERT_TRUE(firstPoll.wait(testsupport::kPatientMs));
    }

    // Declared before the frame, so it is destroyed after it: the frame is built with these
    // services and must not outlive them.
    FakeShellServices services;
    std::unique_ptr<CMainFrame> frame;
    CViewToolBar* bar = nullptr;
    std::unique_ptr<QSignalSpy> badgeSpy;
};

TEST_F(ToolbarTest, TheTitleFollowsTheNetworkProbe)
{
    start();
    QSignalSpy applied(bar, &CViewToolBar::onlineStateApplied);
    EXPECT_EQ(bar->titleText(), QStringLiteral("Talvorium"));
    EXPECT_EQ(bar->titleColor(), QColor(255, 255, 255));

    services.online = false;
    bar->onOnlineProbeTick();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_EQ(bar->titleText(), QStringLiteral("Talvorium-网络异常"));
    EXPECT_EQ(bar->titleColor(), QColor(255, 0, 0));

    services.online = true;
    bar->onOnlineProbeTick();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_EQ(bar->titleText(), QStringLiteral("Talvorium"));
    EXPECT_EQ(bar->titleColor(), QColor(255, 255, 255));
}

TEST_F(ToolbarTest, TheReviewButtonFollowsTheWaitingBillsAndKeepsItsSelectedLook)
{
    start();
    QAbstractButton* review = bar->button(CViewToolBar::ButtonReview);
    using Images = std::pair<unsigned, unsigned>;
    EXPECT_EQ(bar->buttonImages(CViewToolBar::ButtonReview), Images(444, 445));
    QSignalSpy applied(bar, &CViewToolBar::waitingStateApplied);

    // No tick has asked for this yet, so the images stay at 444 and 445 until the poll below
    // brings the answer and switches them to 452 and 453.
    services.hasWaitAnswer = true;
    bar->onWaitingPollTick();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_TRUE(bar->isWaiting());
    EXPECT_EQ(bar->buttonImages(CViewToolBar::ButtonReview), Images(452, 453));
    EXPECT_FALSE(bar->isMarked(CViewToolBar::ButtonReview));

    // Opening the review page asks again; the new state keeps the selected look.
    services.hasWaitAnswer = false;
    review->click();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_EQ(bar->currentPage(), 4);
    EXPECT_FALSE(bar->isWaiting());
    EXPECT_EQ(bar->buttonImages(CViewToolBar::ButtonReview), Images(444, 445));
    EXPECT_TRUE(bar->isMarked(CViewToolBar::ButtonReview));

    // A failed request leaves the mark as it was; clicking the shown page still asks.
    services.hasWaitCode = -1;
    // The answer says true while the code says failure, so isWaiting() staying false shows that
    // the answer is not used. The applied signal still comes after a failure, which is what the
    // wait below relies on.
    services.hasWaitAnswer = true;
    // Earlier polls and clicks have been counted too, so only the difference from here is checked.
    const int asked = services.count(QStringLiteral("hasWait"));
    review->click();
    ASSERT_TRUE(applied.wait(testsupport::kPatientMs));
    EXPECT_EQ(services.count(QStringLiteral("hasWait")), asked + 1);
    EXPECT_FALSE(bar->isWaiting());
}

TEST_F(ToolbarTest, PageButtonsDoNothingOffLineAndMarkTheChosenPage)
{
    start();
    QSignalSpy requests(bar, &CViewToolBar::pageRequested);
    // No probe tick follows, so the click has to go by the network state at that moment and not by
    // the one last shown in the title.
    services.online = false;
    bar->button(CViewToolBar::ButtonSettings)->click();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(bar->currentPage(), 5);

    services.online = true;
    bar->button(CViewToolBar::ButtonSettings)->click();
    bar->button(CViewToolBar::ButtonSettings)->click();  // already shown: nothing more
    ASSERT_EQ(requests.count(), 1);
    // The signal carries the page asked for first and the page being left second: 6, then 5.
    EXPECT_EQ(requests[0][0].toInt(), 6);
    EXPECT_EQ(requests[0][1].toInt(), 5);
    EXPECT_TRUE(bar->isMarked(CViewToolBar::ButtonSettings));
    EXPECT_FALSE(bar->isMarked(CViewToolBar::ButtonUserManage));
    EXPECT_TRUE(frame->page(6)->isVisible());
    EXPECT_FALSE(frame->page(5)->isVisible());
}

TEST_F(ToolbarTest, ANewerVersionBadgesTheAboutButton)
{
    for (const auto& [answer, badge] : {std::pair{"V2.0.5.0_0#35", true}, std::pair{"V2.0.3.0_1#35", false}}) {
        services.versionAnswer = QString::fromLatin1(answer);
        // The spy goes before the toolbar it watches, and the old frame goes before start() builds
        // the next. In the first round both are still empty and the resets do nothing.
        badgeSpy.reset();
        frame.reset();
        start();
        // The badge may already have come while start() waited for the first poll. wait() accepts
        // only a further signal, so the count is looked at first.
        ASSERT_TRUE(badgeSpy->count() > 0 || badgeSpy->wait(5000)) << answer;
        EXPECT_EQ(badgeSpy->at(0).at(0).toBool(), badge) << answer;
        const auto images = bar->buttonImages(CViewToolBar::ButtonAbout);
        EXPECT_EQ(images.first, badge ? 512u : 471u) << answer;
        EXPECT_EQ(images.second, badge ? 513u : 472u) << answer;
    }
}

TEST_F(ToolbarTest, CtrlNIsSwallowedEverywhereAndCtrlOOnTheToolbar)
{
    start();
    NewDocumentShortcutFilter filter;
    qApp->installEventFilter(&filter);
    int newFired = 0;
    int openFired = 0;
    // Real shortcuts on the frame serve as the probe: a key the filter lets through raises its
    // counter, a swallowed one leaves it alone.
    QShortcut newShortcut(QKeySequence(QStringLiteral("Ctrl+N")), frame.get());
    QShortcut openShortcut(QKeySequence(QStringLiteral("Ctrl+O")), frame.get());
    QObject::connect(&newShortcut, &QShortcut::activated, [&] { ++newFired; });
    QObject::connect(&openShortcut, &QShortcut::activated, [&] { ++openFired; });

    QWidget* page = frame->page(5);
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(newFired, 0);
    EXPECT_EQ(openFired, 1);

    // Same key, other focus: on the page Ctrl+O got through and made the count 1, and from a
    // toolbar button it must stay at 1.
    bar->button(CViewToolBar::ButtonSettings)->setFocus();
    QTest::keyClick(bar->button(CViewToolBar::ButtonSettings), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openFired, 1);
    qApp->removeEventFilter(&filter);
}

// Sees every press that reaches the toolbar itself (where a press starts a window move).
class PressRecorder : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        // False lets the event go on to the toolbar, so recording does not change what is tested.
        return false;
    }
};

TEST_F(ToolbarTest, TheUserNameOpensItsMenuOnTheFirstClickAndAClickElsewhereClosesIt)
{
    start();
    QLabel* name = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->text() == theCurrentUser.name)
            name = label;
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    PressRecorder toolbarPresses;
    bar->installEventFilter(&toolbarPresses);

    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return bar->userMenu()->isVisible(); })) << "the first click opens the menu";
    // The press stayed with the name: passed on, it would have started a window move that a
    // window manager answers by taking the release and the next click.
    EXPECT_EQ(toolbarPresses.presses, 0);
    QStringList items;
    for (QAction* action : bar->userMenu()->actions())
        items << action->text().trimmed();
    EXPECT_EQ(items, (QStringList{QStringLiteral("个人信息"), QStringLiteral("修改密码"), QStringLiteral("注销")}));

    // A click elsewhere closes it.
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, frame->rect().center());
    // The click above goes to the window instead of a widget, so Qt routes it as it would a user's
    // click and the open menu gets to see it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !bar->userMenu()->isVisible(); }));
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return bar->userMenu()->isVisible(); })) << "and opens again on the next click";
    bar->userMenu()->close();
    bar->removeEventFilter(&toolbarPresses);
}

}  // namespace
