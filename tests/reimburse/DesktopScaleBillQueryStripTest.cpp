// The bill list's filter strip (报销人 … 审核状态 and 查询) of 我的报销单 and 报销单审核 on the
// screen the test runs on, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen
// with the desktop at 100 %, 150 % and 200 %: in the pane 我的报销单 gives it (about two fifths of
// the screen) and the wider one of 报销单审核 (about three quarters).

#include "BillQueryStripControls.h"
#include "ExpenseWorkAreaFixture.h"

#include "reimburse/CViewExpenseReimbDetail.h"
#include "support/FilterStripOnScreen.h"
#include "uikit/CListCtrlCl.h"
#include "support/DialogOnScreen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace reimbtest;

namespace {

class DesktopScaleBillQueryPane : public ExpenseWorkAreaTest
{
};

// In the pane 我的报销单's work area gives the list at the size of the screen's work area.
TEST_F(DesktopScaleBillQueryPane, EveryLabelAndBoxShowsWholeInThePagesPane)
{
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "]");
    open(QGuiApplication::primaryScreen()->availableGeometry().size());
    ASSERT_NE(area->QueryList(), nullptr);
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " pane " + std::to_string(area->QueryList()->width()));
    const std::vector<QWidget*> controls = BillQueryStripControls(*area->QueryList());
    ASSERT_EQ(controls.size(), 12u);
    testsupport::ExpectFilterStripWhole(controls);
}

TEST(DesktopScaleBillQueryStrip, EveryLabelAndBoxShowsWholeBesideTheOthers)
{
    for (const double paneShare : {0.41, 0.74}) {
        CViewExpenseReimbDetail view;
        const QRect workArea = view.screen()->availableGeometry();
        view.resize(static_cast<int>(workArea.width() * paneShare), workArea.height() * 3 / 4);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        SCOPED_TRACE(testsupport::ScreenName(*view.screen()) + " pane " + std::to_string(view.width()));
        const std::vector<QWidget*> controls = BillQueryStripControls(view);
        ASSERT_EQ(controls.size(), 12u);
        testsupport::ExpectFilterStripWhole(controls);
        // Every state the combo offers shows whole once chosen.
        for (int state = 0; state < view.StateCombo()->count(); ++state) {
            view.StateCombo()->setCurrentIndex(state);
            testsupport::ExpectFilterStripWhole({view.StateCombo()});
        }
    }
}

}  // namespace
