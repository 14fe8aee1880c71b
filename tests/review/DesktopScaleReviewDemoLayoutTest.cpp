// 报销单审核 as a reviewer opens the demo companies' bills, with the columns the program ships, on
// the screen the test runs on and (through ctest) the laptop and desktop screens at 100 %, 150 %
// and 200 %, a full-HD screen at 100 % and a large screen at 150 % and 200 %. On a full-HD desktop
// and a large screen at 150 % the page stacked the forms under the invoices at 1.6 times the
// list's text, only the form's head in view; on a laptop at 150 % 费用类型, 实报金额, 审核状态 and
// 报销状态 read one character while columns behind 发票号码 kept their whole width; and the columns
// and the check results moved from bill to bill.

#include "reimburse/DemoBillFixture.h"
#include "ReviewColumns.h"

#include "reimburse/CPageBillinputReimDetail.h"
#include "review/CDlgExpenseManageInvoiceReject.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageTree.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "standin/model/Invoices.h"
#include "support/DialogOnScreen.h"
#include "support/PageShot.h"
#include "support/SheetOnScreen.h"
#include "support/TextRecorder.h"
#include "support/TreeNamesOnScreen.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "invoiceface/FaceFontResolver.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

using namespace reimbtest;

// Two bills of one company's month, the one with more invoices first.
struct DemoMonth
{
    int orgId = 0;
    int year = 0;
    int month = 0;
    std::vector<int> bids;
};

// Where the page put what a reviewer reads, in the page's coordinates.
struct Layout
{
    Qt::Orientation lists = Qt::Horizontal;
    std::map<QString, int> columns;  // each column's width by its title
    QRect checkResults;
    QRect forms;
    int navigatorEdge = 0;
};

// Of the demo's bills for review, the general bill of most invoices, alone in its DemoMonth.
template <typename Model>
DemoMonth GeneralBillOfMostInvoices(Model& model)
{
    using namespace standin::model;
    return model.read([](const ModelData& data) {
        std::map<int, int> invoicesOf;
        for (const Invoice* invoice : data.invoices.all())
            if (invoice->invoiceType != invoicekind::kAttachment)
                ++invoicesOf[invoice->bid];
        DemoMonth most;
        int mostInvoices = 0;
        for (const Bill* bill : data.bills.all())
            if (bill->state != kNotSubmitted && bill->type == kGeneralBill && invoicesOf[bill->bid] > mostInvoices) {
                mostInvoices = invoicesOf[bill->bid];
                most = {bill->orgId, bill->year, bill->month, {bill->bid}};
            }
        return most;
    });
}

class DesktopScaleReviewDemoLayout : public DemoBillFixture
{
protected:
    void TearDown() override
    {
        if (review)
            review->stopJobs();
        review.reset();
        DemoBillFixture::TearDown();
    }

    // The demo month whose two reviewable bills hold the most invoices between them.
    DemoMonth richestMonth()
    {
        using namespace standin::model;
        return server.context().model.read([](const ModelData& data) {
            std::map<int, int> invoicesOf;
            for (const Invoice* invoice : data.invoices.all())
                if (invoice->invoiceType != invoicekind::kAttachment)
                    ++invoicesOf[invoice->bid];
            std::map<std::tuple<int, int, int>, std::vector<std::pair<int, int>>> months;
            for (const Bill* bill : data.bills.all())
                if (bill->state != kNotSubmitted && invoicesOf[bill->bid] > 0)
                    months[{bill->orgId, bill->year, bill->month}].emplace_back(invoicesOf[bill->bid], bill->bid);
            DemoMonth richest;
            int most = 0;
            for (auto& [when, bills] : months) {
                if (bills.size() < 2)
                    continue;
                std::sort(bills.rbegin(), bills.rend());
                if (bills[0].first + bills[1].first <= most)
                    continue;
                most = bills[0].first + bills[1].first;
                richest = {std::get<0>(when), std::get<1>(when), std::get<2>(when), {bills[0].second, bills[1].second}};
            }
            return richest;
        });
    }

