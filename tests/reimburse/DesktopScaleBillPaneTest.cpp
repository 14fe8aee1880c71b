// The right-hand panes of a bill in 我的报销单 (its invoice list with the capture buttons, the
// check-state filter, 重新审核 and 删除; the form view with its tabs, 提交 and 打印) on the screen
// the test runs on, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with
// the desktop at 100 %, 150 % and 200 %, in the page the main window gives the work area (the
// screen's work area under the toolbar): each command inside its pane, clear of the others and of
// the list's header, readable and taking the click at its centre, and every word fitting its control.

#include "support/SplitterDrag.h"
#include "ExpenseWorkAreaFixture.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/EnlargedPicture.h"
#include "support/SheetOnScreen.h"
#include "support/TextFit.h"
#include "support/TextInk.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FontSetup.h"
#include "uikit/ReportListSizing.h"
#include "foundation/CCommonTool.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTest>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QSplitter>

#include <cmath>
#include <string>
#include <vector>

using namespace reimbtest;

namespace {

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

class DesktopScaleBillPane : public ExpenseWorkAreaTest
{
protected:
    // The frame the form scrolls in, where it has one, else the form itself.
    QWidget& FormPane() const
    {
        return Scroll() ? static_cast<QWidget&>(*Scroll()) : static_cast<QWidget&>(*area->FormView());
    }
    QScrollArea* Scroll() const
    {
        QWidget* parent = area->FormView()->parentWidget();
        return qobject_cast<QScrollArea*>(parent ? parent->parentWidget() : nullptr);
    }
    // What of the form shows on the page: its pane's viewport within the page.
    QRect FormSight() const
    {
        QWidget& sight = Scroll() ? *Scroll()->viewport() : static_cast<QWidget&>(*area->FormView());
        return QRect(sight.mapTo(area.get(), QPoint(0, 0)), sight.size()).intersected(area->rect());
    }
    static QRect OnPage(const QWidget& control, const QWidget& page)
    {
        return QRect(control.mapTo(&page, QPoint(0, 0)), control.size());
    }
    // As the form shows at the pane's top: the tab's page shows `lines` lines of its text at least,
    // and every scroll bar of the tabs lies whole in what the pane shows, the pane's own bars in
    // the page.
    void ExpectPageLinesAndScrollBarsInSight(int lines) const
    {
        CViewExpenseShowTable& form = *area->FormView();
        QWidget& page = *form.Tabs()->currentWidget();
        if (Scroll()) {
            Scroll()->verticalScrollBar()->setValue(0);
            // Shown whole in a low pane, the sheet lies under the buttons and the tab strip: the
            // pane's one bar brings it up.
            if (form.ShowsSheetsWhole())
                Scroll()->verticalScrollBar()->setValue(page.mapTo(Scroll()->widget(), QPoint(0, 0)).y());
        }
        const QRect sight = FormSight();
        const QRect pageShown = OnPage(page, *area).intersected(sight);
        // Shown whole, 提交, 打印 and the tab strip stay over the sheet as the pane scrolls: on a
        // pane too low for the lines under them, the sheet takes all of the sight they leave.
        const int header = OnPage(*form.Tabs()->tabBar(), *area).bottom() + 1 - sight.top();
        const int wanted = form.ShowsSheetsWhole() ? std::min(lines * page.fontMetrics().lineSpacing(), sight.height() - header)
                                                   : lines * page.fontMetrics().lineSpacing();
        EXPECT_GE(pageShown.height(), wanted)
            << lines << " lines of " << page.fontMetrics().lineSpacing() << ": "
            << "the page shows " << Describe(pageShown) << " in a sight of " << Describe(sight) << " under a header " << header << " high";
        for (const QScrollBar* bar : form.Tabs()->findChildren<QScrollBar*>()) {
            if (!bar->isVisible())
                continue;
            EXPECT_TRUE(sight.contains(OnPage(*bar, *area)))
                << (bar->orientation() == Qt::Vertical ? "the page's vertical bar at " : "the page's sideways bar at ")
                << Describe(OnPage(*bar, *area)) << " out of the form's sight " << Describe(sight);
        }
        if (!Scroll())
            return;
        for (const QScrollBar* bar : {Scroll()->verticalScrollBar(), Scroll()->horizontalScrollBar()}) {
            if (bar->isVisible()) {
                EXPECT_TRUE(area->rect().contains(OnPage(*bar, *area)))
                    << "the pane's bar at " << Describe(OnPage(*bar, *area)) << " off the page";
            }
        }
    }

