#include "support/GroupBoxFrame.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/FontSetup.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

CheckInfo Check(int code, const char* name, const char* msg = "")
{
    return CheckInfo{code, QString::fromUtf8(name), QStringLiteral("key"), QString::fromUtf8(msg)};
}

class PanelHost {
public:
    explicit PanelHost(CheckResultPanel::Rules rules = {})
    {
        host.resize(800, 600);
        box.setGeometry(20, 20, 420, 310);
        ignore.setGeometry(0, 0, 90, 30);
        panel = std::make_unique<CheckResultPanel>(&host, &box, &reason, &ignore, std::move(rules));
        host.show();
    }
    QWidget host;
    QGroupBox box{QStringLiteral("审核状态"), &host};
    QLabel reason{QStringLiteral("具体错误原因"), &host};
    QPushButton ignore{QStringLiteral("忽略本警告"), &host};
    std::unique_ptr<CheckResultPanel> panel;
};

TEST(CheckResultPanel, StatusesColoursAndReasons)
{
    struct Case {
        std::vector<CheckInfo> checks;
        std::vector<int> statuses;  // of the buttons made, in order
        const char* reason;
        bool ignoreAllowed;
        bool ignoreShown;
    };
    const Case cases[] = {
        {{Check(0, "识别"), Check(4, "红章")}, {}, "", true, false},
        {{Check(1, "a"), Check(5, "b[已忽略]"), Check(2, "c", "坏"), Check(3, "d"), Check(6, "e", "警")},
         {0, 0, 1, 2, 3}, "坏", true, false},
        {{Check(6, "x", "A"), Check(2, "y", "B"), Check(6, "z", "C")}, {3, 1, 3}, "B", true, false},
        {{Check(6, "x", "A"), Check(6, "y", "B")}, {3, 3}, "B", true, true},
        {{Check(6, "x", "A"), Check(6, "y", "B")}, {3, 3}, "B", false, false},
    };
    for (const Case& c : cases) {
        PanelHost h;
        h.panel->Show(c.checks, c.ignoreAllowed);
        std::vector<int> statuses;
        for (const auto& button : h.panel->Buttons()) statuses.push_back(button->Status());
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(h.reason.text(), QString::fromUtf8(c.reason));
        EXPECT_EQ(h.ignore.isVisible(), c.ignoreShown);
    }
}

TEST(CheckResultPanel, FlowsInRowsAndAnOverWideFirstButtonLeavesItsRowEmpty)
{
    PanelHost h;
    const QString wide(60, QChar(0x4e2d));
    h.panel->Show({Check(1, "短", "提示"), Check(2, wide.toUtf8().constData()), Check(3, "后")}, false);
    const QRect area = h.panel->Area();
    const int row = h.panel->RowHeight();
    // The box less 25 left, text height + 5 on top and 5 right and bottom; seven rows.
    EXPECT_EQ(area.left(), 45);
    EXPECT_EQ(area.right() + 1, 20 + 420 - 5);
    EXPECT_EQ(area.bottom() + 1, 20 + 310 - 5);
    EXPECT_EQ(row, area.height() / 7);

    const auto& buttons = h.panel->Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->geometry().topLeft(), area.topLeft());
    EXPECT_EQ(buttons[0]->height(), row);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("提示"));
    EXPECT_EQ(buttons[0]->Id(), 53200);
    // The wide one: next row, from the left edge, overflowing; the next button starts a new row.
    EXPECT_EQ(buttons[1]->geometry().topLeft(), QPoint(area.left(), area.top() + row));
    EXPECT_GT(buttons[1]->geometry().right(), area.right());
    EXPECT_EQ(buttons[2]->geometry().topLeft(), QPoint(area.left(), area.top() + 2 * row));
    EXPECT_EQ(buttons[2]->Id(), 53202);

    // An over-wide button that would be the first of its row leaves that row empty.
    h.panel->Show({Check(2, wide.toUtf8().constData()), Check(1, "后")}, false);
    ASSERT_EQ(h.panel->Buttons().size(), 2u);
    EXPECT_EQ(h.panel->Buttons()[0]->y(), area.top() + row);
    EXPECT_EQ(h.panel->Buttons()[1]->y(), area.top() + 2 * row);

    // The reason line takes the bottom row.
    EXPECT_EQ(h.reason.geometry(), QRect(area.left(), area.bottom() + 1 - row, area.width(), row));
}

TEST(CheckResultPanel, IgnoreButtonSitsLeftOfTheReasonAndOtherScreensSetTheirRules)
{
    PanelHost h;
    h.panel->Show({Check(6, "x", "警告")}, true);
    const QRect area = h.panel->Area();
    const int row = h.panel->RowHeight();
    const int width = int(row * 0.8 * 80 / 35);
    EXPECT_EQ(h.ignore.geometry(), QRect(area.left(), int(area.bottom() + 1 - row * 0.9), width, int(row * 0.8)));
    EXPECT_EQ(h.reason.geometry(), QRect(int(area.left() + row * 0.8 * 80 / 35 + 5), area.bottom() + 1 - row,
                                         area.width() - 90 - 5, row));
    // Rebuilding replaces the buttons.
    h.panel->Show({}, true);
    EXPECT_TRUE(h.panel->Buttons().empty());
    EXPECT_TRUE(h.host.findChildren<CImageButton*>().isEmpty());

    CheckResultPanel::Rules rules;
    rules.rowCount = 5;
    rules.area = CheckResultPanel::ProportionalMargins();
    rules.firstButtonId = 51000;
    rules.statuslessResultsTakeRoom = true;
    PanelHost other(rules);
    // The reason comes from another list than the buttons.
    other.panel->Show({Check(4, "占位"), Check(1, "b")}, {Check(2, "", "当前")}, true);
    ASSERT_EQ(other.panel->Buttons().size(), 1u);
    EXPECT_EQ(other.panel->Buttons()[0]->Id(), 51001);
    EXPECT_GT(other.panel->Buttons()[0]->x(), other.panel->Area().left());  // "占位" took its room
    EXPECT_EQ(other.panel->RowHeight(), other.panel->Area().height() / 5);
    EXPECT_EQ(other.reason.text(), QStringLiteral("当前"));
    EXPECT_FALSE(other.ignore.isVisible());
}