    static QSize ScreenPageSize()
    {
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QStatusBar bar;
        return {workArea.width(),
                workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height()) - bar.sizeHint().height()};
    }

    void waitForLoads()
    {
        QCoreApplication::sendPostedEvents();
        const CViewExpenseTree* nav = review->Navigator();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return nav->RunningMonthLoads() == 0 &&
                   std::none_of(nav->m_mapLoadingMonth.begin(), nav->m_mapLoadingMonth.end(),
                                [](const auto& month) { return month.second != 0; });
        }));
    }
    QTreeWidgetItem* item(int bid, const QString& monthText) const
    {
        QTreeWidget* tree = review->Navigator()->m_treeBill;
        for (int m = 0; m < tree->topLevelItemCount(); ++m) {
            QTreeWidgetItem* month = tree->topLevelItem(m);
            if (month->text(0) != monthText)
                continue;
            if (bid == 0)
                return month;
            for (int b = 0; b < month->childCount(); ++b)
                if (month->child(b)->data(0, CViewExpenseTree::kItemDataRole).toInt() == bid)
                    return month->child(b);
        }
        return nullptr;
    }
    static void click(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }

    // The review page at the room the main window gives it on this screen, signed in as the super
    // administrator, on the month's company and month.
    void openPage(const DemoMonth& demo)
    {
        signIn(admintest::kAdmin);
        const QSize page = ScreenPageSize();
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(QPoint(0, 0), page), &document);
        review->resize(page);
        review->show();
        ASSERT_TRUE(review->OnCreate());
        waitForLoads();
        CViewExpenseManageTree* nav = review->Navigator();
        for (int i = 0; i < nav->m_treeCompany->topLevelItemCount(); ++i)
            if (nav->m_treeCompany->topLevelItem(i)->data(0, CViewExpenseTree::kItemDataRole).toInt() == demo.orgId)
                nav->OnNMClickCompanyTree(nav->m_treeCompany->topLevelItem(i));
        waitForLoads();
        monthText = QStringLiteral("%1-%2").arg(demo.year).arg(demo.month);
        ASSERT_NE(item(0, monthText), nullptr) << "no month " << monthText.toStdString();
        click(nav->m_treeBill, item(0, monthText));
        waitForLoads();
        item(0, monthText)->setExpanded(true);
    }

    // The review page on the general demo bill of most invoices, its invoices and forms shown.
    void openGeneralBill()
    {
        const DemoMonth demo = GeneralBillOfMostInvoices(server.context().model);
        ASSERT_EQ(demo.bids.size(), 1u) << "no general demo bill for review";
        openPage(demo);
        ASSERT_FALSE(HasFatalFailure());
        openBill(demo.bids[0]);
    }

    // Opens the bill and waits until its invoices and both forms show it.
    void openBill(int bid)
    {
        QTreeWidgetItem* listed = item(bid, monthText);
        ASSERT_NE(listed, nullptr) << "bill " << bid << " not listed";
        click(review->Navigator()->m_treeBill, listed);
        waitForLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return review->Layout() == CDlgExpenseMgrWorkArea::kBillLayout && review->InvoiceList() &&
                   review->InvoiceList()->Bill().bid == bid && review->InvoiceList()->List()->GetItemCount() > 0 &&
                   !review->MainTable()->Page()->FiguresPending();
        }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The richer bill of the demo month whose two bills hold the most invoices, opened.
    void openRichestBill()
    {
        const DemoMonth demo = richestMonth();
        ASSERT_EQ(demo.bids.size(), 2u) << "no demo month of two bills with invoices";
        openPage(demo);
        ASSERT_FALSE(HasFatalFailure());
        openBill(demo.bids[0]);
    }

    Layout layout() const
    {
        Layout shown;
        shown.lists = review->m_pSplitterMiddle->orientation();
        const CListCtrlCl& list = *review->InvoiceList()->List();
        for (int column = 1; column < list.GetColumnCount(); ++column)
            shown.columns[list.GetColumnTitle(column)] = list.horizontalHeader()->sectionSize(column);
        shown.checkResults = QRect(review->CheckResult()->mapTo(review.get(), QPoint()), review->CheckResult()->size());
        shown.forms = QRect(review->m_pFormsPane->mapTo(review.get(), QPoint()), review->m_pFormsPane->size());
        shown.navigatorEdge = navigatorEdge();
        return shown;
    }

    int navigatorEdge() const { return review->Navigator()->x() + review->Navigator()->width(); }

    std::string where() const
    {
        return testsupport::ScreenName(*review->screen()) + ", bill " + std::to_string(review->InvoiceList()->Bill().bid) + ": the invoices " +
               std::to_string(review->InvoiceList()->width()) + " wide " +
               (review->m_pSplitterMiddle->orientation() == Qt::Horizontal ? "beside" : "over") + " the forms " +
               std::to_string(review->m_pFormsPane->width()) + " wide";
    }

    // The columns' titles and cells as the list draws them; each of `titles` in sight, its title
    // and every cell drawn whole.
    void expectDrawnWhole(const QStringList& titles) const
    {
        CListCtrlCl& list = *review->InvoiceList()->List();
        list.horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        auto& header = *static_cast<CHeaderCtrlCl*>(list.horizontalHeader());
        testsupport::TextRecorder titlesInk(header.viewport()->size());
        header.viewport()->render(&titlesInk);
        testsupport::TextRecorder rowsInk(list.viewport()->size());
        list.viewport()->render(&rowsInk);
        // Held here: the texts' list lives as long as what Painted() gives.
        const testsupport::PaintedTexts titlesPainted = titlesInk.Painted();
        const testsupport::PaintedTexts rowsPainted = rowsInk.Painted();
        const int sight = list.viewport()->width();
        for (int column = 1; column < list.GetColumnCount(); ++column) {
            const QString title = list.GetColumnTitle(column);
            if (!titles.contains(title))
                continue;
            const int left = header.sectionViewportPosition(column);
            const int right = left + header.sectionSize(column);
            SCOPED_TRACE(title.toStdString() + " from " + std::to_string(left) + " to " + std::to_string(right) + " of " +
                         std::to_string(sight));
            EXPECT_LE(right, sight) << "out of sight";
            for (const testsupport::DrawnText& text : titlesPainted.Texts())
                if (text.position.x() >= left && text.position.x() < right) {
                    EXPECT_EQ(text.text, title) << "its title cut";
                }
            for (int row = 0; row < list.GetItemCount(); ++row) {
                const QRect cell = list.visualRect(list.model()->index(row, column));
                if (cell.bottom() >= list.viewport()->height() || list.GetItemText(row, column).isEmpty())
                    continue;
                int drawn = 0;
                for (const testsupport::DrawnText& text : rowsPainted.Texts())
                    if (text.position.x() >= left && text.position.x() < right && text.position.y() >= cell.top() &&
                        text.position.y() <= cell.bottom()) {
                        EXPECT_EQ(text.text, list.GetItemText(row, column)) << "row " << row << " cut";
                        ++drawn;
                    }
                EXPECT_EQ(drawn, 1) << "row " << row;
            }
        }
    }

    QString monthText;
    std::unique_ptr<CDlgExpenseMgrWorkArea> review;
};

