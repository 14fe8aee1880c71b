// A bill of 我的报销单 as a person reads and works it, on the screen the test runs on and (through
// ctest) the laptop and desktop screens at 100 %, 150 % and 200 %, a full-HD screen and a large
// screen at 150 % and 200 %: on a laptop at 150 % the form showed two thirds of its sheet, its
// totals off to the right and below, scrolled inside a column that scrolled too (two bars side by
// side), the list one row of its invoices, and a drag of the splitter left the form a strip.

#include "support/SplitterDrag.h"
#include "DemoBillFixture.h"
#include "ExpenseWorkAreaFixture.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "imaging/CPageBillInputShowImage.h"
#include "invoiceface/FaceFontResolver.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/ListedInvoiceTexts.h"
#include "support/SheetOnScreen.h"
#include "support/TreeNamesOnScreen.h"
#include "uikit/CGdipButton.h"
#include "uikit/ReportListSizing.h"
#include "uikit/CListCtrlCl.h"

#include <QHeaderView>
#include <iostream>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QWheelEvent>

#include <functional>

using namespace reimbtest;

namespace {

const std::string kTwoBills = "[" + BillJson(31, "差旅报销", 1, 13, 1) + "," + BillJson(32, "日常报销", 1) + "]";

class DesktopScaleBillReading : public ExpenseWorkAreaTest
{
protected:
    // The page the main window gives the work area on this screen.
    static QSize PageSize()
    {
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        return {workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height())};
    }
    void openPage(QSize page = PageSize(), const std::string& bills = kTwoBills, int count = 2)
    {
        setBills("2024-6", bills);
        open(page);
        nav()->m_treeBill->expandItem(month("2024-6"));
        waitForMonthLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return month("2024-6")->childCount() == count; }));
    }
    void chooseBill(int index)
    {
        chooseBillOf(QStringLiteral("2024-6"), index);
        QCoreApplication::processEvents();
    }
    std::string Where() const
    {
        return testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
               std::to_string(area->height());
    }
    // The form's texts as drawn now.
    std::vector<FaceOp> FormTexts(bool travel) const
    {
        CPageBillinputReimMain& sheet = *area->FormView()->MainPage();
        RecordingFaceCanvas canvas;
        if (travel)
            sheet.DrawTravelForm(canvas, sheet.SheetRect());
        else
            sheet.DrawGeneralForm(canvas, sheet.SheetRect());
        return canvas.texts();
    }
    static int ListLine() { return QFontMetrics(uikit::ScaledListFont(theCommonTool.GetDpiScale())).height(); }
    // The size the invoice list writes its rows at, as it draws them.
    int ListPixels() const { return area->InvoiceList()->m_listInvoice->viewport()->font().pixelSize(); }
    // The form's smallest text, every text of its sheet, no smaller than three quarters of the
    // list's: on a laptop at 150 % it wrote at 9 pixels beside the list's 14.
    void ExpectFormReadable(bool travel)
    {
        const int form = testsupport::SmallestTextPixels(FormTexts(travel));
        EXPECT_GE(form * 4, ListPixels() * 3) << "the form writes at " << form << " px beside the list's " << ListPixels()
                                              << " px (" << static_cast<double>(form) / ListPixels() << ")";
    }
    // The detail table on its tab is shown across the pane as the form is: every column with its
    // totals in sight without a sideways scroll, where the form is fitted.
    void ExpectDetailFitted()
    {
        CViewExpenseShowTable& view = *area->FormView();
        view.Tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        CPageBillinputReimDetail& detail = *view.DetailPage();
        RecordingFaceCanvas canvas;
        detail.DrawDetailTable(canvas, detail.SheetRect());
        const std::vector<FaceOp> texts = canvas.texts();
        const auto deductible = std::find_if(texts.begin(), texts.end(), [](const FaceOp& op) { return op.text == QStringLiteral("抵扣金额"); });
        ASSERT_NE(deductible, texts.end()) << "no 抵扣金额 drawn";
        const QRect column = deductible->rect.toQRect();
        const QRect shown = detail.viewport()->visibleRegion().boundingRect();
        EXPECT_LE(column.right(), shown.right()) << "抵扣金额 ends at " << column.right() << " beyond what shows, "
                                                 << testsupport::Describe(shown);
        EXPECT_EQ(detail.horizontalScrollBar()->maximum(), 0) << "the detail table scrolls sideways";
        if (auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(&detail, Qt::Horizontal)))
            ADD_FAILURE() << "the form's pane scrolls the detail table sideways by " << pane->horizontalScrollBar()->maximum();
        testsupport::ExpectOneScrollBarEachWayInsidePage(*area);
        view.Tabs()->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }
    // The split dragged to `dragged` as the splitter shows it now: in its proportions, or where
    // those leave a pane below its least, the room beyond both leasts shared in the proportions the
    // panes had of it (neither pane at its least unless it was dragged there).
    static void ExpectDraggedSplitKept(const QList<int>& dragged, const QSplitter& split)
    {
        const bool over = split.orientation() == Qt::Vertical;
        const QList<int> now = split.sizes();
        const int leasts[] = {over ? split.widget(0)->minimumHeight() : split.widget(0)->minimumWidth(),
                              over ? split.widget(1)->minimumHeight() : split.widget(1)->minimumWidth()};
        const int length = now.value(0) + now.value(1);
        const double share = static_cast<double>(dragged.value(0)) / std::max(1, dragged.value(0) + dragged.value(1));
        if (share * length >= leasts[0] && (1 - share) * length >= leasts[1]) {
            EXPECT_NEAR(static_cast<double>(now.value(0)) / length, share, 0.02) << "the list's share";
            return;
        }
        const int beyond[] = {std::max(0, dragged.value(0) - leasts[0]), std::max(0, dragged.value(1) - leasts[1])};
        const int room = length - leasts[0] - leasts[1];
        if (room <= 0 || beyond[0] + beyond[1] <= 0)
            return;
        EXPECT_NEAR(now.value(0), leasts[0] + static_cast<double>(beyond[0]) * room / (beyond[0] + beyond[1]), 3)
            << "the list beyond its least " << leasts[0] << ", the form's " << leasts[1];
    }
    // Where the sheet scrolls in its page, the review area under it keeps its feedback box of three
    // lines, or the third of the view the picture beside it keeps, no more (and a line more, where
    // the sheet would scroll less than a line).
    static void ExpectReviewAreaAtItsLeast(const CViewExpenseShowTable& view, const std::string& why)
    {
        const QPlainTextEdit& feedback = *view.FeedbackEdit();
        const int threeLines = 3 * feedback.fontMetrics().lineSpacing() + 2 * feedback.frameWidth() +
                               2 * static_cast<int>(feedback.document()->documentMargin());
        // The area runs from 5 pixels over the picture to the view's margin.
        const int area = view.height() - view.ImageRect().top();
        const int pictureThird = (view.height() + 2) / 3 + 6;
        EXPECT_TRUE(feedback.height() <= threeLines + 6 || area <= pictureThird + ListLine() + 1)
            << why << " over a feedback box " << feedback.height() << " px high, the review area " << area
            << " px high in a view " << view.height() << " px high";
    }
    // Whether the page has the room for the form fitted to its column beside a navigator that
    // shows its bills' kinds and numbers whole: a screen of 1000 program pixels across has it; a
    // laptop at 150 % gives the names their room and scrolls the form sideways.
    bool RoomToFitTheForm() const { return area->width() >= 1000; }
    // A screen far lower than a laptop's at 150 % (1366 x 768 at 200 %, 384 of the program's
    // pixels) has no room for the list's rows over the form's lines: there the page only keeps
    // its bars whole.
    bool RoomForRowsAndLines() const { return area->screen()->availableGeometry().height() >= 500; }
    void ExpectListRows(int rows)
    {
        if (!RoomForRowsAndLines())
            return;
        CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
        // The invoices' columns as a user's are, wider than the pane: the list scrolls sideways,
        // and its rows stand over that bar (on a laptop at 150 % it showed two and a half).
        QHeaderView& header = *list.horizontalHeader();
        for (int visual = header.count() - 1; visual >= 0 && header.length() <= list.viewport()->width(); --visual) {
            const int widened = header.logicalIndex(visual);
            if (header.isSectionHidden(widened))
                continue;
            header.resizeSection(widened, header.sectionSize(widened) + list.viewport()->width());
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(list.horizontalScrollBar()->isVisible());
        const int shownRows = (list.viewport()->height()) / list.verticalHeader()->defaultSectionSize();
        EXPECT_GE(shownRows, rows) << "the list shows " << shownRows << " rows in a table " << list.height() << " high";
    }
};