// A box whose share of the window leaves rows lower than the program's words (a small screen in
// the program's pixels) grows downwards until its rows and the reason hold them, and gives the
// room back when fewer results follow.
TEST(CheckResultPanel, RowsNeverReadSmallerThanTheProgramsTextAndTheBoxGrowsToHoldThem)
{
    PanelHost h;
    const QRect planned(20, 20, 220, 90);
    h.box.setGeometry(planned);
    std::vector<CheckInfo> many;
    for (const char* name : {"OCR识别", "红章检测", "自动查验", "购方名称检测", "企业黑名单检测", "货物黑名单检测",
                             "重复录入检测", "跨年发票检测", "套打发票检测"})
        many.push_back(Check(1, name));
    many[4] = Check(2, "企业黑名单检测", "销方在企业黑名单中");
    h.panel->Show(many, false);

    const QRect grown = h.box.geometry();
    EXPECT_GT(grown.height(), planned.height());
    EXPECT_EQ(grown.topLeft(), planned.topLeft());
    EXPECT_EQ(grown.width(), planned.width());
    ASSERT_EQ(h.panel->Buttons().size(), many.size());
    for (const auto& button : h.panel->Buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(QFontInfo(button->font()).pixelSize(), uikit::ProgramTextPixelSize());
        EXPECT_LE(QFontMetrics(button->font()).height(), button->height());
        EXPECT_TRUE(grown.contains(button->geometry()));
        EXPECT_LE(button->geometry().right(), h.panel->Area().right());
        EXPECT_LE(button->geometry().bottom(), h.reason.geometry().top() - 1);  // clear of the reason
    }
    EXPECT_EQ(h.reason.text(), QStringLiteral("销方在企业黑名单中"));
    EXPECT_TRUE(grown.contains(h.reason.geometry()));
    EXPECT_LE(h.reason.fontMetrics().height(), h.reason.height());

    // Fewer results on the next invoice: the box takes its planned height again.
    h.panel->Show({Check(1, "OCR识别")}, false);
    EXPECT_EQ(h.box.geometry(), planned);
}

// The rows lie between the lines of the box's frame, whatever margins a screen's rule gives
// them: the first row's background once covered the frame's top line, which lies below the box's
// title, lower than the title's text height.
TEST(CheckResultPanel, RowsLieBetweenTheFramesLinesAndLeaveThemWhole)
{
    std::vector<CheckInfo> checks;
    for (const char* name : {"OCR识别", "红章检测", "自动查验", "购方名称检测", "企业黑名单检测", "货物黑名单检测",
                             "重复录入检测", "跨年发票检测", "套打发票检测"})
        checks.push_back(Check(1, name));
    checks[4] = Check(2, "企业黑名单检测", "销方在企业黑名单中");

    CheckResultPanel::Rules detail;
    CheckResultPanel::Rules purchase;
    purchase.rowCount = 5;
    purchase.area = CheckResultPanel::ProportionalMargins();
    CheckResultPanel::Rules review;
    review.rowCount = 15;
    review.area = [](const QRect& box, int textHeight) { return box.adjusted(10, textHeight + 5, -5, -5); };
    review.oneResultPerRow = true;
    review.statuslessResultsTakeRoom = true;
    const std::pair<const char*, CheckResultPanel::Rules> screens[] = {
        {"fixed margins", detail}, {"proportional margins", purchase}, {"a row each", review}};
    for (const auto& [name, rules] : screens) {
        for (const QRect& planned : {QRect(20, 20, 420, 310), QRect(20, 20, 220, 90)}) {
            SCOPED_TRACE(std::string(name) + ", box " + std::to_string(planned.width()) + "x" +
                         std::to_string(planned.height()));
            PanelHost h(rules);
            h.box.setGeometry(planned);
            h.panel->Show(checks, false);
            const auto lines = testsupport::FrameLinesOf(h.box);
            ASSERT_TRUE(lines.has_value());
            for (const auto& button : h.panel->Buttons()) {
                SCOPED_TRACE(button->text().toStdString());
                EXPECT_TRUE(lines->inside.contains(button->geometry()))
                    << button->y() << "+" << button->height() << " between " << lines->inside.top() << " and "
                    << lines->inside.bottom();
            }
            EXPECT_TRUE(lines->inside.contains(h.reason.geometry()));
            EXPECT_GE(testsupport::TopLineShownShare(h.box, h.host, *lines), 0.95);
        }
    }
}

}  // namespace