    // The page the main window gives the work area on this screen, showing an unsubmitted bill.
    // With navigatorShare, the user first widened the navigator beside a bill towards that share
    // of the page (as far as the bill's panes let it) and went on to the bill: its panes get a
    // narrow column. (A width dragged over the month's list of bills gives way for the form.)
    void openBill(double navigatorShare = 0)
    {
        openPage();
        chooseBillOf(QStringLiteral("2024-6"), 0);
        if (navigatorShare <= 0 || HasFatalFailure())
            return;
        DragNavigatorTo(nav(), static_cast<int>(navigatorShare * area->width()));
        openBillAgain();
    }
    // The page the main window gives the work area on this screen, the month's list of bills
    // shown.
    void openPage()
    {
        setBills("2024-6", "[" + BillJson(31, "差旅报销", 1) + "]");
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        open(QSize(workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height())));
    }
    // The month's list of bills, then the bill again: its panes built anew.
    void openBillAgain()
    {
        Click(nav()->m_treeBill, month("2024-6"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kQueryLayout; }));
        nav()->m_treeBill->expandItem(month("2024-6"));
        waitForMonthLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return month("2024-6")->childCount() == 1; }));
        chooseBillOf(QStringLiteral("2024-6"), 0);
    }
};

// The share of the page a user widens the navigator towards for long names (as on a cashier's
// screen with many companies): the bill's panes get a narrow column.
constexpr double kWideNavigator = 0.6;

// A thing a person sees and clicks on a pane: a control, or a part of one (a tab).
struct Place {
    std::string name;
    QWidget* control;
    QRect rect;  // in the pane's coordinates
};


Place Of(const std::string& name, QWidget* control, const QWidget& pane)
{
    return {name, control, QRect(control->mapTo(&pane, QPoint(0, 0)), control->size())};
}

// Each place lies inside its pane, which lies inside the page; no two places overlap; a click at
// a place's centre reaches its control (nothing of the page lies over it).
void ExpectPlacesWholeAndClickable(const QWidget& page, const QWidget& pane, const std::vector<Place>& places)
{
    const QRect paneOnPage(pane.mapTo(&page, QPoint(0, 0)), pane.size());
    EXPECT_TRUE(page.rect().contains(paneOnPage)) << "pane " << Describe(paneOnPage) << " on a page of " << page.width()
                                                   << "x" << page.height();
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        SCOPED_TRACE(place.name + " at " + Describe(place.rect));
        ASSERT_TRUE(place.control->isVisible());
        EXPECT_TRUE(pane.rect().contains(place.rect)) << "outside its pane of " << pane.width() << "x" << pane.height();
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(place.rect.intersects(places[j].rect)) << "over " << places[j].name << " at " << Describe(places[j].rect);
        const QPoint centre = pane.mapTo(&page, place.rect.center());
        const QWidget* hit = page.childAt(centre);
        EXPECT_TRUE(hit == place.control || (hit && place.control->isAncestorOf(hit)))
            << "a click at its centre reaches " << (hit ? hit->metaObject()->className() : "nothing");
    }
}

void ExpectCaptionReadable(const CGdipButton& button)
{
    SCOPED_TRACE(button.Caption().toStdString());
    EXPECT_GE(button.CaptionFont().pixelSize(), uikit::ProgramTextPixelSize())
        << "on a button of " << button.width() << "x" << button.height();
}

