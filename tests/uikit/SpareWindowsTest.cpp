// The fixed splitter, the windowless caption buttons and the two-pane host dialog.
#include "uikit/CCDlgTempBk.h"
#include "uikit/CDUIButton.h"
#include "uikit/CFixedSplitterWnd.h"
#include "uikit/CommandEvent.h"

#include <QApplication>
#include <QPainter>
#include <QSplitter>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(FixedSplitter, BarCannotBeDragged)
{
    CFixedSplitterWnd splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(300, 100);
    splitter.setSizes({100, 195});
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    // The sizes are read back, not assumed: 100 and 195 leave 5 of the 300 pixels for the bar, and
    // Qt shares the room out anew if the bar's width differs.
    const QList<int> before = splitter.sizes();

    // Handle 0 stands before the first widget and is kept hidden by Qt; handle 1 is the bar
    // between the two panes.
    QSplitterHandle* bar = splitter.handle(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->cursor().shape(), Qt::SplitHCursor);
    const QPoint middle = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, middle);
    // The move is built by hand so that it carries the left button as held. An ordinary bar
    // ignores a move without it, and the sizes would then stay the same without proving anything.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(60, 0)), bar->mapToGlobal(QPointF(middle + QPoint(60, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, middle + QPoint(60, 0));
    EXPECT_EQ(splitter.sizes(), before);

    const QImage shown = bar->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.rect().center())), QColor(0, 0, 255));
}

// Collects the commands posted to a window.
class CommandSink : public QWidget {
public:
    std::vector<int> commands;

protected:
    // The type is checked before the cast, which is valid only for a CommandEvent. Other events go
    // on to QWidget, so the window still works as usual.
    bool event(QEvent* e) override
    {
        if (e->type() == CommandEvent::EventType()) {
            commands.push_back(static_cast<CommandEvent*>(e)->CommandId());
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(CaptionButton, StatesFramesAndCommands)
{
    CommandSink owner;
    QImage strip(90, 20, QImage::Format_RGB32);
    CDUIButton button;
    EXPECT_EQ(button.CreateButton(QString(), QRect(10, 5, 30, 20), &owner, &strip, 3, 61536), 61536);

    // One full click, step by step: hover shows frame 1, the press frame 2, the release frame 1
    // again since the mouse is still over the button, and leaving frame 0.
    struct Step {
        void (CDUIButton::*action)();
        int frame;
    } steps[] = {
        {&CDUIButton::MouseHover, 1},
        {&CDUIButton::LButtonDown, 2},
        {&CDUIButton::LButtonUp, 1},
        {&CDUIButton::MouseLeave, 0},
    };
    for (const Step& step : steps) {
        (button.*step.action)();
        EXPECT_EQ(button.FrameIndex(), step.frame);
    }
    // Commands are posted, so the owner has none until its queue is delivered.
    QCoreApplication::sendPostedEvents(&owner);
    EXPECT_EQ(owner.commands, std::vector<int>{61536});
    EXPECT_TRUE(button.IsChecked());

    // A press followed by a leave ends neither pressed nor with a command.
    button.MouseHover();
    button.LButtonDown();
    button.MouseLeave();
    button.LButtonUp();
    // The queue is delivered again before counting; otherwise a stray command would still be
    // waiting there and the count of 1 would hold regardless.
    QCoreApplication::sendPostedEvents(&owner);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(owner.commands.size(), 1u);
    EXPECT_TRUE(button.IsChecked());

    // A one-frame strip always draws its only frame.
    CDUIButton single;
    single.CreateButton(QString(), QRect(0, 0, 10, 10), &owner, &strip, 1, 1);
    single.MouseHover();
    single.LButtonDown();
    EXPECT_EQ(single.FrameIndex(), 0);
}

TEST(CaptionButton, DrawsTheFrameOfItsStateStretched)
{
    QImage strip(30, 10, QImage::Format_RGB32);
    strip.fill(Qt::black);
    const QColor frames[] = {Qt::red, Qt::green, Qt::blue};
    // Each painter is a temporary that ends with its statement, so the next one can open the same
    // picture. The frames start at 0, 10 and 20.
    for (int i = 0; i < 3; ++i)
        QPainter(&strip).fillRect(QRect(i * 10, 0, 10, 10), frames[i]);
    CDUIButton button;
    button.CreateButton(QString(), QRect(5, 5, 40, 20), nullptr, &strip, 3, 7);
    button.MouseHover();

    QImage canvas(60, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter has to end before the canvas is read.
        QPainter painter(&canvas);
        button.Draw(painter);
    }
    // The point is the middle of the button. An unstretched 10 by 10 frame drawn from (5, 5) would
    // end at 14 and leave it white; green is frame 1, the hover state.
    EXPECT_EQ(QColor(canvas.pixel(25, 15)), QColor(Qt::green));
    EXPECT_EQ(QColor(canvas.pixel(2, 2)), QColor(Qt::white));
}

TEST(CaptionButton, MoveKeepsTheIconInItsPlace)
{
    CDUIButton button;
    button.CreateButton(QStringLiteral("关闭"), QRect(100, 10, 30, 20), nullptr, nullptr, 3, 5);
    button.SetIconOrigin(QPoint(104, 12));
    button.MoveButton(QRect(200, 40, 30, 20));
    // The icon keeps its distance from the button's corner: 4 across and 2 down from (100, 10), so
    // (204, 42) once the corner is at (200, 40).
    EXPECT_EQ(button.IconOrigin(), QPoint(204, 42));
    QRect moved;
    button.GetRect(moved);
    EXPECT_EQ(moved, QRect(200, 40, 30, 20));
    EXPECT_TRUE(button.PtInButton(QPoint(210, 50)));
    // This point lay inside the old rectangle, so a hit here would mean the button still answers
    // at its former place.
    EXPECT_FALSE(button.PtInButton(QPoint(110, 15)));
}

TEST(SplitterHostDialog, HostsBothPanesSideBySide)
{
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    // The dialog calls each function with the parent it chooses, and the lambdas keep the panes
    // they made for the checks.
    CCDlgTempBk dialog([&](QWidget* parent) { return left = new QWidget(parent); },
                       [&](QWidget* parent) { return right = new QWidget(parent); });
    dialog.resize(1000, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(dialog.Splitter()->geometry(), dialog.rect());
    // Of 1000 pixels the left pane must get less than about 200 to stay under a quarter of the
    // right one.
    EXPECT_LT(left->width(), right->width() / 4);
    EXPECT_LT(left->geometry().left(), right->geometry().left());
}

}  // namespace
