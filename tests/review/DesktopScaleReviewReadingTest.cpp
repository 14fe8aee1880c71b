// A bill of 报销单审核 as a reviewer reads it, on the screen the test runs on and (through ctest)
// the laptop and desktop screens at 100 %, 150 % and 200 %, a full-HD screen and a large screen at
// 150 % and 200 %: on a large screen at 150 % both forms were cut at the right (金额小写 read "¥ 6")
// beside an invoice list of two rows taking half the page; on a laptop at 150 % the first sheet
// scrolled inside a pane that scrolled too, and its sideways bar lay under the page's edge.

#include "support/SplitterDrag.h"
#include "ReviewWorkAreaFixture.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageTitle.h"
#include "review/CViewExpenseManageTree.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageMainTable.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/SheetOnScreen.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

#include <tuple>
#include <QStatusBar>

using namespace reimbtest;

namespace {

class DesktopScaleReviewReading : public ReviewWorkAreaTest
{
protected:
    void openBill(QSize page = ScreenPageSize())
    {
        openFirstMayBill(page);
        if (HasFatalFailure())
            return;
        ASSERT_NE(review->MainTable(), nullptr);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::string Where() const
    {
        return testsupport::ScreenName(*review->screen()) + " page " + std::to_string(review->width()) + "x" +
               std::to_string(review->height());
    }
    static int ListLine() { return QFontMetrics(uikit::ScaledListFont(theCommonTool.GetDpiScale())).height(); }
    // The size the invoice list writes its rows at, as it draws them.
    int ListPixels() const { return review->InvoiceList()->List()->viewport()->font().pixelSize(); }
    std::vector<FaceOp> FormTexts() const
    {
        CPageBillinputReimMain& form = *review->MainTable()->Page();
        RecordingFaceCanvas canvas;
        form.DrawGeneralForm(canvas, form.SheetRect());
        return canvas.texts();
    }
    std::vector<FaceOp> DetailTexts() const
    {
        CPageBillinputReimDetail& detail = *review->DetailTable()->Page();
        RecordingFaceCanvas canvas;
        detail.DrawDetailTable(canvas, detail.SheetRect());
        return canvas.texts();
    }
    // The form's smallest text no smaller than three quarters of the invoice list's: on a large
    // screen at 150 % with the split dragged it wrote at about half of it.
    void ExpectFormReadable()
    {
        const int form = testsupport::SmallestTextPixels(FormTexts());
        EXPECT_GE(form * 4, ListPixels() * 3) << "the form writes at " << form << " px beside the list's " << ListPixels()
                                              << " px (" << static_cast<double>(form) / ListPixels() << ")";
    }
    // What the forms' pane scrolls sideways is the sheets, no blank room beside either: the
    // pane's range ends where each sheet does (on a laptop at 150 % it scrolled on past the form
    // into white).
    void ExpectNoBlankBesideTheSheets()
    {
        QScrollArea& pane = *review->m_pFormsPane;
        if (!pane.horizontalScrollBar()->isVisible())
            return;
        const int scrolled = pane.widget()->width();
        for (ReimbSheetPage* page : {static_cast<ReimbSheetPage*>(review->MainTable()->Page()), static_cast<ReimbSheetPage*>(review->DetailTable()->Page())}) {
            const int sheetEnd = page->viewport()->mapTo(pane.widget(), QPoint(page->SheetRect().right() + 1, 0)).x();
            EXPECT_LE(scrolled, sheetEnd + 20) << page->metaObject()->className() << "'s sheet ends at " << sheetEnd
                                               << " of the " << scrolled << " px the forms' pane scrolls across";
        }
    }
    // Where the form's last line ends in its page's viewport (drawn at its scroll position).
    int FormLastLine() const
    {
        CPageBillinputReimMain& form = *review->MainTable()->Page();
        RecordingFaceCanvas canvas;
        const ReimbFormLayout layout = form.GetBill().reimbursementTypeCode == 1 ? form.DrawTravelForm(canvas, form.SheetRect())
                                                                           : form.DrawGeneralForm(canvas, form.SheetRect());
        return layout.bottom;
    }
    // Neither sheet has room it cannot use while the other is cut, and a bar shows only with more
    // than a line to scroll.
    void ExpectNoRoomLostBesideACutSheet()
    {
        CViewExpenseManageMainTable& form = *review->MainTable();
        CViewExpenseManageDetailTable& detail = *review->DetailTable();
        const int formToScroll = form.SheetPage()->verticalScrollBar()->maximum();
        const int detailToScroll = detail.SheetPage()->verticalScrollBar()->maximum();
        SCOPED_TRACE("form " + std::to_string(form.height()) + " px scrolling " + std::to_string(formToScroll) +
                     ", detail table " + std::to_string(detail.height()) + " px scrolling " + std::to_string(detailToScroll));
        // The form cut: the detail table no higher than shows it whole, the rest went to the form.
        if (formToScroll > 0) {
            EXPECT_LE(detail.height(), detail.WholeHeightAt(detail.width()) + 1) << "room under the detail table while the form is cut";
        }
        // The detail table cut: the form to its last line, with no more than a line or two of white
        // under it.
        if (detailToScroll > 0) {
            const int white = form.SheetPage()->viewport()->height() - FormLastLine();
            EXPECT_LE(white, 2 * ListLine()) << "white under the form's last line while the detail table is cut";
        }
        for (ReimbSheetPage* page : {form.SheetPage(), detail.SheetPage()}) {
            const QScrollBar& bar = *page->verticalScrollBar();
            if (bar.isVisible()) {
                EXPECT_GT(bar.maximum(), ListLine()) << page->metaObject()->className() << " shows a bar for " << bar.maximum() << " px";
            }
        }
        testsupport::ExpectOneScrollBarEachWayInsidePage(*review);
    }
};

TEST_F(DesktopScaleReviewReading, BothFormsShowTheirTotalsInViewAtReadableSizeWithOneScrollBarEachWay)
{
    openBill();
    SCOPED_TRACE(Where());
    testsupport::ExpectOneScrollBarEachWayInsidePage(*review);
    // The invoices keep their header and three rows.
    CListCtrlCl& list = *review->InvoiceList()->List();
    EXPECT_GE(list.viewport()->height(), 3 * list.GetRowHeight()) << "the invoices show " << list.viewport()->height() << " px";

    struct Sheet {
        const char* name;
        ReimbSheetPage* page;
        QString label;
        std::function<std::vector<FaceOp>()> texts;
    };
    CPageBillinputReimMain& form = *review->MainTable()->Page();
    CPageBillinputReimDetail& detail = *review->DetailTable()->Page();
    const Sheet sheets[] = {
        {"the form", &form, QStringLiteral("金额小写"),
         [&] {
             RecordingFaceCanvas canvas;
             form.DrawGeneralForm(canvas, form.SheetRect());
             return canvas.texts();
         }},
        {"the detail table", &detail, QStringLiteral("总          计"), [&] {
             RecordingFaceCanvas canvas;
             detail.DrawDetailTable(canvas, detail.SheetRect());
             return canvas.texts();
         }}};
    // Where the page has the room to show a sheet across its pane at three quarters of the lists'
    // text beside a navigator that shows its bills' kinds and numbers whole (a page of 1000
    // program pixels across; a laptop at 150 % gives the names their room and scrolls the sheets).
    const bool roomToFit = review->width() >= 1000;
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        testsupport::DrawnTotals totals = testsupport::TotalsOf(sheet.texts(), sheet.label);
        ASSERT_FALSE(totals.rect.isEmpty());
        EXPECT_GE(totals.smallestLine * 4, ListLine() * 3)
            << "totals written " << totals.smallestLine << " px high beside the lists' " << ListLine();

        testsupport::ScrollIntoView(*sheet.page, totals.rect, sheet.page->verticalScrollBar()->value());
        totals = testsupport::TotalsOf(sheet.texts(), sheet.label);
        const QRect shown = sheet.page->viewport()->visibleRegion().boundingRect();
        EXPECT_GE(shown.bottom(), totals.rect.bottom()) << "the sheet shows " << testsupport::Describe(shown);
        // Both sheets are fitted across the pane alike: neither scrolls sideways where the form
        // has the room.
        if (roomToFit) {
            EXPECT_TRUE(testsupport::ShownWhole(*sheet.page, totals.rect, *review))
                << "totals at " << testsupport::Describe(totals.rect) << ", the sheet shows " << testsupport::Describe(shown);
            EXPECT_EQ(sheet.page->horizontalScrollBar()->maximum(), 0) << "the sheet scrolls sideways";
        }
        testsupport::ExpectOneScrollBarEachWayInsidePage(*review);
    }
    ExpectFormReadable();
    ExpectNoBlankBesideTheSheets();
    if (roomToFit) {
        // The detail table is fitted across the pane as the form is: 抵扣金额 in sight.
        CPageBillinputReimDetail& detail = *review->DetailTable()->Page();
        EXPECT_EQ(detail.horizontalScrollBar()->maximum(), 0) << "the detail table scrolls sideways";
        EXPECT_FALSE(review->m_pFormsPane->horizontalScrollBar()->isVisible())
            << "the forms' pane scrolls sideways by " << review->m_pFormsPane->horizontalScrollBar()->maximum();
        const std::vector<FaceOp> texts = DetailTexts();
        const auto deductible = std::find_if(texts.begin(), texts.end(), [](const FaceOp& op) { return op.text == QStringLiteral("抵扣金额"); });
        ASSERT_NE(deductible, texts.end());
        EXPECT_TRUE(testsupport::ShownWhole(detail, deductible->rect.toQRect(), *review))
            << "抵扣金额 at " << testsupport::Describe(deductible->rect.toQRect());
    }
    testsupport::SavePageShot(*review, QStringLiteral("review-page"));
    // A screen with room for the whole form beside the invoices (a large screen at 150 % and 200 %,
    // a full-HD one) shows it there, the invoices taking no more than they need beyond their
    // planned share.
    const int least = review->Navigator()->minimumSizeHint().width();
    const int column = review->width() - least - review->m_pSplitterMain->handleWidth();
    const int invoicesLeast = std::max(review->InvoiceList()->minimumSizeHint().width(),
                                       review->CheckResult()->minimumSizeHint().width());
    if (column >= invoicesLeast + review->m_pSplitterMiddle->handleWidth() + review->MainTable()->WholeSheetWidth()) {
        EXPECT_EQ(review->m_pSplitterMiddle->orientation(), Qt::Horizontal) << "the forms under the invoices";
        EXPECT_GE(review->MainTable()->width(), review->MainTable()->WholeSheetWidth()) << "a form cut at the right";
    }
}

// The split between the invoices and the forms dragged as far as it goes either way: the forms
// still write at three quarters of the invoices' text or more, one scroll bar each way inside the
// page (on a large screen at 150 % the dragged form wrote at about half the list's size).
// Beside the invoices the forms' column shares out by what each pane needs: the form whole first,
// the detail table the rest, the invoices no wider than their least unless the forms leave room
// over (on a large screen at 150 % the form was cut at its foot, 176 pixels to scroll, over a detail
// table three fifths empty, beside invoices 923 pixels wide for their three rows).
TEST_F(DesktopScaleReviewReading, BesideTheInvoicesTheFormShowsWholeFirst)
{
    openBill();
    // Where the invoices stand over the forms, or the forms' pane scrolls both sheets whole, the
    // other tests of this file look at the shares.
    if (review->m_pSplitterMiddle->orientation() != Qt::Horizontal || review->m_pFormsPane->verticalScrollBar()->isVisible())
        return;
    SCOPED_TRACE(Where());
    CViewExpenseManageMainTable& form = *review->MainTable();
    CViewExpenseManageDetailTable& detail = *review->DetailTable();
    const int formToScroll = form.SheetPage()->verticalScrollBar()->maximum();
    if (formToScroll > 0) {
        // The form scrolls: it has all the column's height but the detail table's least, and all
        // the width but the invoices' least.
        EXPECT_LE(detail.height(), detail.LeastUsefulHeight(detail.width()) + 2)
            << "the form scrolls " << formToScroll << " px over a detail table " << detail.height() << " px high";
        const int invoicesLeast = std::max(review->InvoiceList()->minimumSizeHint().width(),
                                           review->CheckResult()->minimumSizeHint().width());
        EXPECT_LE(review->m_pSplitterLeftColumn->width(), invoicesLeast + 2)
            << "the form scrolls " << formToScroll << " px beside invoices " << review->m_pSplitterLeftColumn->width()
            << " px wide";
    }
    testsupport::ExpectOneScrollBarEachWayInsidePage(*review);
}

TEST_F(DesktopScaleReviewReading, ADraggedSplitLeavesTheFormReadableWithOneScrollBarEachWay)
{
    openBill();
    QSplitter& split = *review->m_pSplitterMiddle;
    const bool over = split.orientation() == Qt::Vertical;
    const int along = over ? split.height() : split.width();
    for (const int drag : {along, -along}) {
        SCOPED_TRACE(Where() + (over ? ", invoices over the forms" : ", invoices beside the forms") +
                     (drag > 0 ? ", dragged towards the forms" : ", dragged towards the invoices"));
        testsupport::DragSplitterHandle(split, 1, drag);
        QCoreApplication::processEvents();
        ExpectFormReadable();
        ExpectNoBlankBesideTheSheets();
        testsupport::ExpectOneScrollBarEachWayInsidePage(*review);
    }
}

// The window restored smaller and maximised again: the panes are shared as on a page opened at
// that size.
TEST_F(DesktopScaleReviewReading, ThePanesFollowThePagesSizeAsTheWindowChanges)
{
    const QSize full = ScreenPageSize();
    openBill(full);
    const auto panes = [this] {
        std::vector<QRect> places;
        for (QWidget* pane : std::initializer_list<QWidget*>{static_cast<QWidget*>(review->Navigator()), static_cast<QWidget*>(review->Title()), static_cast<QWidget*>(review->InvoiceList()),
                                                            review->m_pFormsPane})
            places.emplace_back(pane->mapTo(review.get(), QPoint(0, 0)), pane->size());
        return places;
    };
    const std::vector<QRect> opened = panes();
    review.reset();
    openBill(QSize(full.width() * 3 / 4, full.height() * 3 / 4));
    review->resize(full);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SCOPED_TRACE(Where());
    const std::vector<QRect> maximised = panes();
    const char* const names[] = {"navigator", "title", "invoice list", "forms"};
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_NEAR(maximised[i].width(), opened[i].width(), 2)
            << names[i] << " " << testsupport::Describe(maximised[i]) << " was " << testsupport::Describe(opened[i]);
        EXPECT_NEAR(maximised[i].height(), opened[i].height(), 2)
            << names[i] << " " << testsupport::Describe(maximised[i]) << " was " << testsupport::Describe(opened[i]);
    }
}