TEST_F(DesktopScaleBillPane, EveryControlOfABillShowsWholeReadableAndTakesItsClick)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseList& list = *area->InvoiceList();
    const std::vector<Place> listPlaces{
        Of("扫描仪", list.m_btnScanner, list),        Of("手动", list.m_btnManual, list),
        Of("图片", list.m_btnImage, list),            Of("审核状态:", list.m_labelStateFilter, list),
        Of("filter", list.m_comboStateFilter, list), Of("invoice list", list.m_listInvoice, list),
        Of("重新审核", list.m_btnRecheck, list),      Of("删除", list.m_btnDelete, list)};
    {
        SCOPED_TRACE("the invoice list's pane");
        ExpectPlacesWholeAndClickable(*area, list, listPlaces);
    }
    for (const CGdipButton* button : {list.m_btnScanner, list.m_btnManual, list.m_btnImage, list.m_btnRecheck, list.m_btnDelete})
        ExpectCaptionReadable(*button);
    // The filter's words and choice show whole, and the list keeps room for its header and rows.
    EXPECT_GE(list.m_labelStateFilter->contentsRect().width(),
              list.m_labelStateFilter->fontMetrics().horizontalAdvance(list.m_labelStateFilter->text()));
    QStyleOptionComboBox option;
    option.initFrom(list.m_comboStateFilter);
    const QRect field = list.m_comboStateFilter->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                        QStyle::SC_ComboBoxEditField, list.m_comboStateFilter);
    for (int state = 0; state < list.m_comboStateFilter->count(); ++state)
        EXPECT_GE(field.width(), list.m_comboStateFilter->fontMetrics().horizontalAdvance(list.m_comboStateFilter->itemText(state)));
    // Beside the form, it shows two rows at least; over it (sharing the column with the form), one.
    const int rowsShown = area->m_pSplitterBill->orientation() == Qt::Horizontal ? 2 : 1;
    EXPECT_GE(list.m_listInvoice->height(), list.m_listInvoice->horizontalHeader()->height() +
                                                rowsShown * list.m_listInvoice->verticalHeader()->defaultSectionSize());

    CViewExpenseShowTable& form = *area->FormView();
    // The form's pane is what shows of it: the frame it scrolls in, where it has one.
    QWidget* formParent = form.parentWidget();
    auto* scroll = qobject_cast<QScrollArea*>(formParent ? formParent->parentWidget() : nullptr);
    QWidget& formPane = scroll ? static_cast<QWidget&>(*scroll) : static_cast<QWidget&>(form);
    QTabBar& tabs = *form.Tabs()->tabBar();
    std::vector<Place> formPlaces{Of("提交", form.SubmitButton(), formPane), Of("打印", form.PrintButton(), formPane)};
    for (int index = 0; index < tabs.count(); ++index)
        formPlaces.push_back({tabs.tabText(index).toStdString(), &tabs,
                              QRect(tabs.mapTo(&formPane, tabs.tabRect(index).topLeft()), tabs.tabRect(index).size())});
    {
        SCOPED_TRACE("the form's pane");
        ExpectPlacesWholeAndClickable(*area, formPane, formPlaces);
    }
    // The tab's page shows three lines of the program's text at least, and the review box with
    // the rejection reason shows whole with room for two lines, each in the page (brought in by
    // the pane's scroll where needed) and taking the click at its centre.
    struct Shown {
        const char* name;
        QWidget* control;
        int minimumHeight;
    };
    const Shown shown[] = {
        {"the form's page", form.Tabs()->currentWidget(), 3 * form.Tabs()->currentWidget()->fontMetrics().lineSpacing()},
        {"审核信息反馈", form.FeedbackEdit(), 2 * form.FeedbackEdit()->fontMetrics().lineSpacing()}};
    for (const Shown& item : shown) {
        SCOPED_TRACE(item.name);
        // What the pane shows: its viewport, where it scrolls (not what lies under its bars).
        QWidget& sight = scroll ? *scroll->viewport() : formPane;
        const QRect paneOnPage(sight.mapTo(area.get(), QPoint(0, 0)), sight.size());
        QRect onPage;
        QRect visible;
        const auto inSight = [&] {
            onPage = QRect(item.control->mapTo(area.get(), QPoint(0, 0)), item.control->size());
            visible = onPage.intersected(paneOnPage).intersected(area->rect());
            return visible.height() >= std::min(onPage.height(), paneOnPage.height());
        };
        // The pane's scroll bar takes the form's height once the pane has laid it out.
        if (scroll)
            testsupport::WaitUntil([&] {
                const QRect inForm(item.control->mapTo(&form, QPoint(0, 0)), item.control->size());
                // QRect's centre rounds down: a margin of half the size plus one holds both edges.
                scroll->ensureVisible(inForm.center().x(), inForm.center().y(), inForm.width() / 2 + 1,
                                      inForm.height() / 2 + 1);
                return inSight();
            });
        EXPECT_TRUE(inSight())
            << Describe(onPage) << " in a pane at " << Describe(paneOnPage) << " on a page of " << area->width() << "x"
            << area->height();
        EXPECT_GE(onPage.height(), item.minimumHeight);
        const QWidget* hit = area->childAt(visible.center());
        EXPECT_TRUE(hit == item.control || (hit && item.control->isAncestorOf(hit)))
            << "a click at its centre reaches " << (hit ? hit->metaObject()->className() : "nothing");
    }
    for (const CGdipButton* button : {form.SubmitButton(), form.PrintButton()})
        ExpectCaptionReadable(*button);
    // Every other word of the two panes fits its control.
    const QStringList cut = testsupport::CutTexts(area->m_pSplitterBill);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The form as the page first shows it: lines of its page in sight, and no scroll bar of its tabs
