// The report list's cells and titles at its edge as a person sees them: a cell or title the list's
// right edge (or its bar up and down) cuts reads "…", one shown whole reads whole, after every sideways scroll,
// every resize and the bar's coming and going. After a sideways scroll the old marks were moved
// along with the rows' picture ("…" in the middle of 发票号码 while its end came into sight), and
// cells now shown whole kept reading "…".

#include "support/ListEdgeOnScreen.h"
#include "uikit/CListCtrlCl.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::ExpectMarksWhereCut;
using testsupport::StalePixels;

class ListEdgeMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        list = new CListCtrlCl(window.get());
        list->SetExtendedStyle(0x31);
        list->SetFontSize(18, 0);
        list->SetRowHeight(26);
        const QStringList titles{QStringLiteral("序号"), QStringLiteral("发票类型"), QStringLiteral("发票代码"),
                                 QStringLiteral("发票号码"), QStringLiteral("金额"), QStringLiteral("销方名称")};
        // Titles left, centred and right in turn, as the screens give them.
        const int formats[] = {CListCtrlCl::kFormatLeft, CListCtrlCl::kFormatCenter, CListCtrlCl::kFormatRight};
        for (int column = 0; column < titles.size(); ++column)
            list->InsertColumn(column, titles[column], formats[column % 3], 150);
        // A few rows to start with: no bar up and down.
        for (int row = 0; row < 3; ++row)
            AddRow(row);
        window->resize(500, 260);
        list->setGeometry(0, 0, 400, 260);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The offscreen platform grabs a scaled window's top left corner only, as many device
        // pixels as the window has logical ones: scaled, the test runs on an X server.
        if (QGuiApplication::platformName() == QLatin1String("offscreen") && window->devicePixelRatioF() != 1.0)
            GTEST_SKIP() << "no grab of a scaled window on the offscreen platform";
        QCoreApplication::processEvents();
    }
    void AddRow(int row)
    {
        list->InsertItem(row, QString::number(row + 1));
        list->SetItemText(row, 1, QStringLiteral("增值税电子普通发票"));
        list->SetItemText(row, 2, QStringLiteral("0330020%1").arg(row, 5, 10, QLatin1Char('0')));
        list->SetItemText(row, 3, QStringLiteral("3099379%1").arg(row % 10));
        list->SetItemText(row, 4, QStringLiteral("1286.40"));
        list->SetItemText(row, 5, QStringLiteral("杭州青禾贸易有限公司"));
    }
    // What the screen shows and what the list draws afresh agree, and the marks stand where the
    // edge cuts.
    void ExpectShownAsDrawn(const std::string& after)
    {
        QCoreApplication::processEvents();
        SCOPED_TRACE(after + ": the list shows " + std::to_string(list->viewport()->width()) + " px across, scrolled " +
                     std::to_string(list->horizontalScrollBar()->value()));
        EXPECT_EQ(StalePixels(*list), 0) << "the screen shows what the list drew before";
        ExpectMarksWhereCut(*list);
        testsupport::ExpectTitlesMarkedWhereCut(*list);
    }

    std::unique_ptr<QWidget> window;
    CListCtrlCl* list = nullptr;
};

TEST_F(ListEdgeMarks, EveryScrollResizeAndBarLeavesTheMarksWhereTheEdgeCuts)
{
    ExpectShownAsDrawn("as opened");
    EXPECT_GT(ExpectMarksWhereCut(*list), 0) << "no cell cut at the edge to look at";
    // Sideways by the bar's steps and pages, as a person scrolls, and back.
    QScrollBar& across = *list->horizontalScrollBar();
    ASSERT_GT(across.maximum(), 0);
    for (int step = 0; step < 6; ++step) {
        across.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        ExpectShownAsDrawn("step " + std::to_string(step + 1) + " right");
    }
    across.triggerAction(QAbstractSlider::SliderPageStepAdd);
    ExpectShownAsDrawn("a page right");
    across.setValue(across.maximum() / 2 + 7);
    ExpectShownAsDrawn("the bar dragged");
    across.triggerAction(QAbstractSlider::SliderPageStepSub);
    ExpectShownAsDrawn("a page left");
    // Rows enough for the bar up and down: it takes its room from the rows' right edge.
    for (int row = 3; row < 30; ++row)
        AddRow(row);
    // The list announces rows it was given as it next paints.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return list->verticalScrollBar()->isVisible(); }));
    ExpectShownAsDrawn("the bar up and down came");
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ExpectShownAsDrawn("a page down");
    across.triggerAction(QAbstractSlider::SliderSingleStepSub);
    ExpectShownAsDrawn("a step left under the bar");
    // Narrower and wider.
    for (const int width : {360, 333, 470}) {
        list->setGeometry(0, 0, width, 260);
        ExpectShownAsDrawn("resized to " + std::to_string(width));
    }
    // Fewer rows: the bar goes again.
    while (list->GetItemCount() > 3)
        list->DeleteItem(list->GetItemCount() - 1);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !list->verticalScrollBar()->isVisible(); }));
    ExpectShownAsDrawn("the bar up and down went");
}

}  // namespace
