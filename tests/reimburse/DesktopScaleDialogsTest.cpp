// The dialogs of 我的报销单 on the screen the test runs on: the suite's own, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "ReimburseTestBills.h"

#include "reimburse/CDlgReimburseBaseInfo.h"
#include "support/DialogOnScreen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <string>
#include <vector>

using namespace reimbtest;

namespace {

// Builds the base-info dialog for one company and bill type and measures it as laid out on the
// current screen. The fixture puts the signed-in user and two scripted server answers in place
// first; each test then sets the dialog's company id and type before calling OnInitDialog, and
// only afterwards reads sizes and positions.
class DesktopScaleDialogs : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        // Runs first, so that nothing the base sets up can replace the user and answers set below.
        ReimburseFixture::SetUp();
        theCurrentUser.orgName = QStringLiteral("演示代理记账有限公司");
        theCurrentUser.department = QStringLiteral("财务部");
        theCurrentUser.name = QStringLiteral("李娜");
        // The one company offered has id 11, the id both tests put in m_nOrgId.
        server.setAnswer("/agent/bill/getCompany",
                         standin::ScriptedAnswer::Json(
                             R"({"code":0,"msg":"成功","data":{"sumReimbursementState":{},"org":[{"orgId":11,"orgName":"A公司"}]}})"));
        server.setAnswer("/agent/users/getDepartAndUsers",
                         standin::ScriptedAnswer::Json(
                             R"({"code":0,"msg":"成功","data":{"users":[{"id":1005,"username":"赵磊"}],"departs":[{"depId":1,"department":"财务部"}]}})"));
    }
};

TEST_F(DesktopScaleDialogs, TheBillsBaseInfoDialogFitsTheScreen)
{
    CDlgReimburseBaseInfo dialog;
    dialog.m_nOrgId = 11;
    dialog.m_strReimbType = QStringLiteral("费用报销单");
    dialog.OnInitDialog();
    testsupport::ExpectDialogFitsTheScreen(dialog);
}

// The boxes of 报销单信息 stand in one column, their left edges in line, on rows spaced evenly,
// each beside its caption.
TEST_F(DesktopScaleDialogs, TheBillInfoBoxesStandInOneColumnOnEvenRows)
{
    CDlgReimburseBaseInfo dialog;
    dialog.m_nOrgId = 11;
    dialog.m_strReimbType = QStringLiteral("费用报销单");
    dialog.OnInitDialog();
    // Listed from top to bottom: the checks below measure each box against the one before it.
    const std::vector<QWidget*> boxes{dialog.TypeBox(),     dialog.YearBox(),    dialog.MonthBox(),
                                      dialog.BillNameEdit(), dialog.SubjectEdit(), dialog.BusinessEdit()};
    const auto centreY = [](const QWidget* box) { return box->geometry().center().y(); };
    // The first two rows set the spacing for the rest: with centres at 20 and 60 the third must
    // lie between 99 and 101, the one pixel allowing for rounding.
    const int step = centreY(boxes[1]) - centreY(boxes[0]);
    EXPECT_GT(step, boxes[0]->height());
    for (size_t i = 1; i < boxes.size(); ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_EQ(boxes[i]->x(), boxes[0]->x());
        EXPECT_EQ(boxes[i]->geometry().right(), boxes[0]->geometry().right());
        EXPECT_NEAR(centreY(boxes[i]) - centreY(boxes[i - 1]), step, 1);
    }
    // Each caption's middle lies within its box's height.
    for (QWidget* box : boxes) {
        // Only the box's siblings are searched, since geometry is relative to the parent and
        // theirs compares directly with the box's.
        const auto labels = box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        const QLabel* caption = nullptr;
        // A caption must end left of the box and start less than four box heights before it; the
        // one nearest in height wins. For a box at x 200 and 30 high, that means starting right of
        // 80.
        for (const QLabel* label : labels)
            if (label->geometry().right() < box->x() && label->x() > box->x() - 4 * box->height() &&
                (!caption || std::abs(centreY(label) - centreY(box)) < std::abs(centreY(caption) - centreY(box))))
                caption = label;
        // Leaves the test here if no label qualified, before caption is dereferenced.
        ASSERT_NE(caption, nullptr);
        SCOPED_TRACE(caption->text().toStdString());
        // Whole-number division: a box 30 high allows 7 pixels either way.
        EXPECT_NEAR(centreY(caption), centreY(box), box->height() / 4);
    }
    // These three are compared only with one another, and only at their left and right edges.
    const std::vector<QWidget*> payer{dialog.CompanyBox(), dialog.DepartmentBox(), dialog.UserBox()};
    for (QWidget* box : payer) {
        EXPECT_EQ(box->x(), payer[0]->x());
        EXPECT_EQ(box->geometry().right(), payer[0]->geometry().right());
    }
}

}  // namespace