// hidden below or beside its pane.
TEST_F(DesktopScaleBillPane, TheFormShowsLinesOfItsPageWithItsScrollBarsInSight)
{
    openBill(kWideNavigator);
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    testsupport::WaitUntil([&] { return area->FormView()->Tabs()->currentWidget()->height() > 0; });
    ExpectPageLinesAndScrollBarsInSight(6);
}

// The splitter between the list over the form, drawn to its top, leaves the list its least (its
// buttons, header and three rows where the form keeps its own least, else a row or half the
// column), the form the rest, its tabs in sight; in the column the page opens the bill in and in a
// narrow one. On a laptop at 200 % the list kept a second row over a form of 112 pixels in a
// column of 260, its state filter beside the capture buttons counted as a row of its own.
TEST_F(DesktopScaleBillPane, TheSplitterOverTheFormMovesUpToTheListsLeast)
{
    bool stacked = false;
    for (const double navigatorShare : {0.0, kWideNavigator}) {
        openBill(navigatorShare);
        ASSERT_FALSE(HasFatalFailure());
        QSplitter& splitter = *area->m_pSplitterBill;
        if (splitter.orientation() != Qt::Vertical)
            continue;
        stacked = true;
        SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                     std::to_string(area->height()) + ", navigator " + std::to_string(nav()->width()));
        CViewExpenseList& list = *area->InvoiceList();
        testsupport::DragSplitterHandle(splitter, 1, -splitter.handle(1)->y());

        const int header = list.m_listInvoice->horizontalHeader()->height();
        const int row = list.m_listInvoice->verticalHeader()->defaultSectionSize();
        const int column = splitter.height();
        // The list keeps its header and three rows over its sideways bar where the form keeps its
        // own least beside them; else the form keeps half the column or the list is down to a row.
        const int sideways = list.m_listInvoice->horizontalScrollBar()->sizeHint().height();
        const int formLeast = area->FormView()->LeastUsefulHeight();
        if (list.LeastHeightForRows(3, splitter.width()) + splitter.handleWidth() + formLeast <= column) {
            EXPECT_GE(list.m_listInvoice->height(), header + 3 * row + sideways) << "the list's table " << list.m_listInvoice->height();
            EXPECT_GE(FormPane().height(), formLeast) << "the form's pane keeps " << FormPane().height();
        } else {
            EXPECT_TRUE(FormPane().height() >= column / 2 || list.m_listInvoice->height() < header + 2 * row)
                << "the form's pane keeps " << FormPane().height() << " of a column of " << column << ", the list "
                << list.height() << " with a table of " << list.m_listInvoice->height();
        }
        EXPECT_GE(list.m_listInvoice->height(), header + row);
        // The pane lays the form out again once the splitter moved: its tabs fill what it shows,
        // or, in a pane too low for that, the sheets show whole and the pane alone scrolls them.
        QWidget& tabs = *area->FormView()->Tabs();
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] { return area->FormView()->ShowsSheetsWhole() || FormSight().contains(OnPage(tabs, *area)); }));
        ExpectPageLinesAndScrollBarsInSight(6);
    }
    if (!stacked)
        GTEST_SKIP() << "the list and the form stand side by side";
}