TEST_F(DesktopScaleBillReading, TheFormOpensFittedWithItsTotalsInViewAtReadableSizeAndOneScrollBarEachWay)
{
    openPage();
    for (const int bill : {0, 1}) {
        chooseBill(bill);
        const bool travel = bill == 0;
        SCOPED_TRACE(Where() + (travel ? ", travel bill" : ", general bill"));
        CPageBillinputReimMain& sheet = *area->FormView()->MainPage();
        testsupport::ExpectOneScrollBarEachWayInsidePage(*area);
        ExpectListRows(3);

        const QString label = travel ? QStringLiteral("合计:") : QStringLiteral("金额小写");
        testsupport::DrawnTotals totals = testsupport::TotalsOf(FormTexts(travel), label);
        ASSERT_FALSE(totals.rect.isEmpty()) << "no " << label.toStdString() << " drawn";
        // The form's figures write no smaller than three quarters of the lists' text.
        EXPECT_GE(totals.smallestLine * 4, ListLine() * 3)
            << "totals written " << totals.smallestLine << " px high beside the lists' " << ListLine();
        ExpectFormReadable(travel);
        // The form whole first: it opens with its totals in view, or else the review area under it
        // keeps no more than its three lines of feedback, or the third of the view the picture
        // beside it keeps (on a desktop screen at 100 % the totals stood below the sheet's six
        // tenths of the pane over a feedback box of twenty lines).
        CViewExpenseShowTable& view = *area->FormView();
        if (!view.ShowsSheetsWhole() && !testsupport::ShownWhole(sheet, totals.rect, *area)) {
            ExpectReviewAreaAtItsLeast(view, "as it opens, the totals at " + testsupport::Describe(totals.rect) + " beyond the sheet's " +
                                                 testsupport::Describe(sheet.viewport()->visibleRegion().boundingRect()));
        }
        // The one bar up and down brings the totals in; across they show without a sideways scroll.
        testsupport::ScrollIntoView(sheet, totals.rect, sheet.verticalScrollBar()->value());
        totals = testsupport::TotalsOf(FormTexts(travel), label);
        const QRect shown = sheet.viewport()->visibleRegion().boundingRect();
        EXPECT_GE(shown.bottom(), totals.rect.bottom()) << "the totals end at " << totals.rect.bottom()
                                                        << " below what shows, " << testsupport::Describe(shown);
        EXPECT_LE(shown.top(), totals.rect.top());
        if (RoomToFitTheForm()) {
            EXPECT_TRUE(testsupport::ShownWhole(sheet, totals.rect, *area))
                << "totals at " << testsupport::Describe(totals.rect) << ", the sheet shows " << testsupport::Describe(shown);
            EXPECT_EQ(sheet.horizontalScrollBar()->maximum(), 0) << "the form scrolls sideways";
        }
        testsupport::ExpectOneScrollBarEachWayInsidePage(*area);
        if (RoomToFitTheForm())
            ExpectDetailFitted();
        if (!travel)
            testsupport::SavePageShot(*area, QStringLiteral("bill-page"));
    }
}

// Where the form stands beside the list (a full-HD screen at 100 %, a large screen at 150 %) it
// writes every text at least as large as the list; at every screen the digits of its total's
// boxes read at least as tall as the list's (a laptop at 150 % drew them 7 px high beside the
// list's 10).
TEST_F(DesktopScaleBillReading, TheFormWritesAsLargeAsTheListBesideItAndItsDigitBoxesNoSmallerAnywhere)
{
    openPage();
    chooseBill(1);
    SCOPED_TRACE(Where() + ", general bill");
    testsupport::SavePageShot(*area, QStringLiteral("bill-form-digit-boxes"));
    const std::vector<FaceOp> texts = FormTexts(false);
    const QFont listFont = area->InvoiceList()->m_listInvoice->viewport()->font();
    const auto digitsHeight = [](const QFont& font) { return QFontMetrics(font).tightBoundingRect(QStringLiteral("0123456789")).height(); };
    const auto label = std::find_if(texts.begin(), texts.end(), [](const FaceOp& op) { return op.text == QStringLiteral("金额小写"); });
    ASSERT_NE(label, texts.end());
    const QRect units = label->rect.toQRect();
    FaceFontResolver fonts;
    int boxes = 0;
    for (const FaceOp& op : texts) {
        // One digit a box right of 金额小写.
        if (op.text.size() != 1 || !op.text.at(0).isDigit() || op.rect.left < units.right() || op.rect.top < units.top())
            continue;
        ++boxes;
        EXPECT_GE(digitsHeight(fonts.resolve(op.font)), digitsHeight(listFont)) << "the box's " << op.text.toStdString();
    }
    EXPECT_GE(boxes, 1) << "no total in its digit boxes";
    if (area->screen()->availableGeometry().width() >= 1920 && area->m_pSplitterBill->orientation() == Qt::Horizontal) {
        EXPECT_GE(testsupport::SmallestTextPixels(texts), ListPixels()) << "the form writes smaller than the list beside it";
    }
}