// The texts of a sheet that are figures: digits with their point, separators and sign.
std::vector<FaceOp> FigureTexts(const std::vector<FaceOp>& texts)
{
    static const QRegularExpression figure(QStringLiteral("^[¥\\-]?[0-9][0-9,]*(\\.[0-9]+)?$"));
    std::vector<FaceOp> figures;
    for (const FaceOp& op : texts)
        if (figure.match(op.text).hasMatch())
            figures.push_back(op);
    return figures;
}

// The height of the digits' ink in the font.
int DigitsHeight(const QFont& font)
{
    return QFontMetrics(font).tightBoundingRect(QStringLiteral("0123456789")).height();
}

const QStringList kDeciding = {QStringLiteral("发票类型"), QStringLiteral("费用类型"), QStringLiteral("金额"),
                               QStringLiteral("实报金额"), QStringLiteral("审核状态"), QStringLiteral("报销状态")};

// Two demo bills of a month open in one layout: the same columns as wide, the check results and
// the forms in the same place, whatever the bills' invoices read, and the navigator's edge where
// it stood over the month's list of bills.
TEST_F(DesktopScaleReviewDemoLayout, TwoBillsOfAMonthOpenInOneLayout)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    const DemoMonth demo = richestMonth();
    ASSERT_EQ(demo.bids.size(), 2u) << "no demo month of two bills with invoices";
    openPage(demo);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    const int monthsEdge = navigatorEdge();
    std::vector<Layout> shown;
    for (const int bid : {demo.bids[0], demo.bids[1], demo.bids[0]}) {
        openBill(bid);
        ASSERT_FALSE(HasFatalFailure());
        SCOPED_TRACE(where());
        shown.push_back(layout());
        const Layout& first = shown.front();
        const Layout& now = shown.back();
        EXPECT_EQ(now.lists, first.lists);
        for (const auto& [title, width] : now.columns)
            EXPECT_NEAR(width, first.columns.at(title), 1) << title.toStdString();
        EXPECT_NEAR(now.checkResults.left(), first.checkResults.left(), 1);
        EXPECT_NEAR(now.checkResults.top(), first.checkResults.top(), 1);
        EXPECT_NEAR(now.checkResults.width(), first.checkResults.width(), 1);
        EXPECT_NEAR(now.checkResults.height(), first.checkResults.height(), 1);
        EXPECT_NEAR(now.forms.left(), first.forms.left(), 1);
        EXPECT_NEAR(now.forms.width(), first.forms.width(), 1);
        EXPECT_NEAR(now.navigatorEdge, monthsEdge, 1) << "the navigator's edge moved from where it stood over the month's list";
    }
}