// A navigator width dragged over the month's list of bills, as far as it goes either way, gives
// way beside a bill as the width the page opened with does: the form shows as large a share of its
// 金额小写 row as when nothing was dragged (on a laptop at 150 % a navigator widened over the list
// left the form cut at the right, its figures out of sight). A width dragged beside a bill stays
// as dragged with the next bill.
TEST_F(DesktopScaleBillPane, ANavigatorDraggedOverTheListOfBillsGivesWayAndOneDraggedBesideABillStays)
{
    const auto figuresShownAcross = [this] {
        CPageBillinputReimMain& sheet = *area->FormView()->MainPage();
        RecordingFaceCanvas canvas;
        sheet.DrawGeneralForm(canvas, sheet.SheetRect());
        const QRect figures = testsupport::TotalsOf(canvas.texts(), QStringLiteral("金额小写")).rect;
        const QRect shown = sheet.viewport()->visibleRegion().boundingRect();
        return double(std::min(figures.right(), shown.right()) - std::max(figures.left(), shown.left()) + 1) / figures.width();
    };
    openBill();
    ASSERT_FALSE(HasFatalFailure());
    const double asOpened = figuresShownAcross();
    const int listAsOpened = area->InvoiceList()->width();
    for (const int towards : {-1, 1}) {
        openPage();
        DragNavigatorTo(nav(), towards < 0 ? 0 : area->width());
        const int dragged = nav()->width();
        chooseBillOf(QStringLiteral("2024-6"), 0);
        ASSERT_FALSE(HasFatalFailure());
        SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + ", the navigator dragged to " + std::to_string(dragged) +
                     " over the list, " + std::to_string(nav()->width()) + " beside the bill");
        EXPECT_GE(figuresShownAcross(), asOpened - 0.01) << "the share of the form's figures in sight";
        // Widened over the list, the navigator takes no room from the bill's invoices either (on a
        // large screen at 150 % they were left one column beside a whole form).
        if (towards > 0) {
            EXPECT_GE(area->InvoiceList()->width(), listAsOpened - 2) << "the invoice list's width";
        }
    }
    for (const int towards : {-1, 1}) {
        openBill();
        ASSERT_FALSE(HasFatalFailure());
        DragNavigatorTo(nav(), nav()->width() + towards * area->width() / 8);
        const int dragged = nav()->width();
        openBillAgain();
        ASSERT_FALSE(HasFatalFailure());
        SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + ", the navigator dragged beside the bill towards " +
                     (towards < 0 ? "the left" : "the right"));
        EXPECT_NEAR(nav()->width(), dragged, 1) << "the next bill's navigator";
    }
}

// A navigator dragged beside a bill, narrower or wider, leaves the bill's panes as the next bill
// plans them beside it: the list and the form in the same places, the form's sheet writing no
// larger (on a large screen at 150 % a narrower navigator gave all its room to the form, whose
// sheet grew above the list's text while the list stayed a sliver showing one column).
TEST_F(DesktopScaleBillPane, TheBillsPanesArePlannedAgainOnceTheNavigatorIsDraggedBesideIt)
{
    struct Seen {
        Qt::Orientation lists;
        QSize list, form;
        int sheetLine;
    };
    const auto seen = [this] {
        QCoreApplication::processEvents();
        CPageBillinputReimMain& sheet = *area->FormView()->MainPage();
        RecordingFaceCanvas canvas;
        sheet.DrawGeneralForm(canvas, sheet.SheetRect());
        return Seen{area->m_pSplitterBill->orientation(), area->InvoiceList()->size(), Scroll()->size(),
                    testsupport::TotalsOf(canvas.texts(), QStringLiteral("金额小写")).smallestLine};
    };
    openBill();
    ASSERT_FALSE(HasFatalFailure());
    // Wider first, so that the way back narrower is open whatever the navigator opened at.
    for (const int towards : {1, -1, -1}) {
        DragNavigatorTo(nav(), nav()->width() + towards * area->width() / 8);
        const int dragged = nav()->width();
        const Seen afterDrag = seen();
        openBillAgain();
        ASSERT_FALSE(HasFatalFailure());
        const Seen planned = seen();
        SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + ", the navigator dragged " + (towards < 0 ? "narrower" : "wider") +
                     " to " + std::to_string(dragged));
        ASSERT_NEAR(nav()->width(), dragged, 1);
        EXPECT_EQ(afterDrag.lists, planned.lists) << "the list beside (1) or over (2) the form";
        EXPECT_NEAR(afterDrag.list.width(), planned.list.width(), 2) << "the list's width";
        EXPECT_NEAR(afterDrag.list.height(), planned.list.height(), 2) << "the list's height";
        EXPECT_NEAR(afterDrag.form.width(), planned.form.width(), 2) << "the form's width";
        EXPECT_NEAR(afterDrag.form.height(), planned.form.height(), 2) << "the form's height";
        EXPECT_LE(afterDrag.sheetLine, planned.sheetLine + 1) << "the sheet's totals' line";
    }
}