// With a bill open the navigator gives way to the form, down to its floor: the bills of the month
// still read apart in the tree (on a laptop at 150 % every one of them showed as "2…销", told apart
// by their tips alone), each whole or cut with "…" and whole in its tip.
TEST_F(DesktopScaleBillReading, WithABillOpenTheBillsOfTheMonthReadApartInTheNavigator)
{
    openPage(PageSize(),
             "[" + BillJson(31, "2024年6月差旅费报销", 1, 13, 1) + "," + BillJson(32, "2024年6月费用报销", 1) + "," +
                 BillJson(33, "2024年6月费用报销（2）", 1) + "]",
             3);
    for (const int bill : {0, 2}) {
        chooseBill(bill);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        SCOPED_TRACE(Where() + ", navigator " + std::to_string(nav()->width()) + " wide, bill " + std::to_string(bill));
        EXPECT_GE(testsupport::ExpectNamesWholeOrTipped(*nav()->m_treeBill, 0), 4);
    }
}

// Dragged as far as it goes either way, the splitter between the list and the form leaves the list
// its header and three rows (over the form) and the form 提交, 打印, its tabs and lines of its sheet
// in sight: a drag for more rows left the form a strip of 110 pixels on a laptop at 150 %.
TEST_F(DesktopScaleBillReading, ADragOfTheSplitterLeavesBothPanesOfUse)
{
    openPage();
    chooseBill(1);
    QSplitter& split = *area->m_pSplitterBill;
    const bool over = split.orientation() == Qt::Vertical;
    const int along = over ? split.height() : split.width();
    for (const int drag : {along, -along}) {
        SCOPED_TRACE(Where() + (over ? ", list over the form" : ", list beside the form") +
                     (drag > 0 ? ", dragged towards the form" : ", dragged towards the list"));
        testsupport::DragSplitterHandle(split, 1, drag);
        QCoreApplication::processEvents();

        if (over)
            ExpectListRows(3);
        CViewExpenseShowTable& form = *area->FormView();
        if (!RoomForRowsAndLines()) {
            testsupport::ExpectOneScrollBarEachWayInsidePage(*area);
            continue;
        }
        for (QWidget* button : {static_cast<QWidget*>(form.SubmitButton()), static_cast<QWidget*>(form.PrintButton())})
            EXPECT_EQ(button->visibleRegion().boundingRect().size(), button->size()) << "提交 or 打印 cut";
        QWidget& page = *qobject_cast<ReimbSheetPage*>(form.Tabs()->currentWidget())->viewport();
        const int lines = page.visibleRegion().boundingRect().height() / QFontMetrics(uikit::ScaledListFont(theCommonTool.GetDpiScale())).lineSpacing();
        EXPECT_GE(lines, 3) << "the form's sheet shows " << page.visibleRegion().boundingRect().height() << " px";
        if (!over) {
            // Beside the list, the form's sheet writes no smaller than three quarters of the list.
            const testsupport::DrawnTotals totals = testsupport::TotalsOf(FormTexts(false), QStringLiteral("金额小写"));
            EXPECT_GE(totals.smallestLine * 4, ListLine() * 3) << "totals written " << totals.smallestLine << " px high";
        }
        // Either way the form writes no smaller than three quarters of the list.
        ExpectFormReadable(false);
        testsupport::ExpectOneScrollBarEachWayInsidePage(*area);
    }
}

// The split the user dragged between the list and the form survives a resize of the window,
// shared out in its proportions within the panes' leasts (a resize set it back to the page's own
// split on an 1800 x 1200 screen).
TEST_F(DesktopScaleBillReading, TheSplitTheUserDraggedSurvivesAResizeInItsProportions)
{
    const QSize full = PageSize();
    openPage(full);
    chooseBill(1);
    QSplitter& split = *area->m_pSplitterBill;
    const bool over = split.orientation() == Qt::Vertical;
    const int along = over ? split.height() : split.width();
    testsupport::DragSplitterHandle(split, 1, along / 8);
    QCoreApplication::processEvents();
    const QList<int> draggedSizes = split.sizes();
    for (const QSize other : {QSize(full.width() * 7 / 8, full.height() * 7 / 8), full}) {
        area->resize(other);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        SCOPED_TRACE(Where() + (over ? ", list over the form" : ", list beside the form"));
        if (split.orientation() != (over ? Qt::Vertical : Qt::Horizontal)) {
            continue;
        }
        // Within the panes' leasts, the list keeps its share of the split.
        ExpectDraggedSplitKept(draggedSizes, split);
    }
    EXPECT_NEAR(split.sizes().value(0), draggedSizes.value(0), 3) << "back at the full size";
}

// The window restored smaller and maximised again, or moved to another screen: the panes are
// shared as on a page opened at its new size (they kept the shares of the size first shown).
TEST_F(DesktopScaleBillReading, ThePanesFollowThePagesSizeAsTheWindowChanges)
{
    const QSize full = PageSize();
    openPage(full);
    chooseBill(1);
    const auto panes = [this] {
        std::vector<QRect> places;
        for (QWidget* pane : std::initializer_list<QWidget*>{nav(), area->Title(), area->InvoiceList(), area->FormView()->parentWidget()->parentWidget()})
            places.emplace_back(pane->mapTo(area.get(), QPoint(0, 0)), pane->size());
        return places;
    };
    const std::vector<QRect> opened = panes();
    const Qt::Orientation orientation = area->m_pSplitterBill->orientation();

    for (const QSize other : {QSize(full.width() * 3 / 4, full.height() * 3 / 4), full}) {
        area->resize(other);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    SCOPED_TRACE(Where());
    EXPECT_EQ(area->m_pSplitterBill->orientation(), orientation);
    const std::vector<QRect> again = panes();
    const char* const names[] = {"navigator", "title", "invoice list", "form"};
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_NEAR(again[i].width(), opened[i].width(), 2) << names[i] << " " << testsupport::Describe(again[i]) << " was "
                                                              << testsupport::Describe(opened[i]);
        EXPECT_NEAR(again[i].height(), opened[i].height(), 2) << names[i] << " " << testsupport::Describe(again[i])
                                                                << " was " << testsupport::Describe(opened[i]);
    }

    // Opened on a smaller window, then maximised: as opened at the full size.
    area.reset();
    openPage(QSize(full.width() * 3 / 4, full.height() * 3 / 4));
    chooseBill(1);
    area->resize(full);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->m_pSplitterBill->orientation(), orientation);
    const std::vector<QRect> maximised = panes();
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_NEAR(maximised[i].width(), opened[i].width(), 2) << names[i] << " after a maximise";
        EXPECT_NEAR(maximised[i].height(), opened[i].height(), 2) << names[i] << " after a maximise";
    }
}

