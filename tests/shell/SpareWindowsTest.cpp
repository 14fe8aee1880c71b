/*
 * Checks four window classes by what can be measured from outside: rectangles, sampled pixels and
 * the reaction to mouse events. Each test builds its own window and shares nothing with the
 * others. Where pixels are grabbed or the mouse is used, the window is shown and waited for first,
 * because layout and painting are settled only then.
 */
#include "shell/CRichMineSplitter.h"
#include "shell/CTabCtrlEx.h"
#include "support/Waits.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SpareWindows, SplitterBarsAreTwoColourHalvesAndDoNotMove)
{
    // The function gets only a rectangle, so its longer side decides the cut: a 3 x 100 bar is
    // divided across its width, a 100 x 3 bar across its height. An odd pixel goes to the second
    // half, 3 / 2 = 1 and 2 left over.
    EXPECT_EQ(CRichMineSplitterHandle::Halves(QRect(0, 0, 3, 100)),
              std::make_pair(QRect(0, 0, 1, 100), QRect(1, 0, 2, 100)));
    EXPECT_EQ(CRichMineSplitterHandle::Halves(QRect(0, 0, 100, 3)),
              std::make_pair(QRect(0, 0, 100, 1), QRect(0, 1, 100, 2)));

    CRichMineSplitter splitter(Qt::Horizontal);
    splitter.addWidget(new QLabel(QStringLiteral("左")));
    splitter.addWidget(new QLabel(QStringLiteral("右")));
    splitter.resize(400, 200);
    splitter.setSizes({100, 297});
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    // Read back after showing, as the layout may have adjusted the sizes asked for.
    const QList<int> before = splitter.sizes();
    // Handle 0 exists but stays hidden before the first widget; handle 1 is the bar between the
    // two.
    QSplitterHandle* handle = splitter.handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 50));
    QTest::mouseMove(handle, QPoint(60, 50));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(splitter.sizes(), before);

    const QImage bar = handle->grab().toImage();
    // Column 0 lies in the first half and the last column in the second, whatever the bar's width.
    EXPECT_EQ(QColor(bar.pixel(0, 10)), QColor(200, 200, 205));
    EXPECT_EQ(QColor(bar.pixel(bar.width() - 1, 10)), QColor(100, 100, 200));
}

TEST(SpareWindows, TabsAreFixedWidthRedWhenSelectedYellowOtherwise)
{
    CTabCtrlEx tabs;
    // Four characters against two: equal widths below can't come from the texts.
    tabs.addTab(QStringLiteral("扫描设置"));
    tabs.addTab(QStringLiteral("模板"));
    tabs.setCurrentIndex(0);
    tabs.resize(tabs.sizeHint());
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    EXPECT_EQ(tabs.tabRect(0).width(), tabs.tabRect(1).width());
    // The selected tab's fill stops one pixel short of its bottom edge, while the other's runs two
    // pixels past its own.
    EXPECT_EQ(tabs.fillRect(0).bottom(), tabs.tabRect(0).bottom() - 1);
    EXPECT_EQ(tabs.fillRect(1).bottom(), tabs.tabRect(1).bottom() + 2);
    const QImage picture = tabs.grab().toImage();
    // A third of the height below the centre keeps the sample clear of the words; in a tab 30
    // pixels high it lies 10 pixels down.
    const QPoint inFirst = tabs.tabRect(0).center() + QPoint(0, tabs.tabRect(0).height() / 3);
    const QPoint inSecond = tabs.tabRect(1).center() + QPoint(0, tabs.tabRect(1).height() / 3);
    EXPECT_EQ(QColor(picture.pixel(inFirst)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(inSecond)), QColor(255, 255, 0));
}

}  // namespace

#include "shell/CSkinFrameWnd.h"

namespace {

TEST(SpareWindows, TheSkinnedFrameHitTestsItsCaptionButtonsAndActsOnThem)
{
    CSkinFrameWnd frame;
    frame.setCentralWidget(new QLabel(QStringLiteral("内容")));
    frame.setGeometry(0, 0, 400, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Both corner points belong to the rectangle, so a button is 21 pixels wide. Each next one
    // lies 22 further left: 370, 348, 326.
    EXPECT_EQ(frame.buttonRect(CSkinFrameWnd::CloseButton), QRect(QPoint(370, 8), QPoint(390, 30)));
    EXPECT_EQ(frame.buttonRect(CSkinFrameWnd::MaximizeButton), QRect(QPoint(348, 8), QPoint(368, 30)));
    EXPECT_EQ(frame.buttonRect(CSkinFrameWnd::MinimizeButton), QRect(QPoint(326, 8), QPoint(346, 30)));
    EXPECT_EQ(frame.buttonAt(QPoint(380, 20)), CSkinFrameWnd::CloseButton);
    EXPECT_EQ(frame.buttonAt(QPoint(200, 20)), -1);
    EXPECT_EQ(frame.centralWidget()->geometry().top(), CSkinFrameWnd::kCaptionHeight);

    QTest::mouseMove(&frame, QPoint(356, 20));
    EXPECT_EQ(frame.hotButton(), CSkinFrameWnd::MaximizeButton);
    QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(356, 20));
    // The window system may confirm the new state later, so it is awaited, not read at once.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return frame.isMaximized(); }));
    // The point lies on the caption but left of the buttons, where a double click restores the
    // window.
    QTest::mouseDClick(&frame, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !frame.isMaximized(); }));
    // Asked again because the buttons are placed from the right edge, which moved while the window
    // was maximized.
    const QRect close = frame.buttonRect(CSkinFrameWnd::CloseButton);
    QTest::mouseClick(&frame, Qt::LeftButton, {}, close.center());
    EXPECT_FALSE(frame.isVisible());
}

}  // namespace

#include "shell/CCDown.h"
#include "shell/CCViewTemp.h"

#include <QSplitter>

namespace {

TEST(SpareWindows, TheTemporaryViewHostsTheNavigatorBesideAnEmptyForm)
{
    // The view gets its navigator from this function, so a plain label can stand in for the real
    // one.
    CCViewTemp view([](QWidget* parent) { return new QLabel(QStringLiteral("导航"), parent); });
    view.resize(600, 400);
    view.show();
    view.OnInitialUpdate();
    // A second initial update must not build a second dialog, which the count below confirms.
    view.OnInitialUpdate();
    ASSERT_NE(view.hostDialog(), nullptr);
    EXPECT_EQ(view.findChildren<CCDlgTempBk*>().size(), 1);
    EXPECT_EQ(view.hostDialog()->geometry(), QRect(0, 0, 600, 400));
    QSplitter* splitter = view.hostDialog()->Splitter();
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_NE(qobject_cast<QLabel*>(splitter->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<CCDown*>(splitter->widget(1)), nullptr);

    view.resize(800, 500);  // the hosted dialog keeps its size
    EXPECT_EQ(view.hostDialog()->size(), QSize(600, 400));
}

}  // namespace