// Beside the invoices the forms' column shows both sheets whole where it holds them: on a large
// screen at 150 % the form's pane ended some 80 pixels under its signature line while the detail
// table under it showed two rows, its 总计 only by scrolling. The form is as high as it needs, no
// higher, and the detail table has the rest.
TEST_F(DesktopScaleReviewReading, BesideTheInvoicesBothSheetsShowWholeWhereTheColumnHoldsThem)
{
    openBill();
    if (review->m_pSplitterMiddle->orientation() != Qt::Horizontal || review->m_pFormsPane->verticalScrollBar()->isVisible())
        return;  // the forms under the invoices, or scrolled whole one under the other in their pane
    SCOPED_TRACE(Where());
    CPageBillinputReimMain& form = *review->MainTable()->Page();
    CPageBillinputReimDetail& detail = *review->DetailTable()->Page();
    RecordingFaceCanvas formTexts;
    const int formEnd = form.DrawGeneralForm(formTexts, form.SheetRect()).bottom;
    const QRect formShown = form.viewport()->visibleRegion().boundingRect();
    SCOPED_TRACE("form shown " + testsupport::Describe(formShown) + ", its last line ends at " + std::to_string(formEnd) +
                 "; detail table shown " + testsupport::Describe(detail.viewport()->visibleRegion().boundingRect()));
    // The form to its signature line, with no more than a line or two of white under it.
    EXPECT_LE(formEnd, formShown.bottom() + 1);
    EXPECT_LE(formShown.bottom() + 1 - formEnd, 2 * ListLine()) << "white under the form's last line";
    EXPECT_EQ(form.verticalScrollBar()->maximum(), 0);
    // The detail table's 总计 and the signature line under it in view, without scrolling.
    EXPECT_EQ(detail.verticalScrollBar()->maximum(), 0) << "the detail table scrolls";
    const std::vector<FaceOp> texts = DetailTexts();
    const testsupport::DrawnTotals total = testsupport::TotalsOf(texts, QStringLiteral("总          计"));
    ASSERT_FALSE(total.rect.isEmpty());
    EXPECT_TRUE(testsupport::ShownWhole(detail, total.rect, *review)) << "总计 at " << testsupport::Describe(total.rect);
}