// A bar stands beside the form's sheet only where the sheet misses its pane by more than a line and
// the review area under it has given all it can: on a large screen at 150 % the sheet showed a bar
// with 32 pixels to scroll over a review area of twice its three lines, and, the list dragged
// narrow, 报销明细表 a bar beside its short table.
TEST_F(DesktopScaleBillReading, NoBarStandsBesideAFormThatFitsOrNearlyFitsItsPane)
{
    const UsualInvoiceColumns columns;
    openPage();
    const auto expectBarsOfUse = [this](const std::string& how) {
        for (const int bill : {0, 1}) {
            chooseBill(bill);
            CViewExpenseShowTable& view = *area->FormView();
            for (const int tab : {0, 1}) {
                view.Tabs()->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                SCOPED_TRACE(Where() + how + ", bill " + std::to_string(bill) + ", tab " + std::to_string(tab));
                auto& page = *qobject_cast<ReimbSheetPage*>(view.Tabs()->currentWidget());
                if (page.verticalScrollBar()->isVisible())
                    ExpectReviewAreaAtItsLeast(view, "the sheet scrolls " + std::to_string(page.verticalScrollBar()->maximum()) + " px");
                for (QAbstractScrollArea* scrolled : {static_cast<QAbstractScrollArea*>(&page),
                                                      testsupport::ScrollingAncestor(&view, Qt::Vertical)}) {
                    if (!scrolled || !scrolled->verticalScrollBar()->isVisible())
                        continue;
                    EXPECT_GE(scrolled->verticalScrollBar()->maximum(), ListLine())
                        << "a bar beside a " << scrolled->viewport()->height() << " px sight scrolls "
                        << scrolled->verticalScrollBar()->maximum() << " px";
                }
            }
            view.Tabs()->setCurrentIndex(0);
            QCoreApplication::processEvents();
        }
    };
    expectBarsOfUse("");
    QSplitter& split = *area->m_pSplitterBill;
    if (split.orientation() == Qt::Horizontal) {
        testsupport::DragSplitterHandle(split, 1, -split.width());
        QCoreApplication::processEvents();
        expectBarsOfUse(", the list dragged narrow");
    }
}

// Another bill opens at its head and left edge, whatever the last one was scrolled to.
TEST_F(DesktopScaleBillReading, AnotherBillOpensAtItsTopLeft)
{
    openPage();
    chooseBill(0);
    CViewExpenseShowTable& view = *area->FormView();
    const auto bars = [&view] {
        std::vector<QScrollBar*> found;
        for (QAbstractScrollArea* scrolled : {static_cast<QAbstractScrollArea*>(view.MainPage()), static_cast<QAbstractScrollArea*>(view.DetailPage()),
                                              qobject_cast<QAbstractScrollArea*>(testsupport::ScrollingAncestor(&view, Qt::Vertical))})
            if (scrolled)
                for (QScrollBar* bar : {scrolled->verticalScrollBar(), scrolled->horizontalScrollBar()})
                    found.push_back(bar);
        return found;
    };
    // As far down and right as the form goes; the first page's sheet scrolls sideways once zoomed.
    view.MainPage()->SetZoom(2.0);
    QCoreApplication::processEvents();
    int scrolled = 0;
    for (QScrollBar* bar : bars()) {
        bar->setValue(bar->maximum());
        scrolled += bar->value();
    }
    ASSERT_GT(scrolled, 0) << Where() << ": nothing of the form scrolls";
    chooseBill(1);
    QCoreApplication::processEvents();
    SCOPED_TRACE(Where());
    for (QScrollBar* bar : bars())
        EXPECT_EQ(bar->value(), 0) << (bar->orientation() == Qt::Vertical ? "down" : "across") << " of " << bar->maximum();
    const QRect shown = view.MainPage()->viewport()->visibleRegion().boundingRect();
    EXPECT_EQ(shown.topLeft(), QPoint(0, 0)) << "the sheet shows " << testsupport::Describe(shown);
}

// Beside the form, the list dragged as narrow as it goes still shows each of the columns that tell
// its invoices apart that it showed whole as the page opened: on a large screen at 150 % it kept
// its 发票类型 alone.
TEST_F(DesktopScaleBillReading, TheListDraggedNarrowStillTellsItsInvoicesApart)
{
    const UsualInvoiceColumns columns;
    openPage();
    chooseBill(1);
    QSplitter& split = *area->m_pSplitterBill;
    CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
    const auto wholeColumns = [&list] {
        const QHeaderView& header = *list.horizontalHeader();
        QStringList whole;
        for (int column = 0; column < header.count(); ++column) {
            const int left = header.sectionViewportPosition(column);
            if (!header.isSectionHidden(column) && left >= 0 && left + header.sectionSize(column) <= list.viewport()->width())
                whole << list.GetColumnTitle(column);
        }
        return whole;
    };
    const QStringList opened = wholeColumns();
    testsupport::DragSplitterHandle(split, 1, split.orientation() == Qt::Horizontal ? -split.width() : -split.height());
    QCoreApplication::processEvents();
    SCOPED_TRACE(Where() + ", list " + std::to_string(area->InvoiceList()->width()) + " wide");
    const QStringList dragged = wholeColumns();
    for (const char* title : {"发票类型", "发票代码", "发票号码"})
        if (opened.contains(QString::fromUtf8(title))) {
            EXPECT_TRUE(dragged.contains(QString::fromUtf8(title)))
                << title << " not whole among " << dragged.join(QLatin1Char(',')).toStdString();
        }
    EXPECT_TRUE(dragged.contains(QStringLiteral("发票类型"))) << dragged.join(QLatin1Char(',')).toStdString();
}