// The invoice's picture and its frame stand beside the review area, clear of 审核人's and
// 审核信息反馈's boxes, each box whole with room for a name.
TEST_F(DesktopScaleBillPane, ThePictureStandsBesideTheReviewArea)
{
    openBill(kWideNavigator);
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseShowTable& form = *area->FormView();
    ASSERT_TRUE(form.ShowsImage());
    const QRect framed = form.ImageRect().adjusted(-1, -1, 1, 1);
    for (QWidget* box : {static_cast<QWidget*>(form.ReviewerEdit()), static_cast<QWidget*>(form.FeedbackEdit())}) {
        EXPECT_FALSE(framed.intersects(box->geometry()))
            << "the picture's frame " << Describe(framed) << " over a box at " << Describe(box->geometry());
        EXPECT_TRUE(form.rect().contains(box->geometry())) << Describe(box->geometry());
    }
    for (const QLabel* caption : form.findChildren<QLabel*>()) {
        if (caption->isVisible()) {
            EXPECT_FALSE(framed.intersects(caption->geometry())) << caption->text().toStdString();
        }
    }
    EXPECT_TRUE(form.rect().contains(framed)) << Describe(framed);
    // The reviewer's box holds a name of four characters.
    const QPlainTextEdit& reviewer = *form.ReviewerEdit();
    EXPECT_GE(reviewer.width(), reviewer.fontMetrics().horizontalAdvance(QStringLiteral("欧阳明月")) +
                                    2 * reviewer.frameWidth() + 2 * reviewer.document()->documentMargin());
    EXPECT_GE(framed.width(), reviewer.fontMetrics().horizontalAdvance(QStringLiteral("赵磊")));
}

// 扫描仪/手动/图片, 提交/打印 and the tabs write their captions on one scale, within a third of
// each other as a 100 % screen shows them: the tall invoice list of a large screen scaled to
// 150 % wrote the capture row's words half again as large as the tabs' (tests/CMakeLists.txt runs
// this on a 2880 x 1800 screen as well).
TEST_F(DesktopScaleBillPane, TheCaptureRowTheFormsButtonsAndTheTabsWriteOnOneScale)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseList& list = *area->InvoiceList();
    CViewExpenseShowTable& form = *area->FormView();
    const int capture = list.m_btnScanner->CaptionFont().pixelSize();
    const int buttons = form.SubmitButton()->CaptionFont().pixelSize();
    const int tabs = QFontInfo(form.Tabs()->tabBar()->font()).pixelSize();
    const auto [least, most] = std::minmax({capture, buttons, tabs});
    EXPECT_LE(most * 3, least * 4) << "扫描仪 " << capture << " px, 提交 " << buttons << " px, the tabs " << tabs << " px";
    for (const CGdipButton* button : {list.m_btnManual, list.m_btnImage})
        EXPECT_EQ(button->CaptionFont().pixelSize(), capture);
}

// The sheets' tab captions (报销单表, 报销明细表) are written as large as the lists' rows and the
// 提交 and 打印 beside them, as a person measures the ink: they stood at 16 pixels beside buttons
// and list text of 19 and 20 on a laptop at 150 %.
TEST_F(DesktopScaleBillPane, TheSheetTabsCaptionsWriteAsLargeAsTheButtonsAndTheListsBesideThem)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseShowTable& form = *area->FormView();
    QTabBar& tabs = *form.Tabs()->tabBar();
    const qreal ratio = tabs.devicePixelRatioF();
    const QFont listFont = uikit::ScaledListFont(theCommonTool.GetDpiScale());
    for (int index = 0; index < tabs.count(); ++index) {
        const QString caption = tabs.tabText(index);
        SCOPED_TRACE(caption.toStdString());
        const double ink = testsupport::DrawnInkHeight(tabs, testsupport::DarkInk, tabs.tabRect(index));
        const double listInk = testsupport::WrittenInkHeight(caption, listFont, ratio);
        const double buttonInk = testsupport::WrittenInkHeight(caption, form.SubmitButton()->CaptionFont(), ratio);
        EXPECT_GE(ink, 0.9 * std::min(listInk, buttonInk)) << "the tab writes " << ink << " px beside the list's " << listInk
                                                            << " and 提交's " << buttonInk;
        EXPECT_LE(ink, 1.15 * std::max(listInk, buttonInk)) << "the tab writes " << ink << " px beside the list's "
                                                             << listInk << " and 提交's " << buttonInk;
        // The caption whole inside its tab.
        EXPECT_LE(QFontMetrics(tabs.font()).horizontalAdvance(caption), tabs.tabRect(index).width());
    }
}

