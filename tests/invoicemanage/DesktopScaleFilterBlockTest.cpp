// 发票管理's filter block (发票代码 … 开票日期 with 查询 and 重置) at the size of the screen's work
// area: on the screen the test runs on, and (through ctest) a 1366 x 768 laptop screen and a
// 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "ManagementPageFixture.h"

#include "support/DialogOnScreen.h"
#include "support/FilterStripOnScreen.h"
#include "support/Waits.h"

#include <QComboBox>
#include <QScreen>
#include <QTest>

using namespace managetest;

namespace {

class DesktopScaleFilterBlock : public ManagementPageTest
{
};

TEST_F(DesktopScaleFilterBlock, EveryLabelAndBoxShowsWholeBesideTheOthers)
{
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    open(3, workArea.size());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() == 3; }));
    SCOPED_TRACE(testsupport::ScreenName(*page->screen()));
    // The block is what lies above the company search box and the trees.
    const auto* search = page->findChild<QWidget*>(QStringLiteral("edit1745"));
    ASSERT_NE(search, nullptr);
    std::vector<QWidget*> controls;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().bottom() < search->y())
            controls.push_back(child);
    // 14 labels (two of them the ranges' dashes), 14 boxes, 查询 and 重置.
    ASSERT_EQ(controls.size(), 30u);
    controls.push_back(const_cast<QWidget*>(search));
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
}

}  // namespace