// Where the form's pane scrolls the sheet (a laptop at 150 %), 提交, 打印 and the tabs stay at the
// top of what it shows, drawn as they are before a scroll, while the sheet scrolls under them to
// its totals: they scrolled away with the sheet.
TEST_F(DesktopScaleBillReading, TheTabsAndTheFormsButtonsStayInSightWhileTheFormScrolls)
{
    openPage();
    for (const int bill : {0, 1}) {
        chooseBill(bill);
        CViewExpenseShowTable& view = *area->FormView();
        auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(&view, Qt::Vertical));
        if (!pane)
            continue;  // the sheet scrolls in its page, under the tabs
        QWidget& sight = *pane->viewport();
        QWidget& strip = *view.Tabs()->tabBar();
        const int band = view.Tabs()->y() + strip.height();
        const QImage unscrolled = sight.grab(QRect(0, 0, sight.width(), band)).toImage();
        QScrollBar& bar = *pane->verticalScrollBar();
        for (const int value : {bar.maximum() / 2, bar.maximum()}) {
            bar.setValue(value);
            QCoreApplication::processEvents();
            SCOPED_TRACE(Where() + ", bill " + std::to_string(bill) + ", scrolled " + std::to_string(value) + " of " +
                         std::to_string(bar.maximum()));
            for (QWidget* header : {static_cast<QWidget*>(view.SubmitButton()), static_cast<QWidget*>(view.PrintButton()), &strip}) {
                const QRect place(header->mapTo(&sight, QPoint(0, 0)), header->size());
                EXPECT_TRUE(sight.rect().contains(place)) << testsupport::Describe(place) << " out of the pane's "
                                                          << testsupport::Describe(sight.rect());
                EXPECT_EQ(header->visibleRegion().boundingRect().size(), header->size()) << "covered or cut";
            }
            // Drawn as before the scroll: no line of the sheet shows through round the tabs.
            const QImage now = sight.grab(QRect(0, 0, sight.width(), band)).toImage();
            int differing = 0;
            for (int y = 0; y < std::min(now.height(), unscrolled.height()); ++y)
                for (int x = 0; x < std::min(now.width(), unscrolled.width()); ++x)
                    differing += now.pixel(x, y) != unscrolled.pixel(x, y);
            EXPECT_LE(differing, now.width() * now.height() / 50) << differing << " pixels of the header band differ";
        }
        // The totals come into sight under them.
        CPageBillinputReimMain& sheet = *view.MainPage();
        const QString label = bill == 0 ? QStringLiteral("合计:") : QStringLiteral("金额小写");
        bar.setValue(0);
        QCoreApplication::processEvents();
        testsupport::DrawnTotals totals = testsupport::TotalsOf(FormTexts(bill == 0), label);
        testsupport::ScrollIntoView(sheet, totals.rect, sheet.verticalScrollBar()->value());
        QCoreApplication::processEvents();
        totals = testsupport::TotalsOf(FormTexts(bill == 0), label);
        // Up and down, that is: a pane narrower than the sheet scrolls it sideways too.
        const QRect shown = sheet.viewport()->visibleRegion().boundingRect();
        EXPECT_TRUE(shown.top() <= totals.rect.top() && shown.bottom() >= totals.rect.bottom())
            << "totals at " << testsupport::Describe(totals.rect) << ", the sheet shows " << testsupport::Describe(shown);
        bar.setValue(0);
        QCoreApplication::processEvents();
    }
}

// Where the left edge of the sheet on the form's current tab stands in what the pane shows.
int SheetLeftIn(CViewExpenseShowTable& view, QWidget& sight)
{
    auto& page = *qobject_cast<ReimbSheetPage*>(view.Tabs()->currentWidget());
    return page.viewport()->mapTo(&sight, QPoint(-page.horizontalScrollBar()->value(), 0)).x();
}

// In a window too narrow for the form, the pane scrolls the form sideways as well: the tabs and
// 提交/打印 stay in what it shows there too, whole and uncovered, and the sheet moves with the
// pane's bar (the strip scrolled out of sight to the left).
TEST_F(DesktopScaleBillReading, TheTabsAndTheFormsButtonsStayInSightWhenTheFormScrollsSideways)
{
    const QSize full = PageSize();
    int scrolledSideways = 0;
    // Screens wide enough for the form in windows of eight and seven tenths are looked at in
    // smaller windows, and a screen too low for the strip over a line of the sheet in those in the
    // whole page, till the form scrolls sideways in one.
    for (const int tenths : {8, 7, 10, 6, 5, 4}) {
        if (tenths != 8 && tenths != 7 && scrolledSideways > 0)
            break;
        area.reset();
        openPage(full * tenths / 10);
        for (const int bill : {0, 1}) {
            chooseBill(bill);
            CViewExpenseShowTable& view = *area->FormView();
            auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(&view, Qt::Vertical));
            if (!pane || pane->horizontalScrollBar()->maximum() == 0)
                continue;
            QWidget& sight = *pane->viewport();
            QWidget& strip = *view.Tabs()->tabBar();
            if (sight.height() < view.Tabs()->y() + 2 * strip.height())
                continue;  // a window too small to show the strip and a line of the sheet
            ++scrolledSideways;
            QScrollBar& across = *pane->horizontalScrollBar();
            QScrollBar& down = *pane->verticalScrollBar();
            const int sheetLeft = SheetLeftIn(view, sight);
            for (const auto& [right, lower] : {std::pair{across.maximum(), 0}, std::pair{across.maximum(), down.maximum() / 2},
                                               std::pair{across.maximum() / 2, down.maximum()}}) {
                across.setValue(right);
                down.setValue(lower);
                QCoreApplication::processEvents();
                SCOPED_TRACE(Where() + ", bill " + std::to_string(bill) + ", scrolled " + std::to_string(right) + " across, " +
                             std::to_string(lower) + " down");
                for (QWidget* header : {static_cast<QWidget*>(view.SubmitButton()), static_cast<QWidget*>(view.PrintButton()), &strip}) {
                    const QRect place(header->mapTo(&sight, QPoint(0, 0)), header->size());
                    EXPECT_TRUE(sight.rect().contains(place)) << testsupport::Describe(place) << " out of the pane's "
                                                              << testsupport::Describe(sight.rect());
                    EXPECT_EQ(header->visibleRegion().boundingRect().size(), header->size()) << "covered or cut";
                }
                // The sheet moves with the pane's bar, under the strip that stays.
                EXPECT_NEAR(SheetLeftIn(view, sight), sheetLeft - right, 1) << "the sheet's left edge";
            }
            across.setValue(0);
            down.setValue(0);
            QCoreApplication::processEvents();
        }
    }
    std::cout << Where() << ": the form scrolled sideways " << scrolledSideways << " times\n";
    EXPECT_GT(scrolledSideways, 0) << "the form scrolled sideways in none of the windows";
}

// Where a part of the form stands in what the form's pane shows now: whole in its sight, under
// 提交, 打印 and the tab strip that stay at its top, and drawn there (nothing stands over it).
struct PartInSight
{
    QWidget* widget = nullptr;
    QRect rect;  // in the widget's coordinates
};

// The bottom of what stays over the top of the pane's sight in what it shows: 提交, 打印, the tab
// strip and the tab control's frame above its page, all of that frame once the page is scrolled
// past (the frame then holds an empty page).
int StripBottom(CViewExpenseShowTable& view, QWidget& sight)
{
    QTabWidget& tabs = *view.Tabs();
    const QWidget* page = tabs.currentWidget();
    int bottom = tabs.mapTo(&sight, QPoint(0, tabs.height() - (page ? page->height() : 0))).y();
    for (QWidget* header : {static_cast<QWidget*>(view.SubmitButton()), static_cast<QWidget*>(view.PrintButton()),
                            static_cast<QWidget*>(tabs.tabBar())})
        bottom = std::max(bottom, header->mapTo(&sight, QPoint(0, header->height())).y());
    return bottom;
}

// What shows of the widget and of the children drawn over it, in its coordinates (a widget's own
// visible region leaves out its opaque children: a text box's viewport).
QRegion ShownRegion(const QWidget& widget)
{
    QRegion shown = widget.visibleRegion();
    for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown += ShownRegion(*child).translated(child->pos());
    return shown;
}

