// The report list's cells and titles at its edge as a person sees them: a cell or title the list's
// right edge (or its bar up and down) cuts reads "…", one shown whole reads whole, after every sideways scroll,
// every resize and the bar's coming and going. After a sideways scroll the old marks were moved
// along with the rows' picture ("…" in the middle of 发票号码 while its end came into sight), and
// cells now shown whole kept reading "…".

#include "support/ListEdgeOnScreen.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListDelegate.h"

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

// On a large screen at 200 % a ticket's print number as wide as its narrowed 发票代码 column was
// drawn whole to the column's last pixel and read as one number with the 发票号码 beside it
// ("5012345678999-6027461850"): a text keeps air from its column's edge, cut with the mark where
// the column lacks it.
TEST(ListTextAir, ATextAsWideAsItsColumnIsCutWithTheMarkClearOfTheNextColumnsText)
{
    QWidget window;
    auto* list = new CListCtrlCl(&window);
    list->SetExtendedStyle(0x31);
    list->SetFontSize(18, 0);
    const QString code = QStringLiteral("5012345678");
    const QString number = QStringLiteral("999-6027461850");
    const int codeWidth = QFontMetrics(list->Appearance().cellFont).horizontalAdvance(code);
    // From a column the text fills to its last pixel to one with room and air to spare.
    for (const int width : {codeWidth + 1, codeWidth + 2, codeWidth + 1 + ReportListDelegate::kTextAir, codeWidth + 10}) {
        while (list->GetColumnCount() > 0)
            list->DeleteColumn(0);
        list->DeleteAllItems();
        list->InsertColumn(0, QStringLiteral("发票代码"), CListCtrlCl::kFormatLeft, width);
        list->InsertColumn(1, QStringLiteral("发票号码"), CListCtrlCl::kFormatLeft, 200);
        list->InsertItem(0, code);
        list->SetItemText(0, 1, number);
        list->setGeometry(0, 0, 400, 120);
        window.resize(400, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        testsupport::TextRecorder recorder(list->viewport()->size());
        list->viewport()->render(&recorder);
        const testsupport::PaintedTexts painted = recorder.Painted();
        ASSERT_EQ(painted.Texts().size(), 2u);
        const testsupport::DrawnText& left = painted.Texts()[0].position.x() < painted.Texts()[1].position.x() ? painted.Texts()[0] : painted.Texts()[1];
        const testsupport::DrawnText& right = &left == &painted.Texts()[0] ? painted.Texts()[1] : painted.Texts()[0];
        SCOPED_TRACE("a column " + std::to_string(width) + " wide for a text " + std::to_string(codeWidth) + " wide: drawn " +
                     left.text.toStdString());
        EXPECT_EQ(right.text, number);
        const int leftEnd = static_cast<int>(left.position.x()) + QFontMetrics(left.font).horizontalAdvance(left.text);
        EXPECT_GE(static_cast<int>(right.position.x()) - leftEnd, 1 + ReportListDelegate::kTextAir) << "the texts touch";
        if (width >= codeWidth + 1 + ReportListDelegate::kTextAir) {
            EXPECT_EQ(left.text, code);
        } else {
            EXPECT_TRUE(left.text.endsWith(testsupport::kCutMark) && code.startsWith(left.text.chopped(1)));
        }
    }
}

}  // namespace