// Beside the invoices, where each form scrolls in its own page, the splitter between the form and
// the detail table stops where neither sheet could use more room. On a large screen at 150 % the
// form dragged up became a strip with its own bar over some 650 pixels of blank under the detail
// table; dragged down, it left some 350 pixels blank under its last line over a detail table cut
// with a bar; the split carried so to the next bill; and dragged back near its start the form
// showed a bar with almost nothing to scroll.
TEST_F(DesktopScaleReviewReading, TheSplitBetweenTheFormsStopsWhereNeitherSheetCouldUseTheRoom)
{
    const std::string mayBills = "[" + kLongNamedBill.substr(1, kLongNamedBill.size() - 2) + "," +
                                 BillJson(62, "2024年5月差旅费报销", 2, 13, 1) + "]";
    const QSize screen = ScreenPageSize();
    // The page as it opens, and lower, where the two sheets no longer both show whole.
    for (const QSize page : {screen, QSize(screen.width(), screen.height() * 3 / 4)}) {
        review.reset();
        openFirstMayBill(page, mayBills);
        if (HasFatalFailure())
            return;
        QCoreApplication::processEvents();
        if (review->m_pSplitterMiddle->orientation() != Qt::Horizontal || review->m_pFormsPane->verticalScrollBar()->isVisible())
            continue;  // the forms under the invoices, or scrolled whole one under the other in their pane
        QSplitter& column = *review->m_pSplitterRightColumn;
        for (const int drag : {-column.height(), column.height()}) {
            testsupport::DragSplitterHandle(column, 1, drag);
            QCoreApplication::processEvents();
            SCOPED_TRACE(Where() + (drag < 0 ? ", the form dragged up" : ", the form dragged down"));
            ExpectNoRoomLostBesideACutSheet();
        }
        // Released a few pixels short of the form's whole sheet: no bar for those pixels.
        const int formEnd = FormLastLine();
        const int shown = review->MainTable()->Page()->viewport()->height();
        if (formEnd + 6 <= shown && review->DetailTable()->height() > review->DetailTable()->minimumHeight() + 6) {
            testsupport::DragSplitterHandle(column, 1, -(shown - formEnd) - 4);
            QCoreApplication::processEvents();
            SCOPED_TRACE(Where() + ", the form dragged up to " + std::to_string(review->MainTable()->height()));
            ExpectNoRoomLostBesideACutSheet();
        }
        // The split kept for the next bill, a travel bill, within the same bounds.
        showBill(QStringLiteral("2024-5"), 1);
        if (HasFatalFailure())
            return;
        QCoreApplication::processEvents();
        SCOPED_TRACE(Where() + ", the next bill");
        ExpectNoRoomLostBesideACutSheet();
    }
}