// Whether the part shows now whole under the strip; a part too high for the room under it (less
// the margin under the form's last box), its top or its bottom edge (as asked) with a band of it
// half as high as that room.
bool ShownUnderTheStrip(CViewExpenseShowTable& view, QWidget& sight, const PartInSight& part, bool bottomEdge)
{
    if (!part.widget || part.rect.isEmpty() || !part.widget->isVisible())
        return false;
    const int stripBottom = StripBottom(view, sight);
    QRect shown = part.rect;
    const int room = sight.height() - stripBottom - 5;
    if (shown.height() > room && room > 1) {
        if (bottomEdge)
            shown.setTop(shown.bottom() - room / 2 + 1);
        else
            shown.setHeight(room / 2);
    }
    const QRect there(part.widget->mapTo(&sight, shown.topLeft()), shown.size());
    return sight.rect().contains(there) && there.top() >= stripBottom &&
           QRegion(shown).subtracted(ShownRegion(*part.widget)).isEmpty();
}

// The other tab's sheet shows from its head under the strip, wherever the pane was scrolled in the
// one before: switched at the foot of the form, 报销明细表 showed only the review area, its table
// out of sight above.
TEST_F(DesktopScaleBillReading, TheOtherTabsSheetShowsFromItsHead)
{
    const QSize full = PageSize();
    int switched = 0;
    // Screens tall enough for the form in windows of ten and seven tenths are looked at in
    // smaller windows, till the pane scrolls the form in one.
    for (const int tenths : {10, 7, 5, 4}) {
        if (tenths < 7 && switched > 0)
            break;
        area.reset();
        openPage(full * tenths / 10);
        for (const int bill : {0, 1}) {
            chooseBill(bill);
            CViewExpenseShowTable& view = *area->FormView();
            auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(&view, Qt::Vertical));
            if (!pane)
                continue;  // the sheet scrolls in its page, under the tabs
            QWidget& sight = *pane->viewport();
            if (sight.height() < view.Tabs()->y() + 2 * view.Tabs()->tabBar()->height())
                continue;  // a window too small to show the strip and a line of the sheet
            QScrollBar& down = *pane->verticalScrollBar();
            for (const int from : {0, 1}) {
                view.Tabs()->setCurrentIndex(from);
                QCoreApplication::processEvents();
                pane->horizontalScrollBar()->setValue(0);
                down.setValue(down.maximum());
                QCoreApplication::processEvents();
                if (down.value() == 0)
                    continue;
                view.Tabs()->setCurrentIndex(1 - from);
                QCoreApplication::processEvents();
                ++switched;
                SCOPED_TRACE(Where() + (from == 0 ? ", to 报销明细表" : ", to 报销单表"));
                EXPECT_EQ(down.value(), 0);
                // The page's first lines, below the two of the tab frame's edge over its top.
                auto& page = *qobject_cast<ReimbSheetPage*>(view.Tabs()->currentWidget());
                EXPECT_TRUE(ShownUnderTheStrip(view, sight, PartInSight{page.viewport(), QRect(0, 2, 1, 10)}, false))
                    << "the sheet's head under the strip ending at " << StripBottom(view, sight) << ", its page's top at "
                    << page.viewport()->mapTo(&sight, QPoint(0, 0)).y();
            }
        }
    }
    std::cout << Where() << ": the tabs switched at the pane's foot " << switched << " times\n";
    EXPECT_GT(switched, 0) << "the pane scrolled the form in none of the windows";
}