// Where the screen holds them side by side (a full-HD desktop at 100 %, a large screen at 150 %),
// both forms stand whole beside the invoices, writing no larger than the list; elsewhere the form
// under the invoices writes no larger than the list either, and the columns a reviewer decides
// the bill by read whole.
TEST_F(DesktopScaleReviewDemoLayout, TheFormsStandWholeBesideTheInvoicesWhereTheScreenHoldsThemAndTheDecidingColumnsReadWhole)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    openRichestBill();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(where());
    const QSize screen = review->screen()->availableGeometry().size();
    // A full-HD desktop at 100 % and a large screen at 150 % give a page 1920 wide.
    const bool wide = screen.width() >= 1920;
    CPageBillinputReimMain& form = *review->MainTable()->Page();
    CPageBillinputReimDetail& detail = *review->DetailTable()->Page();
    RecordingFaceCanvas formInk;
    form.DrawGeneralForm(formInk, form.SheetRect());
    const int listPixels = review->InvoiceList()->List()->viewport()->font().pixelSize();
    const int formPixels = testsupport::SmallestTextPixels(formInk.texts());
    EXPECT_LE(formPixels, listPixels) << "the form writes larger than the list";
    if (wide) {
        EXPECT_EQ(review->m_pSplitterMiddle->orientation(), Qt::Horizontal) << "the forms stacked under the invoices";
        // Both sheets whole: neither scrolls, in its page or in the forms' pane.
        EXPECT_FALSE(review->m_pFormsPane->verticalScrollBar()->isVisible()) << "the forms' pane scrolls";
        for (ReimbSheetPage* sheet : {static_cast<ReimbSheetPage*>(&form), static_cast<ReimbSheetPage*>(&detail)}) {
            EXPECT_FALSE(sheet->verticalScrollBar()->isVisible()) << "a sheet scrolls up and down";
            EXPECT_FALSE(sheet->horizontalScrollBar()->isVisible()) << "a sheet scrolls sideways";
        }
    }
    // A screen 1000 program pixels across or wider shows the deciding columns whole (a laptop at
    // 150 % gives the navigator's names their room first).
    if (screen.width() >= 1000)
        expectDrawnWhole(kDeciding);
}