// The splitter under the title strip dragged down: the strip's buttons, its words and its stamp
// keep their size, and the bill's name stays as whole as it was (on a laptop at 150 % the buttons
// grew half as large again and the name was cut to "2026…"; on a large screen the stamp grew over
// the whole name).
TEST_F(DesktopScaleReviewReading, TheTitleStripKeepsItsControlsAndTheBillsNameAsTheSplitterUnderItIsDragged)
{
    openBill();
    CViewExpenseManageTitle& strip = *review->Title();
    const auto looks = [&strip] {
        const CViewExpenseManageTitle::StripParts parts = strip.Arrange();
        return std::make_tuple(strip.BrowseButton()->geometry(), strip.ScanButton()->geometry(), parts.stamp.size(),
                               parts.shownTitle, strip.height());
    };
    const auto opened = looks();
    testsupport::DragSplitterHandle(*review->m_pSplitterRight, 1, review->height() / 2);
    QCoreApplication::processEvents();
    const auto dragged = looks();
    SCOPED_TRACE(Where() + ", the strip " + std::to_string(std::get<4>(opened)) + " px high as opened, " +
                 std::to_string(std::get<4>(dragged)) + " px dragged down");
    EXPECT_EQ(std::get<0>(dragged), std::get<0>(opened)) << "浏览审核 at " << testsupport::Describe(std::get<0>(dragged))
                                                         << ", was " << testsupport::Describe(std::get<0>(opened));
    EXPECT_EQ(std::get<1>(dragged), std::get<1>(opened)) << "扫描审核 at " << testsupport::Describe(std::get<1>(dragged))
                                                         << ", was " << testsupport::Describe(std::get<1>(opened));
    EXPECT_EQ(std::get<2>(dragged), std::get<2>(opened)) << "the stamp";
    // Whole, or on a strip too short for it (a laptop screen at 200 %) no shorter than it opened.
    EXPECT_EQ(std::get<3>(dragged), std::get<3>(opened))
        << "the bill's name shows as " << std::get<3>(dragged).toStdString() << ", was " << std::get<3>(opened).toStdString();
    // The room the strip does not take stays with the invoices and the forms.
    EXPECT_EQ(std::get<4>(dragged), std::get<4>(opened));
    testsupport::ExpectOneScrollBarEachWayInsidePage(*review);
}