// Every part of a bill the form's pane scrolls (a laptop at 150 %, and windows too small for the
// form) comes into sight whole under the strip that stays at the pane's top, both ways: the sheet's
// last line and its rightmost text on either tab, 审核人, the feedback box and the picture. With
// the form scrolled to its very bottom the strip covered the 审核人 line, and the sheet's last
// lines showed only as they slid under it.
TEST_F(DesktopScaleBillReading, EveryPartOfTheFormComesIntoSightUnderTheStripThatStaysOverIt)
{
    const QSize full = PageSize();
    int scrolledForms = 0;
    // Screens tall enough for the form in windows of ten and seven tenths are looked at in
    // smaller windows, till the pane scrolls the form in one.
    for (const int tenths : {10, 7, 5, 4}) {
        if (tenths < 7 && scrolledForms > 0)
            break;
        area.reset();
        openPage(full * tenths / 10);
        for (const int bill : {0, 1}) {
            chooseBill(bill);
            CViewExpenseShowTable& view = *area->FormView();
            auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(&view, Qt::Vertical));
            if (!pane)
                continue;  // the sheet scrolls in its page, under the tabs
            QWidget& sight = *pane->viewport();
            if (sight.height() < view.Tabs()->y() + 2 * view.Tabs()->tabBar()->height())
                continue;  // a window too small to show the strip and a line of the sheet
            QScrollBar& down = *pane->verticalScrollBar();
            QScrollBar& across = *pane->horizontalScrollBar();
            for (const int tab : {0, 1}) {
                view.Tabs()->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                ++scrolledForms;
                auto& page = *qobject_cast<ReimbSheetPage*>(view.Tabs()->currentWidget());
                // The sheet's texts as drawn at the pane's position now, in its viewport.
                const auto sheetTexts = [&] {
                    RecordingFaceCanvas canvas;
                    if (tab == 1)
                        view.DetailPage()->DrawDetailTable(canvas, page.SheetRect());
                    else if (bill == 0)
                        view.MainPage()->DrawTravelForm(canvas, page.SheetRect());
                    else
                        view.MainPage()->DrawGeneralForm(canvas, page.SheetRect());
                    std::vector<FaceOp> texts = canvas.texts();
                    std::erase_if(texts, [](const FaceOp& op) { return op.text.trimmed().isEmpty(); });
                    return texts;
                };
                // The sheet's cell furthest that way: of the texts whose boxes reach furthest, the
                // narrowest (a title's box spans the sheet).
                const auto sheetPart = [&](int FaceRect::*edge) {
                    const std::vector<FaceOp> texts = sheetTexts();
                    if (texts.empty())
                        return PartInSight{};
                    const int furthest = std::max_element(texts.begin(), texts.end(), [edge](const FaceOp& a, const FaceOp& b) {
                                             return a.rect.*edge < b.rect.*edge;
                                         })->rect.*edge;
                    const FaceOp* cell = nullptr;
                    for (const FaceOp& op : texts)
                        if (op.rect.*edge >= furthest - 1 && (!cell || op.rect.width() < cell->rect.width()))
                            cell = &op;
                    return PartInSight{page.viewport(), cell->rect.toQRect()};
                };
                const auto whole = [](QWidget* widget) { return PartInSight{widget, widget->rect()}; };
                const std::vector<QWidget*> reviewBoxes = {view.ReviewerEdit(), view.FeedbackEdit(), view.m_pageImage};
                const std::vector<std::pair<std::string, std::function<PartInSight()>>> parts = {
                    {"the sheet's last line", [&] { return sheetPart(&FaceRect::bottom); }},
                    {"the sheet's rightmost cell", [&] { return sheetPart(&FaceRect::right); }},
                    {"审核人's box", [&] { return whole(view.ReviewerEdit()); }},
                    {"the feedback box", [&] { return whole(view.FeedbackEdit()); }},
                    {"the picture", [&] { return whole(view.m_pageImage); }},
                };
                // The pane's positions a person scrolls through: every sideways end, and down in
                // steps short enough that a part that fits under the strip with a little room to
                // spare shows whole at one.
                const int step = 3;
                std::vector<std::pair<int, int>> positions;
                for (const int right : {0, across.maximum()})
                    for (int lower = 0;; lower = std::min(down.maximum(), lower + step)) {
                        positions.emplace_back(right, lower);
                        if (lower == down.maximum())
                            break;
                    }
                std::vector<bool> topSeen(parts.size(), false);
                std::vector<bool> bottomSeen(parts.size(), false);
                // The sheet moves with the pane's bar to its last line, never by a jump of its own
                // (the strip over an empty page grew by a few pixels as it passed the sheet's end).
                const auto sheetTop = [&] { return page.viewport()->mapTo(&sight, QPoint(0, -page.verticalScrollBar()->value())).y(); };
                const int sheetTopUnscrolled = sheetTop();
                std::string sheetJumped;
                for (const auto& [right, lower] : positions) {
                    across.setValue(right);
                    down.setValue(lower);
                    QCoreApplication::processEvents();
                    if (sheetJumped.empty() && page.viewport()->height() > 0 && std::abs(sheetTop() - (sheetTopUnscrolled - lower)) > 1)
                        sheetJumped = "scrolled " + std::to_string(lower) + " down, the sheet's top stands at " + std::to_string(sheetTop()) +
                                      ", not " + std::to_string(sheetTopUnscrolled - lower);
                    for (size_t i = 0; i < parts.size(); ++i) {
                        const PartInSight part = parts[i].second();
                        topSeen[i] = topSeen[i] || ShownUnderTheStrip(view, sight, part, false);
                        bottomSeen[i] = bottomSeen[i] || ShownUnderTheStrip(view, sight, part, true);
                    }
                }
                across.setValue(across.maximum());
                down.setValue(down.maximum());
                QCoreApplication::processEvents();
                SCOPED_TRACE(Where() + ", bill " + std::to_string(bill) + ", tab " + std::to_string(tab) + ", a sight of " +
                             testsupport::Describe(sight.rect()) + " scrolling " + std::to_string(across.maximum()) +
                             " across and " + std::to_string(down.maximum()) + " down");
                EXPECT_EQ(sheetJumped, "");
                for (size_t i = 0; i < parts.size(); ++i) {
                    const PartInSight atEnd = parts[i].second();
                    EXPECT_TRUE(topSeen[i] && bottomSeen[i])
                        << parts[i].first << (topSeen[i] ? "'s bottom" : bottomSeen[i] ? "'s top" : "")
                        << " never shows under the strip; scrolled to the end it stands at "
                                         << testsupport::Describe(QRect(atEnd.widget ? atEnd.widget->mapTo(&sight, atEnd.rect.topLeft()) : QPoint(), atEnd.rect.size()))
                                         << " under a strip ending at "
                                         << StripBottom(view, sight);
                }
                // Scrolled to its very bottom, the pane shows the review area whole under the strip
                // where the room under it holds the area with its three lines of feedback and the
                // margins over and under its boxes, and draws it there as the boxes draw themselves
                // (nothing of the strip over them).
                across.setValue(0);
                QCoreApplication::processEvents();
                QRect reviewArea;
                for (QWidget* box : reviewBoxes)
                    reviewArea |= QRect(box->mapTo(&sight, QPoint(0, 0)), box->size());
                const QPlainTextEdit& feedback = *view.FeedbackEdit();
                const int threeLines = 3 * feedback.fontMetrics().lineSpacing() + 2 * feedback.frameWidth() +
                                       2 * static_cast<int>(feedback.document()->documentMargin());
                const int leastArea = feedback.mapTo(&sight, QPoint(0, 0)).y() - reviewArea.top() + threeLines + 2 * 5;
                if (leastArea <= sight.height() - StripBottom(view, sight) - 5) {
                    const QImage drawn = sight.grab().toImage();
                    for (QWidget* box : reviewBoxes) {
                        const QRect there(box->mapTo(&sight, QPoint(0, 0)), box->size());
                        EXPECT_TRUE(ShownUnderTheStrip(view, sight, whole(box), false))
                            << box->metaObject()->className() << " at " << testsupport::Describe(there) << " at the end, under a strip ending at "
                            << StripBottom(view, sight);
                        const QImage own = box->grab().toImage();
                        const QPoint origin = (QPointF(there.topLeft()) * drawn.devicePixelRatio()).toPoint();
                        // A pixel counts as drawn where the page shows it within a pixel of its place (a
                        // box at a fractional scale lands half a pixel aside).
                        int differing = 0;
                        for (int y = 0; y < own.height(); ++y)
                            for (int x = 0; x < own.width(); ++x) {
                                bool found = false;
                                for (int dy = -1; dy <= 1 && !found; ++dy)
                                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                                        const QPoint at = origin + QPoint(x + dx, y + dy);
                                        found = drawn.rect().contains(at) && drawn.pixel(at) == own.pixel(x, y);
                                    }
                                differing += !found;
                            }
                        EXPECT_LE(differing, own.width() * own.height() / 50)
                            << differing << " pixels of " << box->metaObject()->className() << " drawn otherwise at the end";
                    }
                }
                down.setValue(0);
                QCoreApplication::processEvents();
            }
            view.Tabs()->setCurrentIndex(0);
            QCoreApplication::processEvents();
        }
    }
    std::cout << Where() << ": the pane scrolled the form " << scrolledForms << " times\n";
    EXPECT_GT(scrolledForms, 0) << "the pane scrolled the form in none of the windows";
}

