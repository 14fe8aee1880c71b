// Every text of "我的报销单" reads whole at the room the main window gives the page: the month's
// bill list and a bill shown with its form, and a long company name in the navigator.

#include "ExpenseWorkAreaFixture.h"

#include "reimburse/CViewExpenseShowTable.h"
#include "support/ShownPixels.h"
#include "support/TextFit.h"
#include "support/TreeNamesOnScreen.h"
#include "support/Waits.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

#include <algorithm>
#include <vector>

using namespace reimbtest;

TEST_F(ExpenseWorkAreaTest, EveryTextOfThePageFitsItsControl)
{
    setCompanies(R"([{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"},)"
                 R"({"orgId":13,"orgName":"武汉楚天建材有限公司华中区域营销服务中心第二分公司"}])");
    setBills("2024-6", "[" + BillJson(31, "差旅报销", 4) + "," + BillJson(32, "办公用品", 3) + "]");
    open();
    QStringList cut = testsupport::CutTexts(area.get());
    EXPECT_TRUE(cut.isEmpty()) << "the month's bills:\n" << cut.join(QLatin1Char('\n')).toStdString();

    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->FormView() && area->FormView()->isVisible(); }));
    cut = testsupport::CutTexts(area.get());
    EXPECT_TRUE(cut.isEmpty()) << "an approved bill:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

// A name longer than the tree is drawn visibly cut, "…" in its middle, and shows whole in its tip.
TEST_F(ExpenseWorkAreaTest, TheNavigatorCutsALongCompanyNameWithAnEllipsisAndTipsItWhole)
{
    setCompanies(R"([{"orgId":13,"orgName":"武汉楚天建材有限公司华中区域营销服务中心第二分公司"}])");
    // The navigator opens for its companies' names up to two fifths of the page: a page on which
    // that is narrower than the name.
    open(QSize(1000, 700));
    QTreeWidget* companies = nav()->m_treeCompany;
    ASSERT_EQ(companies->topLevelItemCount(), 1);
    const QString name = companies->topLevelItem(0)->text(0);
    ASSERT_GT(companies->fontMetrics().horizontalAdvance(name), companies->viewport()->width());
    EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*companies, -1), 1);
    EXPECT_EQ(companies->horizontalScrollBar()->maximum(), 0) << "the name is cut, not scrolled";
}

// The demo's longest company name in the navigator reads whole, chosen (bold) or not, on the page
// of a 1600x1000 screen and of a 1366x768 laptop screen; a name longer than the tree shows whole
// in its tip on hover.
TEST_F(ExpenseWorkAreaTest, ACompanyNameReadsWholeInTheNavigatorOrInItsTip)
{
    struct Case {
        QSize page;
        QString name;
        bool whole;
    };
    const std::vector<Case> cases{
        {{1600, 860}, QStringLiteral("南京嘉木餐饮管理有限公司"), true},
        // On a laptop the navigator over a month's list stands where a bill leaves it: the name
        // is cut there, whole in its tip.
        {{1366, 640}, QStringLiteral("南京嘉木餐饮管理有限公司"), false},
        {{1366, 640}, QStringLiteral("武汉楚天建材有限公司华中区域营销服务中心"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.width());
        setCompanies(R"([{"orgId":11,"orgName":"A公司"},{"orgId":103,"orgName":")" + c.name.toStdString() + R"("}])");
        open(c.page);
        QTreeWidget* companies = nav()->m_treeCompany;
        ASSERT_EQ(companies->topLevelItemCount(), 2);
        QTreeWidgetItem* item = companies->topLevelItem(0);
        ASSERT_EQ(item->text(0), c.name);
        const QModelIndex index = companies->indexFromItem(item);
        for (const bool chosen : {true, false}) {
            if (!chosen)
                Click(companies, companies->topLevelItem(1));
            ASSERT_EQ(item->isSelected(), chosen);
            // The room the name's picture and letters take, in the font they are drawn in.
            QFont font = companies->font();
            font.setBold(chosen);
            const int margins = 2 * (companies->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, companies) + 1);
            const int needed = companies->iconSize().width() + margins + QFontMetrics(font).horizontalAdvance(c.name);
            const auto shownRoom = [&] { return companies->viewport()->width() - companies->visualRect(index).left(); };
            if (c.whole) {
                // The column is measured once the names, icons and fonts stopped changing.
                ASSERT_TRUE(testsupport::WaitUntil([&] { return companies->visualRect(index).width() >= companies->sizeHintForIndex(index).width(); }));
                EXPECT_EQ(companies->horizontalScrollBar()->maximum(), 0) << "the tree scrolls sideways";
                EXPECT_LE(needed, shownRoom()) << "chosen " << chosen;
                continue;
            }
            ASSERT_GT(needed, shownRoom());
            const QPoint place = companies->visualRect(index).center();
            QHelpEvent hover(QEvent::ToolTip, place, companies->viewport()->mapToGlobal(place));
            QCoreApplication::sendEvent(companies->viewport(), &hover);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), c.name);
            QToolTip::hideText();
        }
        area.reset();
    }
}