// Where the forms stand beside the invoices (a full-HD desktop at 100 %, a large screen at 150 %),
// the form writes every text, the figures of both sheets with it, at least as large as the list,
// and the list keeps 发票号码 and the amounts whole, its other columns giving way: at 1920 x 1080
// the form wrote at 10 px beside the list's 13, its amounts at 5 to 6 px of ink.
TEST_F(DesktopScaleReviewDemoLayout, BesideTheInvoicesTheFormsWriteAsLargeAsTheListWhichKeepsItsNumbersAndAmountsWhole)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    openGeneralBill();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(where());
    testsupport::SavePageShot(*review, QStringLiteral("review-form-beside-invoices"));
    if (review->screen()->availableGeometry().width() < 1920)
        return;
    ASSERT_EQ(review->m_pSplitterMiddle->orientation(), Qt::Horizontal) << "the forms stacked under the invoices";
    const int listPixels = review->InvoiceList()->List()->viewport()->font().pixelSize();
    CPageBillinputReimMain& form = *review->MainTable()->Page();
    RecordingFaceCanvas formInk;
    form.DrawGeneralForm(formInk, form.SheetRect());
    EXPECT_GE(testsupport::SmallestTextPixels(formInk.texts()), listPixels) << "the form writes smaller than the list";
    CPageBillinputReimDetail& detail = *review->DetailTable()->Page();
    RecordingFaceCanvas detailInk;
    detail.DrawDetailTable(detailInk, detail.SheetRect());
    const std::vector<FaceOp> detailFigures = FigureTexts(detailInk.texts());
    ASSERT_FALSE(detailFigures.empty());
    EXPECT_GE(testsupport::SmallestTextPixels(detailFigures), listPixels) << "the detail table's figures write smaller than the list";
    // Both sheets whole in their panes: nothing to scroll sideways.
    EXPECT_EQ(form.horizontalScrollBar()->maximum(), 0) << "the form scrolls sideways";
    EXPECT_EQ(detail.horizontalScrollBar()->maximum(), 0) << "the detail table scrolls sideways";
    expectDrawnWhole({QStringLiteral("发票号码"), QStringLiteral("金额"), QStringLiteral("实报金额")});
}

// The digits of the total's boxes (¥ and one digit a box under 佰 拾 万 仟 佰 拾 元 角 分) read at
// least as tall as the list's at every screen, the form beside the invoices or under them (a
// laptop at 150 % drew them 7 px high beside the list's 10).
TEST_F(DesktopScaleReviewDemoLayout, TheTotalsDigitBoxesWriteTheirDigitsAtLeastAsTallAsTheLists)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    openGeneralBill();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(where());
    testsupport::SavePageShot(*review, QStringLiteral("review-form-digit-boxes"));
    const int listDigits = DigitsHeight(review->InvoiceList()->List()->viewport()->font());
    CPageBillinputReimMain& form = *review->MainTable()->Page();
    RecordingFaceCanvas formInk;
    form.DrawGeneralForm(formInk, form.SheetRect());
    const FaceOp* label = formInk.findText(QStringLiteral("金额小写"));
    ASSERT_NE(label, nullptr);
    const QRect units = label->rect.toQRect();
    FaceFontResolver fonts;
    int boxes = 0;
    for (const FaceOp& op : formInk.texts()) {
        // One digit a box right of 金额小写; "¥" stands before the first.
        if (op.text.size() != 1 || !op.text.at(0).isDigit() || op.rect.left < units.right() || op.rect.top < units.top())
            continue;
        ++boxes;
        EXPECT_GE(DigitsHeight(fonts.resolve(op.font)), listDigits)
            << "the box's " << op.text.toStdString() << " at " << testsupport::Describe(op.rect.toQRect());
    }
    EXPECT_GE(boxes, 3) << "no total in its digit boxes";
}