// 扫描仪/手动/图片 write their words as large as the list's text under them, as a person measures
// the ink, with room round the words on every side: sized by the pane's height they stood a third
// larger than the list's text on a large screen, smaller on a laptop's, and filled a small face
// to its edges (tests/CMakeLists.txt runs this on a 2880 x 1800 screen at 150 and 200 % as well).
TEST_F(DesktopScaleBillPane, TheCaptureButtonsWriteAsLargeAsTheListsTextWithRoomRoundTheirWords)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseList& list = *area->InvoiceList();
    const QFont listFont = uikit::ScaledListFont(theCommonTool.GetDpiScale());
    for (CGdipButton* button : {list.m_btnScanner, list.m_btnManual, list.m_btnImage}) {
        SCOPED_TRACE(button->Caption().toStdString() + " on a button of " + std::to_string(button->width()) + "x" +
                     std::to_string(button->height()));
        const qreal ratio = button->devicePixelRatioF();
        const QImage shown = button->grab().toImage();
        // The face: its coloured pixels (the page's white shows round its rounded corners); the
        // words: the white inside it, clear of the face's light rim.
        const QRect face = testsupport::InkBox(shown, [](QRgb pixel) { return QColor(pixel).hsvSaturation() > 100; }, 0,
                                               shown.width(), 0, shown.height());
        ASSERT_FALSE(face.isEmpty());
        const int rim = int(std::ceil(2 * ratio));
        const QRect ink = testsupport::InkBox(shown, testsupport::WhiteInk, face.left() + rim, face.right() + 1 - rim,
                                              face.top() + rim, face.bottom() + 1 - rim);
        ASSERT_FALSE(ink.isEmpty());
        const double inkHeight = ink.height() / ratio;
        const double listInk = testsupport::WrittenInkHeight(button->Caption(), listFont, ratio);
        EXPECT_GE(inkHeight, 0.9 * listInk) << "words " << inkHeight << " px high beside the list's " << listInk;
        EXPECT_LE(inkHeight, 1.15 * listInk) << "words " << inkHeight << " px high beside the list's " << listInk;
        // A third of the words' height free to the left and right of them on the face, a fifth
        // above and below.
        const double left = (ink.left() - face.left()) / ratio;
        const double right = (face.right() - ink.right()) / ratio;
        const double top = (ink.top() - face.top()) / ratio;
        const double bottom = (face.bottom() - ink.bottom()) / ratio;
        EXPECT_GE(std::min(left, right), inkHeight / 3) << "free left " << left << ", right " << right;
        EXPECT_GE(std::min(top, bottom), inkHeight / 5) << "free above " << top << ", below " << bottom;
    }
}