// The tabs of a shown bill at the room the main window gives the page: each caption's strokes
// lie inside its tab, clear of the border the style draws down the tab's right side.
TEST_F(ExpenseWorkAreaTest, TheBillTabsCaptionsLieInsideTheirTabs)
{
    setBills("2024-6", "[" + BillJson(31, "差旅报销", 4) + "]");
    open();
    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->FormView() && area->FormView()->isVisible(); }));
    QTabBar* bar = area->FormView()->Tabs()->tabBar();
    bar->repaint();
    const QImage shown = testsupport::ShownPixels(*bar).convertToFormat(QImage::Format_RGB32);
    const auto ink = [&](int x, int y) {
        const QColor colour(shown.pixel(x, y));
        return colour.lightness() < 110 && colour.hsvSaturation() < 60;
    };
    ASSERT_EQ(bar->count(), 2);
    for (int index = 0; index < bar->count(); ++index) {
        const QString caption = bar->tabText(index);
        const QRect tab = bar->tabRect(index);
        // The caption's ink: the dark strokes inside the tab, away from its top and bottom edges.
        int inkLeft = tab.right();
        int inkRight = tab.left();
        for (int x = tab.left(); x <= tab.right(); ++x)
            for (int y = tab.top() + 3; y <= tab.bottom() - 3; ++y)
                if (ink(x, y)) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        ASSERT_LT(inkLeft, inkRight) << caption.toStdString() << ": no caption drawn";
        // The caption is drawn whole: as wide as the same words drawn where nothing cuts them.
        const QFontMetrics metrics(bar->font());
        QImage free(metrics.horizontalAdvance(caption) + 8, metrics.height() + 4, QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter painter(&free);
            painter.setFont(bar->font());
            painter.setPen(Qt::black);
            painter.drawText(4, 2 + metrics.ascent(), caption);
        }
        int freeLeft = free.width();
        int freeRight = 0;
        for (int x = 0; x < free.width(); ++x)
            for (int y = 0; y < free.height(); ++y)
                if (QColor(free.pixel(x, y)).lightness() < 110) {
                    freeLeft = std::min(freeLeft, x);
                    freeRight = std::max(freeRight, x);
                }
        EXPECT_GE(inkRight - inkLeft, freeRight - freeLeft - 1) << caption.toStdString() << ": strokes cut";
        // Clear air between the last stroke and the border the style draws down the tab's right
        // side (inside the tab's box): columns with nothing darker than the tab's face in them.
        const auto clear = [&](int x) {
            for (int y = tab.top() + 3; y <= tab.bottom() - 3; ++y)
                if (QColor(shown.pixel(x, y)).lightness() < 200) return false;
            return true;
        };
        int air = 0;
        for (int x = inkRight + 2; x <= tab.right() && clear(x); ++x) ++air;  // past the stroke's soft edge
        EXPECT_GE(air, 2) << caption.toStdString() << ": last stroke at " << inkRight << ", tab ends at " << tab.right();
    }
}