// The detail table writes no text smaller than the form's floor, three quarters of the invoice
// list's text: on a laptop at 150 % its header wrote at about two thirds of the lists' text, and a
// long invoice type's name shrank to about 11 screen pixels. A long name stays inside its cell.
TEST_F(DesktopScaleReviewReading, TheDetailTableWritesNoSmallerThanTheFormsFloorAndKeepsLongTypesInsideTheirCells)
{
    openBill();
    const std::vector<InvTypeInfo> types = theConfig.m_vecInvType;
    const auto restoreTypes = qScopeGuard([types] { theConfig.m_vecInvType = types; });
    const QString longNames[] = {QStringLiteral("航空运输电子客票行程单"), QStringLiteral("增值税电子普通发票(通行费)")};
    ReimbBillInfo bill = review->DetailTable()->Bill();
    bill.invoices.clear();
    for (int i = 0; i < 2; ++i) {
        InvTypeInfo type;
        type.InvoiceTypeIndex = 900 + i;
        type.InvoiceTypeName = longNames[i];
        theConfig.m_vecInvType.push_back(type);
        InvoiceInfo invoice;
        invoice.invoiceTypeCode = type.InvoiceTypeIndex;
        invoice.invoiceTexts[InvoiceText::billingDate] = QStringLiteral("2024-05-0%1").arg(i + 1);
        invoice.invoiceTexts[InvoiceText::amountTax] = QStringLiteral("1260.00");
        invoice.trueAmount = QStringLiteral("1260.00");
        invoice.costType = QStringLiteral("交通费");
        bill.invoices.push_back(invoice);
    }
    review->DetailTable()->SetBill(bill);
    QCoreApplication::processEvents();
    SCOPED_TRACE(Where());
    const std::vector<FaceOp> texts = DetailTexts();
    const int smallest = testsupport::SmallestTextPixels(texts);
    EXPECT_GE(smallest * 4, ListPixels() * 3) << "the detail table writes at " << smallest << " px beside the list's " << ListPixels()
                                              << " px (" << static_cast<double>(smallest) / ListPixels() << ")";
    FaceFontResolver fonts;
    int names = 0;
    for (const FaceOp& op : texts) {
        if (op.text != longNames[0] && op.text != longNames[1])
            continue;
        ++names;
        const int written = QFontMetrics(fonts.resolve(op.font)).horizontalAdvance(op.text);
        EXPECT_LE(written, op.rect.width()) << op.text.toStdString() << " written " << written << " px wide in a cell of "
                                            << op.rect.width();
    }
    EXPECT_EQ(names, 2);
}