// The invoice's picture under the bill stood fitted whole into its wide and low pane, a thumbnail
// whose text stood 3 pixels high at 1366 x 768 and 100 %: it fills the pane's width, its top in
// view, as drawn. The pictures that say why there is none (the download-failed picture, the words
// for a damaged file) and the busy sign still show whole inside the pane.
TEST_F(DesktopScaleBillPane, ThePictureUnderTheBillFillsItsPanesWidthAndAFailureShowsWhole)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseShowTable& form = *area->FormView();
    ASSERT_TRUE(form.ShowsImage());
    CPageBillInputShowImage& page = *form.m_pageImage;
    const QRect client = page.ClientRect();
    const auto drawn = [&page] { return page.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Device pixels of the page's picture at a point of its client area.
    const auto colourAt = [&page](const QImage& shot, QPoint clientPoint) {
        const QPoint at = clientPoint + page.ClientRect().topLeft();
        const qreal ratio = shot.devicePixelRatio();
        return QColor(shot.pixel(int(at.x() * ratio), int(at.y() * ratio)));
    };

    page.SetImage(testsupport::InvoiceProportionedPicture(), 0, 0, 0, 1.0);
    const QRect shown = page.GetImageRect();
    EXPECT_GE(shown.width(), client.width() - 1) << "the picture " << Describe(shown) << " in a pane " << Describe(client);
    // Its top in view: where it is taller than the pane, from its first line.
    EXPECT_LE(std::abs(shown.top() - std::max(0, (client.height() - shown.height()) / 2)), 1) << Describe(shown);
    // As drawn: the picture's grey from the pane's left edge to its right along its top rows (clear of
    // the rings the page draws round its edge).
    const QImage invoice = drawn();
    const int top = std::max(0, shown.top()) + 8;
    const int bottom = std::min(client.height(), shown.bottom()) - 8;
    for (const QPoint at : {QPoint(8, top), QPoint(client.width() - 9, top), QPoint(client.width() / 2, bottom)}) {
        EXPECT_EQ(colourAt(invoice, at).name().toStdString(), QColor(200, 200, 200).name().toStdString())
            << "at " << at.x() << "," << at.y() << " of a pane " << Describe(client);
    }

    // The failure picture, and the words for a file that cannot be shown: whole, filling one side.
    const auto expectWhole = [&](const char* what) {
        SCOPED_TRACE(what);
        const QRect whole = page.GetImageRect();
        EXPECT_TRUE(QRect(QPoint(0, 0), client.size()).contains(whole)) << Describe(whole) << " in a pane " << Describe(client);
        EXPECT_TRUE(whole.width() >= client.width() - 1 || whole.height() >= client.height() - 1)
            << Describe(whole) << " in a pane " << Describe(client);
        // As drawn: the pane's white round the picture on its two sides that it leaves.
        const QImage shot = drawn();
        const bool acrossTheWidth = whole.width() >= client.width() - 1;
        const QPoint before = acrossTheWidth ? QPoint(client.width() / 2, whole.top() - 2) : QPoint(whole.left() - 2, client.height() / 2);
        const QPoint after = acrossTheWidth ? QPoint(client.width() / 2, whole.bottom() + 2) : QPoint(whole.right() + 2, client.height() / 2);
        if (!acrossTheWidth || whole.height() < client.height() - 4) {
            EXPECT_EQ(colourAt(shot, before), QColor(Qt::white)) << "the picture is cut before " << before.x() << "," << before.y();
            EXPECT_EQ(colourAt(shot, after), QColor(Qt::white)) << "the picture is cut after " << after.x() << "," << after.y();
        }
    };
    page.SetImage(ImageFetcher::FailurePicture(), 0, 0, 0, 1.0);
    ASSERT_FALSE(page.GetImage()->IsEmpty());
    expectWhole("the download-failed picture");
    page.ShowUndecodable(QStringLiteral("发票.jpg"));
    expectWhole("a damaged file's words");

    // The busy sign over an emptied page: its spokes whole, clear of the pane's edges.
    page.ClearPicture();
    page.ShowBusy(true);
    const QImage busy = drawn();
    page.ShowBusy(false);
    // Within the rings the page draws round its edge.
    const qreal ratio = busy.devicePixelRatio();
    const QRect inside(int((client.left() + 4) * ratio), int((client.top() + 4) * ratio), int((client.width() - 8) * ratio),
                       int((client.height() - 8) * ratio));
    const QRect spokes = testsupport::InkBox(busy, [](QRgb pixel) { return qGray(pixel) < 160; }, inside.left(), inside.right() + 1,
                                             inside.top(), inside.bottom() + 1);
    ASSERT_FALSE(spokes.isEmpty());
    EXPECT_TRUE(inside.adjusted(1, 1, -1, -1).contains(spokes)) << Describe(spokes) << " in " << Describe(inside);
}

// The invoice's picture beside the review area is small (a thumbnail whose text stood 4 pixels
// high on a laptop): a click on it shows it on nearly the whole screen, its text at least as
// large as the list's, and a click there closes it.
TEST_F(DesktopScaleBillPane, AClickOnTheInvoicesPictureShowsItLargeEnoughToRead)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
                 std::to_string(area->height()));
    CViewExpenseShowTable& form = *area->FormView();
    ASSERT_TRUE(form.ShowsImage());
    CPageBillInputShowImage& page = *form.m_pageImage;
    page.SetImage(testsupport::InvoiceProportionedPicture(), 0, 0, 0, 1.0);
    EnlargedPictureWindow* enlarged = testsupport::ExpectAClickShowsThePictureLargeEnoughToRead(
        page, uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize());
    ASSERT_NE(enlarged, nullptr);
    QTest::mouseClick(&enlarged->Page(), Qt::LeftButton, Qt::NoModifier, enlarged->Page().rect().center());
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<EnlargedPictureWindow*>(window) && window->isVisible())
                return false;
        return true;
    }));
}

}  // namespace