// Where the form's pane scrolls the sheet, a wheel notch over the sheet scrolls it about three
// lines, as the lists do, and the keys on the detail table leave it where the pane put it: the
// sheet moves with the pane's bar under the strip, which stays whole in sight.
TEST_F(DesktopScaleBillReading, TheWheelAndTheKeysOverTheFormMoveItWithItsPaneUnderTheStrip)
{
    openPage();
    chooseBill(1);
    CViewExpenseShowTable& view = *area->FormView();
    auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(&view, Qt::Vertical));
    if (!pane)
        return;  // the sheet scrolls in its page, under the tabs
    QWidget& sight = *pane->viewport();
    QScrollBar& down = *pane->verticalScrollBar();
    for (const int tab : {0, 1}) {
        view.Tabs()->setCurrentIndex(tab);
        down.setValue(0);
        QCoreApplication::processEvents();
        SCOPED_TRACE(Where() + ", tab " + std::to_string(tab));
        auto& page = *qobject_cast<ReimbSheetPage*>(view.Tabs()->currentWidget());
        const auto sheetTop = [&] { return page.viewport()->mapTo(&sight, QPoint(0, -page.verticalScrollBar()->value())).y(); };
        const int unscrolled = sheetTop();
        const auto expectStripWhole = [&] {
            for (QWidget* header : {static_cast<QWidget*>(view.SubmitButton()), static_cast<QWidget*>(view.PrintButton()),
                                    static_cast<QWidget*>(view.Tabs()->tabBar())}) {
                const QRect place(header->mapTo(&sight, QPoint(0, 0)), header->size());
                EXPECT_TRUE(sight.rect().contains(place)) << testsupport::Describe(place);
                EXPECT_EQ(header->visibleRegion().boundingRect().size(), header->size()) << "covered or cut";
            }
        };
        down.setValue(down.maximum() / 2);
        QCoreApplication::processEvents();
        for (const int notches : {-1, 1, 1}) {
            const int before = down.value();
            const QPoint at = page.viewport()->rect().center();
            // The sheet shown whole leaves the wheel to the pane, as its parent (the application
            // hands an ignored turn on); the pane takes it at the sheet's place.
            const QPoint there = page.viewport()->mapTo(&sight, at);
            QWheelEvent wheel(there, sight.mapToGlobal(there), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&sight, &wheel);
            QCoreApplication::processEvents();
            // As many of the sheet's rows as a list scrolls of its own (its rows and the sheet's
            // stand about as tall).
            const int row = area->InvoiceList()->m_listInvoice->verticalHeader()->defaultSectionSize();
            const double rows = static_cast<double>(before - down.value()) / notches / row;
            EXPECT_NEAR(rows, QApplication::wheelScrollLines(), 0.75)
                << "a notch of " << notches << " scrolled " << down.value() - before << " px beside list rows of " << row;
            EXPECT_EQ(sheetTop(), unscrolled - down.value()) << "the sheet left the pane's bar";
            expectStripWhole();
        }
        // The keys a table takes to scroll, on a sheet that takes the keyboard (the detail table):
        // the sheet stays where the pane's bar puts it.
        if (page.focusPolicy() == Qt::NoFocus)
            continue;
        down.setValue(down.maximum() / 3);
        QCoreApplication::processEvents();
        page.setFocus(Qt::MouseFocusReason);
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(&page, key);
            QCoreApplication::processEvents();
            EXPECT_EQ(sheetTop(), unscrolled - down.value()) << "after key " << QKeySequence(key).toString().toStdString()
                                                             << ", the sheet left the pane's bar at " << down.value();
            expectStripWhole();
        }
        down.setValue(0);
        QCoreApplication::processEvents();
    }
}

// A split the user dragged, one way or the other, is kept when the window is made four fifths of
// the screen and maximised again: in its proportions, or where those would leave a pane below its
// least, in the proportions of the room beyond both leasts; neither pane goes to its least unless
// it was dragged there (a list dragged wider left the form at its least).
TEST_F(DesktopScaleBillReading, ADraggedSplitIsKeptInAWindowOfFourFifths)
{
    const UsualInvoiceColumns columns;
    const QSize full = PageSize();
    for (const int towards : {-6, -1, 1, 6}) {
        area.reset();
        openPage(full);
        chooseBill(1);
        QSplitter& split = *area->m_pSplitterBill;
        const bool over = split.orientation() == Qt::Vertical;
        const auto along = [over](QSize size) { return over ? size.height() : size.width(); };
        testsupport::DragSplitterHandle(split, 1, towards * along(split.widget(0)->size()) / 6);
        QCoreApplication::processEvents();
        const QList<int> dragged = split.sizes();
        area->resize(full * 4 / 5);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QList<int> now = split.sizes();
        SCOPED_TRACE(Where() + ", list dragged by " + std::to_string(towards) + " sixths to " + std::to_string(dragged.value(0)) +
                     "/" + std::to_string(dragged.value(1)) + ", then " + std::to_string(now.value(0)) + "/" + std::to_string(now.value(1)));
        if (split.orientation() == (over ? Qt::Vertical : Qt::Horizontal))
            ExpectDraggedSplitKept(dragged, split);
        area->resize(full);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_NEAR(split.sizes().value(0), dragged.value(0), 3) << "back at the full size";
    }
}

}  // namespace

namespace {

// At 1366 x 768 and 150 % 发票类型 was 245 pixels wide on a travel bill and 160 on a general one,
// 销方名称 cut on one and whole on the other: the columns followed each bill's cells. A travel bill
// of air tickets and large sums and a general bill of short texts open with the same columns, as
// does the first again.
TEST_F(DesktopScaleBillReading, TwoBillsOpenWithTheSameColumnWidths)
{
    const UsualInvoiceColumns columns;
    const testsupport::ListedInvoiceKinds kinds;
    const auto answer = testsupport::ListedInvoicesAnswer;
    const std::string shortTexts = answer(
        {testsupport::ListedInvoiceJson(5, invoicekind::kVatElectronicOrdinary,
                                        {{"invoiceCode", "044031900111"}, {"invoiceNumber", "04512873"}, {"sellerName", "C商店"}}, "12.40"),
         testsupport::ListedInvoiceJson(6, invoicekind::kVatElectronicOrdinary,
                                        {{"invoiceCode", "044031900111"}, {"invoiceNumber", "31890022"}, {"sellerName", "D商店"}}, "96.00")});
    const std::string longTexts = answer(
        {testsupport::ListedInvoiceJson(7, invoicekind::kAirItinerary, {{"printNumber", "5012345678"}, {"eticketNumber", "999-2873104455"}},
                                        "128640.50", R"(,"sellerName":"中国国际航空股份有限公司北京分公司")"),
         testsupport::ListedInvoiceJson(8, invoicekind::kVatElectronicToll,
                                        {{"invoiceCode", "044031900111"}, {"invoiceNumber", "31890023"},
                                         {"sellerName", "武汉绕城高速公路有限公司江汉收费站管理处"}}, "96310.00")});
    server.clearAnswers("/agent/bill/invoice/getReim");
    server.addHandler("/agent/bill/invoice/getReim", [shortTexts, longTexts](const standin::RecordedRequest& request, standin::ServiceContext&) {
        return standin::Reply::Coded(request.text("bid").value_or("") == "31" ? longTexts : shortTexts);
    });
    openPage();
    std::vector<std::vector<int>> widths;
    for (const int bill : {0, 1, 0}) {
        chooseBill(bill);
        QCoreApplication::processEvents();
        CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
        ASSERT_EQ(list.GetItemCount(), 2);
        std::vector<int> shown;
        std::string described;
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            shown.push_back(list.GetColumnWidth(column));
            described += " " + list.GetColumnTitle(column).toStdString() + "=" + std::to_string(shown.back());
        }
        SCOPED_TRACE(Where() + ", bill " + std::to_string(bill) + ":" + described);
        if (!widths.empty()) {
            EXPECT_EQ(shown, widths.front());
        }
        widths.push_back(shown);
    }
    testsupport::SavePageShot(*area, QStringLiteral("bill-invoice-columns"));
}

}  // namespace
