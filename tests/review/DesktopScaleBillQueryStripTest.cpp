// 报销单审核's bill list filter strip (报销人 … 审核状态, 查询) in the pane its work area gives the list
// at the room the main window gives a page: on the screen the test runs on, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "ReviewWorkAreaFixture.h"

#include "reimburse/BillQueryStripControls.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/FilterStripOnScreen.h"

#include <QScreen>
#include <QStatusBar>

using namespace reimbtest;

namespace {

class DesktopScaleReviewBillQuery : public ReviewWorkAreaTest
{
};

TEST_F(DesktopScaleReviewBillQuery, EveryLabelAndBoxShowsWholeInThePagesPane)
{
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    QStatusBar bar;
    const QSize page(workArea.width(),
                     workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height()) - bar.sizeHint().height());
    setBills("2024-5", kMayBills);
    review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(QPoint(0, 0), page), nullptr);
    review->resize(page);
    review->show();
    ASSERT_TRUE(review->OnCreate());
    WaitForMonthLoads(rnav());
    ASSERT_NE(review->QueryList(), nullptr);
    ASSERT_TRUE(review->QueryList()->isVisible());
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + " pane " + std::to_string(review->QueryList()->width()));
    const std::vector<QWidget*> controls = BillQueryStripControls(*review->QueryList());
    ASSERT_EQ(controls.size(), 12u);
    testsupport::ExpectFilterStripWhole(controls);
}

}  // namespace
