// The management page's filter block and bottom bar on the screen the test runs on: the suite's
// own, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at
// 100 %, 150 % and 200 %. On a scaled desktop the page is narrow in the program's own pixels: the
// page count lay over 导出 and took its clicks, 首页 over 打印, and then shrank to a grey pixel at
// 200 %; the filter boxes were cut to "…" and to date boxes without a date.
#include "ManagementPageFixture.h"

#include "support/DialogOnScreen.h"
#include "support/FilterStripOnScreen.h"
#include "support/TextFit.h"
#include "support/TreeNamesOnScreen.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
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

// The page's room in the main window: the work area below the toolbar (an eighth of it).
QSize PageRoom()
{
    const QRect workArea = QApplication::primaryScreen()->availableGeometry();
    return {workArea.width(), workArea.height() - workArea.height() / 8};
}

// The rectangle of the control in the page, where the page shows it.
QRect InPage(const QWidget& page, const QWidget& control)
{
    return {control.mapTo(&page, QPoint(0, 0)), control.size()};
}

QScrollArea* ScrollingAncestor(const QWidget& control)
{
    for (QWidget* up = control.parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    return nullptr;
}

TEST_F(DesktopScaleManagementPage, TheFilterBlockShowsEveryBoxWholeScrollsToEachAndLeavesTheListItsRows)
{
    open(3, PageRoom());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*page->screen()));
    // The block: the labels and boxes beside the first label, above the company search box.
    const auto* firstLabel = page->findChild<QLabel*>(QStringLiteral("static1317"));
    const auto* search = page->findChild<QWidget*>(QStringLiteral("edit1745"));
    ASSERT_NE(firstLabel, nullptr);
    ASSERT_NE(search, nullptr);
    std::vector<QWidget*> controls;
    for (QWidget* child : firstLabel->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !qobject_cast<CGdipButton*>(child) && InPage(*page, *child).bottom() < search->y())
            controls.push_back(child);
    // 14 labels (two of them the ranges' dashes) and 14 boxes.
    ASSERT_EQ(controls.size(), 28u);
    testsupport::ExpectFilterStripWhole(controls);
    // Every choice of the single-choice combos shows whole once chosen.
    for (QComboBox* combo : {page->findChild<QComboBox*>(QStringLiteral("combo1238")),
                             page->findChild<QComboBox*>(QStringLiteral("combo1351"))}) {
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            testsupport::ExpectFilterStripWhole({combo});
        }
    }

    // Each box, the last date box among them, can be brought whole into view, above the trees
    // and the list, while 查询 and 重置 stay where they take their clicks.
    auto* list = Peek(*page).list();
    for (QWidget* control : controls) {
        SCOPED_TRACE(testsupport::ControlName(*control));
        QRect shown = page->rect();
        if (auto* block = ScrollingAncestor(*control)) {
            // The whole box (ensureWidgetVisible brings in only a text box's cursor).
            const QPoint centre = control->mapTo(block->widget(), control->rect().center());
            block->ensureVisible(centre.x(), centre.y(), control->width() / 2 + 1, control->height() / 2 + 1);
            shown = InPage(*page, *block->viewport());
        }
        const QRect at = InPage(*page, *control);
        EXPECT_TRUE(shown.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in "
                                        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_LT(at.bottom(), std::min(search->y(), list->y()));
    }
    for (CGdipButton* button : page->findChildren<CGdipButton*>()) {
        if (button->text() != QStringLiteral("查询") && button->text() != QStringLiteral("重置"))
            continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(page->rect().contains(button->geometry()));
        EXPECT_EQ(page->childAt(button->geometry().center()), button);
    }

    // The list keeps a few whole rows under its header.
    EXPECT_GE(list->GetVisibleRowCount(), 3) << "list " << list->height();
}

// The company tree showed "武汉楚天建材有" and the period tree "2026" for its periods.
TEST_F(DesktopScaleManagementPage, TheNavigatorTreesShowThePeriodsWholeAndEachCompanyWholeOrInATip)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"C公司"}])");
    setTimeNodes(R"(["2026年12月","2026年11月","2025年5月"])");
    open(3, PageRoom());
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return page->timeTree()->topLevelItemCount() == 1 && page->timeTree()->topLevelItem(0)->childCount() == 3;
    }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    page->timeTree()->expandAll();
    // The trees measure their names on a zero timer and then ask the page for a new layout.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*page->screen()));
    EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*page->companyTree(), -1), 3);
    EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*page->timeTree(), 1), 4);
    // The list beside them keeps its share of the page's width, or at least half of it.
    auto* list = Peek(*page).list();
    EXPECT_GE(list->width(), page->width() / 2);
    EXPECT_GE(list->x(), page->timeTree()->geometry().right());
}

TEST_F(DesktopScaleManagementPage, NoControlOfTheBottomBarLiesOverAnotherAndEachTakesItsOwnClicks)
{
    open(3, PageRoom());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*page->screen()));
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

    // The page count shows its words whole inside the page: the page's own after the query, and
    // those of a long list.
    const QString counted = summary->text();
    for (const QString& text : {counted, QStringLiteral("共1250页  24986条")}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_FALSE(text.isEmpty());
        summary->setText(text);
        EXPECT_TRUE(page->rect().contains(summary->geometry()));
        const QStringList cut = testsupport::CutTexts(summary);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

// At 1366 x 768 and 150 % the block scrolled sideways (its last boxes out of sight) and the list
// showed seven rows. Where the page is wide enough for its columns in two bands, every box shows
// without scrolling, and the list keeps the rows it had.
TEST_F(DesktopScaleManagementPage, TheFilterBlockWrapsRatherThanScrollSidewaysWhereTwoBandsHoldIt)
{
    open(3, PageRoom());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*page->screen()));
    auto* block = page->findChild<QScrollArea*>(QStringLiteral("filterBlock"));
    ASSERT_NE(block, nullptr);
    auto* list = Peek(*page).list();
    // A laptop screen at 150 % leaves the page about 900 pixels: two bands hold the columns there.
    if (page->width() >= 900) {
        EXPECT_LE(block->widget()->width(), block->viewport()->width());
        EXPECT_FALSE(block->horizontalScrollBar()->isVisible());
    }
    // Eight rows on a page about 450 pixels high.
    if (page->height() >= 430) {
        EXPECT_GE(list->GetVisibleRowCount(), 8) << "list " << list->height();
    }
    // The block ends above the list and the trees.
    const QRect blockInPage = InPage(*page, *block);
    EXPECT_LT(blockInPage.bottom(), list->y());
    EXPECT_LT(blockInPage.bottom(), page->companyTree()->y());
}

}  // namespace