// No column is cut at the list's edge without its mark, under the bar up and down too: a bill of
// more invoices than the list shows rows.
TEST_F(DesktopScaleReviewDemoLayout, AColumnCutAtTheListsEdgeEndsInAMark)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    openRichestBill();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(where());
    CListCtrlCl& list = *review->InvoiceList()->List();
    auto& header = *static_cast<CHeaderCtrlCl*>(list.horizontalHeader());
    // The list scrolled to where a column runs past its edge.
    const int sight = list.viewport()->width();
    for (int value : {0, list.horizontalScrollBar()->maximum() / 2}) {
        list.horizontalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
        testsupport::TextRecorder titlesInk(header.viewport()->size());
        header.viewport()->render(&titlesInk);
        testsupport::TextRecorder rowsInk(list.viewport()->size());
        list.viewport()->render(&rowsInk);
        for (int column = 1; column < list.GetColumnCount(); ++column) {
            const int left = header.sectionViewportPosition(column);
            const int right = left + header.sectionSize(column);
            if (left >= sight || right <= sight)
                continue;
            SCOPED_TRACE(list.GetColumnTitle(column).toStdString() + " from " + std::to_string(left) + " past the edge at " +
                         std::to_string(sight));
            for (const testsupport::PaintedTexts& painted : {titlesInk.Painted(), rowsInk.Painted()})
                for (const testsupport::DrawnText& text : painted.Texts()) {
                    if (text.position.x() < left || text.position.x() >= right)
                        continue;
                    EXPECT_LE(text.position.x() + QFontMetrics(text.font).horizontalAdvance(text.text), sight + 1)
                        << text.text.toStdString() << " runs under the edge";
                }
        }
    }
}

}  // namespace

