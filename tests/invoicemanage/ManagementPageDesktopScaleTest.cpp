// The management page's bottom bar on the screen the test runs on: the suite's own, and (through
// ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and
// 200 %. On a scaled desktop the page is narrow in the program's own pixels: the page count lay
// over 导出 and took its clicks, 首页 over 打印.
#include "ManagementPageFixture.h"

#include "support/Waits.h"
#include "uikit/CGdipButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace managetest;

namespace {

class DesktopScaleManagementPage : public ManagementPageTest
{
};

// Notes a press on the widget it filters and keeps both halves of the click from it, so no
// command runs.
class ClickCatcher : public QObject
{
public:
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            pressed = true;
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
               event->type() == QEvent::MouseButtonDblClick;
    }
};

// The controls of the band below the list: everything of the page below the list's bottom.
std::vector<QWidget*> BarControls(QWidget& page, const QWidget& list)
{
    std::vector<QWidget*> bar;
    const int listBottom = list.geometry().bottom();
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->geometry().top() > listBottom && !child->geometry().isEmpty())
            bar.push_back(child);
    }
    return bar;
}

std::string Name(const QWidget* widget)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return "label " + label->objectName().toStdString();
    return widget->objectName().toStdString();
}

TEST_F(DesktopScaleManagementPage, NoControlOfTheBottomBarLiesOverAnotherAndEachTakesItsOwnClicks)
{
    // The page's room in the main window: the work area below the toolbar (an eighth of it).
    const QRect workArea = QApplication::primaryScreen()->availableGeometry();
    open(3, QSize(workArea.width(), workArea.height() - workArea.height() / 8));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    QCoreApplication::processEvents();
    SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(workArea.width()).arg(workArea.height())
                     .arg(page->devicePixelRatioF()).toStdString());
    // The words the labels show while the bar is in use.
    auto* note = page->findChild<QLabel*>(QStringLiteral("static1329"));
    auto* summary = page->findChild<QLabel*>(QStringLiteral("static1239"));
    ASSERT_NE(note, nullptr);
    ASSERT_NE(summary, nullptr);
    note->setText(QStringLiteral("共导出 3 条数据！"));

    const std::vector<QWidget*> bar = BarControls(*page, *Peek(*page).list());
    ASSERT_GE(bar.size(), 11u);
    for (size_t i = 0; i < bar.size(); ++i) {
        EXPECT_TRUE(page->rect().contains(bar[i]->geometry())) << Name(bar[i]);
        for (size_t j = i + 1; j < bar.size(); ++j)
            EXPECT_FALSE(bar[i]->geometry().intersects(bar[j]->geometry())) << Name(bar[i]) << " and " << Name(bar[j]);
    }
    int buttons = 0;
    for (QWidget* control : bar) {
        auto* button = qobject_cast<CGdipButton*>(control);
        if (!button)
            continue;
        ++buttons;
        SCOPED_TRACE(Name(button));
        // Its caption as large as the program's text, within the button.
        const QSize readable = button->ReadableSize();
        EXPECT_GE(button->width(), readable.width());
        EXPECT_GE(button->height(), readable.height());
        const QPoint centre = button->geometry().center();
        EXPECT_EQ(page->childAt(centre), button);
        // Clicked through the page's window as the pointer clicks, the button only noting it.
        ClickCatcher catcher;
        button->installEventFilter(&catcher);
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, centre);
        button->removeEventFilter(&catcher);
        EXPECT_TRUE(catcher.pressed);
    }
    EXPECT_GE(buttons, 7);
}

}  // namespace