// The invoices over their check results: the check results stand at their pane's foot, and the
// room above them stayed blank, from the start and more so after a drag of the splitter between
// them upwards (the invoices kept three rows over a gap of some 500 pixels on a large screen at
// 150 %). What the pane does not use goes to the invoices' rows, and a drag stops there.
TEST_F(DesktopScaleReviewReading, OverTheCheckResultsTheInvoicesTakeTheRoomTheyLeave)
{
    openBill();
    QSplitter& column = *review->m_pSplitterLeftColumn;
    if (column.orientation() != Qt::Vertical)
        return;  // the invoices beside their check results: nothing stands over the reason boxes
    CViewExpenseManageCheckResult& pane = *review->CheckResult();
    CListCtrlCl& list = *review->InvoiceList()->List();
    for (const int drag : {0, -column.height(), column.height()}) {
        if (drag != 0)
            testsupport::DragSplitterHandle(column, 1, drag);
        QCoreApplication::processEvents();
        SCOPED_TRACE(Where() + (drag == 0 ? ", as opened" : drag < 0 ? ", dragged up" : ", dragged down") + ", list " +
                     std::to_string(review->InvoiceList()->height()) + ", check results " + std::to_string(pane.height()));
        // The highest of the pane's controls, and what stands blank above it.
        int top = pane.height();
        for (QWidget* control : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisible())
                top = std::min(top, control->y());
        EXPECT_LE(top, 10 + 2) << "blank above the reason boxes";
        EXPECT_GE(list.viewport()->height(), 3 * list.GetRowHeight());
        EXPECT_EQ(review->InvoiceList()->height() + column.handleWidth() + pane.height(), column.height());
    }
}

}  // namespace