namespace {

// With a bill open the navigator gives way for the forms: the demo companies read apart by their
// own words, and a month's bills by their kind and number, their brackets in pairs (on a laptop at
// 150 % three companies read "导入…公司", and a numbered bill "费…2）", its "（" lost).
TEST_F(DesktopScaleReviewDemoLayout, WithABillOpenTheDemoCompaniesAndBillsReadApart)
{
    const DemoMonth demo = server.context().model.read([](const standin::model::ModelData& data) {
        using namespace standin::model;
        // Of the months holding a numbered bill for review, the one of most bills for review.
        std::map<std::tuple<int, int, int>, std::vector<int>> months;
        std::set<std::tuple<int, int, int>> withNumber;
        for (const Bill* bill : data.bills.all()) {
            if (bill->state == kNotSubmitted)
                continue;
            months[{bill->orgId, bill->year, bill->month}].push_back(bill->bid);
            if (bill->billName.find("（") != std::string::npos)
                withNumber.insert({bill->orgId, bill->year, bill->month});
        }
        DemoMonth numbered;
        for (const auto& when : withNumber)
            if (months[when].size() > numbered.bids.size())
                numbered = {std::get<0>(when), std::get<1>(when), std::get<2>(when), months[when]};
        return numbered;
    });
    ASSERT_FALSE(demo.bids.empty()) << "no demo month with a numbered bill";
    openPage(demo);
    ASSERT_FALSE(HasFatalFailure());
    for (const int bid : demo.bids) {
        openBill(bid);
        ASSERT_FALSE(HasFatalFailure());
        item(0, monthText)->setExpanded(true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        CViewExpenseManageTree& nav = *review->Navigator();
        SCOPED_TRACE(where() + ", the navigator " + std::to_string(nav.width()) + " wide");
        EXPECT_EQ(testsupport::ExpectNamesApart(*nav.m_treeBill, 1, testsupport::MonthStartOfBill), static_cast<int>(demo.bids.size()));
        EXPECT_GE(testsupport::ExpectNamesApart(*nav.m_treeCompany, 0), 4);
    }
}

}  // namespace

namespace {

// The width the box writes its lines in.
int LineWidth(const QPlainTextEdit& box)
{
    return box.viewport()->width() - 2 * static_cast<int>(std::ceil(box.document()->documentMargin()));
}

// 更多信息 in 浏览审核 wrapped its lines anywhere: "发票" and "号" stood alone on lines, cut off
// their words. On every invoice of a demo bill, each caption of the whole text ("销方纳税人识别号:")
// stands whole on one line of the box, and so does the invoice's kind ("增值税电子普通发票").
TEST_F(DesktopScaleReviewDemoLayout, MoreInfoKeepsEveryCaptionWholeOnItsLine)
{
    openRichestBill();
    ASSERT_FALSE(HasFatalFailure());
    CViewExpenseManageList& list = *review->InvoiceList();
    auto owned = std::make_unique<CDlgExpenseManageInvoiceReject>(&list);
    CDlgExpenseManageInvoiceReject& dialog = *owned;
    list.SetReviewDialog(std::move(owned));
    list.OnStartBrowseReview();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    auto& box = *static_cast<QPlainTextEdit*>(dialog.Widget(CDlgExpenseManageInvoiceReject::DetailEdit));
    const QRegularExpression caption(QStringLiteral("^[^:：\\d]{1,16}[:：]"));
    const int invoices = list.List()->GetItemCount();
    int captions = 0;
    for (int shown = 0; shown < invoices; ++shown) {
        if (dialog.Expanded() == 0)
            dialog.OnMoreInfo();
        QCoreApplication::processEvents();
        SCOPED_TRACE("invoice " + std::to_string(dialog.CurrentInvoice().invId) + " in a box " + std::to_string(box.width()) +
                     " wide");
        if (shown == 0)
            testsupport::SavePageShot(dialog, QStringLiteral("review-dialog-more-info"));
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            const QRegularExpressionMatch match = caption.match(block.text());
            // The box lays out the blocks it shows; the rest as they are asked for.
            box.document()->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            if (!match.hasMatch() || !layout || layout->lineCount() == 0)
                continue;
            // A word wider than the box's line at the smallest text the box writes breaks where it
            // must (a screen of 800 pixels, a laptop at 200 %).
            const QFontMetrics metrics(box.font());
            const auto fits = [&](const QString& word) { return metrics.horizontalAdvance(word) <= LineWidth(box); };
            if (!fits(match.captured(0)))
                continue;
            ++captions;
            const QTextLine first = layout->lineForTextPosition(0);
            const QTextLine last = layout->lineForTextPosition(static_cast<int>(match.capturedLength()) - 1);
            EXPECT_EQ(first.lineNumber(), last.lineNumber())
                << block.text().toStdString() << ": its caption split, its first line "
                << block.text().mid(first.textStart(), first.textLength()).toStdString();
            // The invoice's kind after its caption, on the caption's line or the next, whole.
            const QString kind = dialog.CurrentInvoice().invoiceTypeText;
            if (match.captured(0).startsWith(QStringLiteral("发票类型")) && !kind.isEmpty() && fits(kind)) {
                QTextBlock holder = block;
                int at = static_cast<int>(block.text().indexOf(kind));
                if (at < 0 && block.next().isValid()) {
                    holder = block.next();
                    box.document()->documentLayout()->blockBoundingRect(holder);
                    at = static_cast<int>(holder.text().indexOf(kind));
                }
                ASSERT_GE(at, 0) << "no " << kind.toStdString() << " after its caption";
                EXPECT_EQ(holder.layout()->lineForTextPosition(at).lineNumber(),
                          holder.layout()->lineForTextPosition(at + static_cast<int>(kind.size()) - 1).lineNumber())
                    << kind.toStdString() << " split across lines";
            }
        }
        dialog.OnBnClickedNextInvoice();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(captions, 0) << "no captions shown";
    dialog.hide();
}

}  // namespace
