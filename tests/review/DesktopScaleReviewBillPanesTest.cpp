// 报销单审核's right part in the bill layout at the room the main window gives a page: on the screen
// the test runs on, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with
// the desktop at 100 %, 150 % and 200 %. The title strip shares its width between 浏览审核/扫描审核,
// the bill's name, its review round, 打印 and the state stamp; the check results pane below the
// invoice list holds the two reason boxes and 驳回/通过. On a scaled laptop screen the buttons lay
// over the bill's name and the reason boxes were a few pixels high, their words cut.

#include "support/SplitterDrag.h"
#include "ReviewColumns.h"
#include "ReviewWorkAreaFixture.h"

#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageTitle.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/ButtonCaptionLook.h"
#include "support/DialogOnScreen.h"
#include "support/ListColumnsInSight.h"
#include "support/ListedInvoiceTexts.h"
#include "support/SheetOnScreen.h"
#include "support/TextFit.h"
#include "support/TextRecorder.h"
#include "support/TreeNamesOnScreen.h"
#include "uikit/CGdipButton.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CellHeightFont.h"
#include "uikit/FontSetup.h"
#include "foundation/CGlobalConfig.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QScopeGuard>

#include <tuple>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QTreeWidget>

using namespace reimbtest;

namespace {

// The rectangle that holds every pixel of one kind of ink, empty when there is none.
template <typename IsInk>
QRect InkBounds(const QImage& image, const QRect& within, IsInk isInk)
{
    QRect bounds;
    const QRect area = within & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(QColor(image.pixel(x, y))))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool GreyInk(const QColor& c)
{
    return c.lightness() < 200 && std::abs(c.red() - c.green()) < 40 && std::abs(c.green() - c.blue()) < 40;
}
bool RedInk(const QColor& c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; }
bool BlueInk(const QColor& c) { return c.blue() - c.red() > 60 && c.blue() - c.green() > 60; }
bool AnyInk(const QColor& c) { return c.lightness() < 245; }

class DesktopScaleReviewBillPanes : public ReviewWorkAreaTest
{
protected:
    void openBill()
    {
        openFirstMayBill(ScreenPageSize());
        if (HasFatalFailure())
            return;
        ASSERT_NE(review->Title(), nullptr);
        ASSERT_NE(review->CheckResult(), nullptr);
        QCoreApplication::processEvents();
    }
    // How many pixels of the form's 金额小写 row stand in what its page shows across, and the row's width.
    std::pair<int, int> FiguresShownAcross() const
    {
        CPageBillinputReimMain& form = *review->MainTable()->Page();
        RecordingFaceCanvas canvas;
        form.DrawGeneralForm(canvas, form.SheetRect());
        const QRect figures = testsupport::TotalsOf(canvas.texts(), QStringLiteral("金额小写")).rect;
        const QRect shown = form.viewport()->visibleRegion().boundingRect();
        return {std::min(figures.right(), shown.right()) - std::max(figures.left(), shown.left()) + 1, figures.width()};
    }
    // The strip's own painting in its logical pixels, without its buttons.
    static QImage StripPixels(CViewExpenseManageTitle& strip)
    {
        QImage image(strip.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        strip.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
    // Where a control lies in the pane's coordinates.
    static QRect PlaceIn(const QWidget* pane, const QWidget* control)
    {
        return QRect(control->mapTo(pane, QPoint(0, 0)), control->size());
    }
    // Every pair of rectangles apart, named for the failure.
    static void ExpectApart(const std::vector<std::pair<std::string, QRect>>& places)
    {
        for (size_t a = 0; a < places.size(); ++a)
            for (size_t b = a + 1; b < places.size(); ++b) {
                if (places[a].second.isEmpty() || places[b].second.isEmpty())
                    continue;
                EXPECT_FALSE(places[a].second.intersects(places[b].second))
                    << places[a].first << " and " << places[b].first << " overlap";
            }
    }
};

TEST_F(DesktopScaleReviewBillPanes, TheBillsNameItsRoundItsButtonsAndItsStampShareTheTitleStripApart)
{
    openBill();
    CViewExpenseManageTitle& strip = *review->Title();
    SCOPED_TRACE(testsupport::ScreenName(*strip.screen()) + " strip " + std::to_string(strip.width()) + "x" +
                 std::to_string(strip.height()));
    ASSERT_EQ(strip.TitleText(), QStringLiteral("2026年12月费用报销 (2)"));
    ASSERT_EQ(strip.ReviewCount(), 2);
    ASSERT_NE(strip.FloatingImage(), nullptr);
    ASSERT_TRUE(strip.FloatingImage()->isVisible());

    const QImage pixels = StripPixels(strip);
    const QRect browse = strip.BrowseButton()->geometry();
    const QRect scan = strip.ScanButton()->geometry();
    const QRect stamp(strip.mapFromGlobal(strip.FloatingImage()->mapToGlobal(QPoint(0, 0))), strip.FloatingImage()->size());
    const QRect name = InkBounds(pixels, strip.rect(), GreyInk);
    const QRect round = InkBounds(pixels, strip.rect(), RedInk);
    const QRect print = InkBounds(pixels, strip.rect(), BlueInk);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_FALSE(round.isEmpty());
    ASSERT_FALSE(print.isEmpty());
    for (const QRect& place : {browse, scan, stamp, name, round, print})
        EXPECT_TRUE(strip.rect().contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    ExpectApart({{"浏览审核", browse}, {"扫描审核", scan}, {"the stamp", stamp}, {"the bill's name", name},
                 {"the round", round}, {"打印", print}});
    // Nothing the strip draws lies under its buttons or its stamp.
    for (const QRect& covered : {browse, scan, stamp})
        EXPECT_TRUE(InkBounds(pixels, covered, AnyInk).isEmpty());

    // The name shows whole, or shortened where no room is left, with the whole name on hover.
    const int inner = strip.height() - 20;
    const QFontMetrics nameFont(uikit::FontByCellHeight(QStringLiteral("宋体"), CViewExpenseManageTitle::TitleFontCellHeight(inner)));
    if (name.width() < nameFont.horizontalAdvance(strip.TitleText()) * 9 / 10) {
        QHelpEvent hover(QEvent::ToolTip, name.center(), strip.mapToGlobal(name.center()));
        QCoreApplication::sendEvent(&strip, &hover);
        EXPECT_TRUE(QToolTip::isVisible()) << "the name is cut to " << name.width() << " pixels";
        EXPECT_EQ(QToolTip::text(), strip.TitleText());
        QToolTip::hideText();
    }
    // 打印 takes its click where it is drawn, and each button at its drawn centre.
    EXPECT_TRUE(strip.PrintLabelRect().contains(print.center()));
    for (CGdipButton* button : {strip.BrowseButton(), strip.ScanButton()})
        EXPECT_EQ(review->childAt(button->mapTo(review.get(), button->rect().center())), button);
}

TEST_F(DesktopScaleReviewBillPanes, TheCheckResultsPaneShowsWholeReasonBoxesAndReadableDecisionButtons)
{
    openBill();
    CViewExpenseManageCheckResult& pane = *review->CheckResult();
    SCOPED_TRACE(testsupport::ScreenName(*pane.screen()) + " pane " + std::to_string(pane.width()) + "x" +
                 std::to_string(pane.height()));
    QLineEdit* reason = pane.ReasonEdit();
    QLineEdit* earlier = pane.EarlierReasonEdit();
    CGdipButton* reject = pane.RejectButton();
    CGdipButton* pass = pane.PassButton();
    std::vector<std::pair<std::string, QRect>> places;
    for (QWidget* control : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible())
            continue;
        const QString text = qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                                            : QString::fromLatin1(control->metaObject()->className());
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(pane.rect().contains(control->geometry()))
            << control->x() << "," << control->y() << " " << control->width() << "x" << control->height();
        places.emplace_back(text.toStdString(), control->geometry());
    }
    EXPECT_EQ(places.size(), 6u);
    ExpectApart(places);

    // Each reason box shows at least one whole line of its words.
    for (QLineEdit* box : {reason, earlier}) {
        box->setText(QStringLiteral("发票抬头有误，请核对"));
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        EXPECT_GE(room.height(), box->fontMetrics().height()) << "a box " << box->height() << " pixels high";
        EXPECT_GE(box->fontMetrics().height(), uikit::ProgramTextPixelSize());
    }
    reason->clear();
    const QStringList cut = testsupport::CutTexts(&pane);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();

    // 驳回 and 通过: captions as large as the program's text, both at one size, and each takes
    // the click at its drawn centre. Each is measured while it works (驳回 once a reason is
    // typed): greyed, its words fade.
    const qreal ratio = pane.devicePixelRatioF();
    EXPECT_EQ(reject->CaptionFont().pixelSize(), pass->CaptionFont().pixelSize());
    for (CGdipButton* button : {reject, pass}) {
        SCOPED_TRACE(button->Caption().toStdString());
        if (button == reject)
            reason->setText(QStringLiteral("发票抬头有误"));
        else
            reason->clear();
        ASSERT_TRUE(button->isEnabled());
        const int drawn = testsupport::WhiteCaptionHeight(*button);
        EXPECT_GE(drawn, uikit::ProgramTextPixelSize() * ratio * 3 / 4) << "a caption " << drawn << " screen pixels high";
        const QPoint centre = button->mapTo(review.get(), button->rect().center());
        EXPECT_EQ(review->childAt(centre), button);
    }
    // The invoice list above keeps room for its rows.
    EXPECT_GE(review->InvoiceList()->height(), pane.height());
}

// 驳回 is off until a reason is typed. Greyed, it still wrote its words in solid white on a dark
// grey, standing out of its face more than 通过's words beside it: it read as a working button.
// Off, a button's face is washed out and its words fainter than the working one's, short of its
// solid white (at two thirds of its contrast, 驳回's words stood 2.7:1 off the face and nearly
// vanished at 100 %), yet there to read; on, 驳回 reads like 通过 did.
TEST_F(DesktopScaleReviewBillPanes, ADecisionButtonThatIsOffReadsAsGreyedBesideTheOneThatWorks)
{
    openBill();
    CViewExpenseManageCheckResult& pane = *review->CheckResult();
    CGdipButton& reject = *pane.RejectButton();
    CGdipButton& pass = *pane.PassButton();
    SCOPED_TRACE(testsupport::ScreenName(*pane.screen()));
    // As the button draws itself at the screen's pixel ratio.
    const auto look = [](CGdipButton& button) { return testsupport::MeasureButtonCaptionIn(button.grab().toImage()); };
    ASSERT_TRUE(pane.ReasonEdit()->text().isEmpty());
    ASSERT_FALSE(reject.isEnabled());
    ASSERT_TRUE(pass.isEnabled());
    const testsupport::ButtonCaptionLook rejectOff = look(reject);
    const testsupport::ButtonCaptionLook passOn = look(pass);
    SCOPED_TRACE(::testing::PrintToString(rejectOff) + " beside " + ::testing::PrintToString(passOn));
    EXPECT_LT(rejectOff.faceSaturation, 20) << "驳回 off in colour";
    EXPECT_GT(rejectOff.captionHeight, 0) << "驳回's words gone, not greyed";
    EXPECT_LT(rejectOff.captionContrast, passOn.captionContrast) << "驳回's words as strong as a working button's";
    EXPECT_LE(rejectOff.captionSolidInk * 2, passOn.captionSolidInk) << "驳回's words as white as a working button's";
    EXPECT_GE(rejectOff.captionContrast, 60) << "驳回's words faded into its face";

    pane.ReasonEdit()->setText(QStringLiteral("发票抬头有误"));
    ASSERT_TRUE(reject.isEnabled());
    ASSERT_FALSE(pass.isEnabled());
    const testsupport::ButtonCaptionLook rejectOn = look(reject);
    const testsupport::ButtonCaptionLook passOff = look(pass);
    EXPECT_GE(rejectOn.faceSaturation, 60) << rejectOn;
    EXPECT_GE(rejectOn.captionContrast, passOn.captionContrast - 40) << rejectOn;
    EXPECT_LT(passOff.captionContrast, rejectOn.captionContrast) << passOff << " beside " << rejectOn;
    EXPECT_LE(passOff.captionSolidInk * 2, rejectOn.captionSolidInk) << passOff << " beside " << rejectOn;
    EXPECT_GE(passOff.captionContrast, 60) << passOff;
}

// Dragging the splitter between the invoice list and the check results pane as far down as it
// goes squeezed the pane until neither reason box showed; dragged up, the list keeps its header
// and a few rows.
TEST_F(DesktopScaleReviewBillPanes, TheSplitterBelowTheInvoiceListKeepsBothReasonRowsAndAFewRowsOfTheList)
{
    openBill();
    CViewExpenseManageCheckResult& pane = *review->CheckResult();
    CListCtrlCl& list = *review->InvoiceList()->List();
    auto* splitter = qobject_cast<QSplitter*>(pane.parentWidget());
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->indexOf(review->InvoiceList()), 0);
    for (const int drag : {splitter->height(), -splitter->height()}) {
        SCOPED_TRACE(testsupport::ScreenName(*pane.screen()) + (drag > 0 ? ", dragged down" : ", dragged up"));
        testsupport::DragSplitterHandle(*splitter, 1, drag);
        SCOPED_TRACE("list " + std::to_string(list.height()) + ", pane " + std::to_string(pane.height()) + " high (least " +
                     std::to_string(pane.minimumSizeHint().height()) + ")");

        // Both reason boxes show whole, each a whole line of its words high, and 驳回/通过 whole.
        for (QLineEdit* box : {pane.ReasonEdit(), pane.EarlierReasonEdit()}) {
            const QRect shown = box->visibleRegion().boundingRect();
            EXPECT_EQ(shown.height(), box->height()) << "a box shown " << shown.height() << " of " << box->height() << " pixels";
            QStyleOptionFrame option;
            option.initFrom(box);
            option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
            const QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
            EXPECT_GE(std::min(room.height(), shown.height()), box->fontMetrics().height());
        }
        for (QWidget* control : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisible()) {
                EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect())
                    << control->metaObject()->className() << " at " << control->y() << " in a pane " << pane.height();
            }
        }
        // The list shows its header and at least three rows.
        const int header = list.horizontalHeader()->isVisible() ? list.horizontalHeader()->height() : 0;
        EXPECT_GE(list.viewport()->height(), 3 * list.GetRowHeight());
        EXPECT_GE(list.height(), header + 3 * list.GetRowHeight());
    }
}

// Dragging a splitter beside the invoice list and the check results sideways as far as it goes
// (the bill's form pushed to the right edge, the navigator's edge to the right) left the labels
// 报销单驳回/历史报销单驳回 with boxes no wider than nothing: no reason could be typed; later with
// boxes of some six characters.
TEST_F(DesktopScaleReviewBillPanes, TheSplittersBesideTheCheckResultsKeepItsReasonBoxesUsable)
{
    openBill();
    CViewExpenseManageCheckResult& pane = *review->CheckResult();
    int dragged = 0;
    for (QWidget* child = &pane; child && child != review->parentWidget(); child = child->parentWidget()) {
        auto* splitter = qobject_cast<QSplitter*>(child->parentWidget());
        if (!splitter || splitter->orientation() != Qt::Horizontal)
            continue;
        const int index = splitter->indexOf(child);
        // The handle right of the pane's part pulled to the left, the one left of it to the right.
        for (const auto& [handleIndex, drag] : {std::pair{index + 1, -splitter->width()}, std::pair{index, splitter->width()}}) {
            if (handleIndex < 1 || handleIndex >= splitter->count())
                continue;
            SCOPED_TRACE(testsupport::ScreenName(*pane.screen()) + ", handle " + std::to_string(handleIndex) +
                         (drag < 0 ? " dragged left" : " dragged right"));
            testsupport::DragSplitterHandle(*splitter, handleIndex, drag);
            ++dragged;
            SCOPED_TRACE("pane " + std::to_string(pane.width()) + " wide (least " + std::to_string(pane.minimumSizeHint().width()) +
                         ")");
            for (QLineEdit* box : {pane.ReasonEdit(), pane.EarlierReasonEdit()}) {
                const QRect shown = box->visibleRegion().boundingRect();
                EXPECT_EQ(shown, box->rect()) << "a reason box shown " << shown.width() << "x" << shown.height() << " of "
                                              << box->width() << "x" << box->height();
                // A short reason whole: at the stop the box held some six characters of it.
                EXPECT_GE(shown.width(), box->fontMetrics().horizontalAdvance(QStringLiteral("发票抬头与公司名称不一致")))
                    << "a reason box too narrow to read a short reason";
            }
            for (QWidget* control : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (control->isVisible()) {
                    EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect())
                        << control->metaObject()->className() << " at " << control->x() << " in a pane " << pane.width();
                }
            }
            const QRect reject = pane.RejectButton()->geometry();
            EXPECT_FALSE(reject.intersects(pane.PassButton()->geometry())) << "驳回 over 通过";
        }
    }
    EXPECT_GT(dragged, 0) << "no splitter beside the check results";
}

// On a laptop at 150 % the two forms under the invoices were strips of some 110 pixels: the form
// showed its title and two lines, the detail table its title and header. Now each form shows its
// titles, its table's header and first rows (one on a screen of 500 of the program's pixels),
// where the page is short in a pane that scrolls between them; the invoices keep their header
// and three rows beside 驳回/通过.
TEST_F(DesktopScaleReviewBillPanes, EachFormShowsItsTitlesAndFirstRowsAndTheInvoicesTheirHeaderAndThreeRows)
{
    openBill();
    QSplitter& middle = *review->m_pSplitterMiddle;
    QScrollArea& formsPane = *review->m_pFormsPane;
    CViewExpenseManageMainTable& form = *review->MainTable();
    CViewExpenseManageDetailTable& detail = *review->DetailTable();
    SCOPED_TRACE(testsupport::ScreenName(*form.screen()) + " part " + std::to_string(middle.width()) + "x" +
                 std::to_string(middle.height()) + ", form " + std::to_string(form.width()) + "x" +
                 std::to_string(form.height()) + ", details " + std::to_string(detail.width()) + "x" +
                 std::to_string(detail.height()) + ", forms' pane shows " + std::to_string(formsPane.viewport()->height()));
    if (middle.orientation() == Qt::Horizontal) {
        EXPECT_GE(form.width(), form.FittedSheetWidth()) << "a form squeezed beside the invoices";
    } else {
        EXPECT_EQ(formsPane.width(), middle.width()) << "forms under the invoices, not across the part";
        EXPECT_GE(form.width(), formsPane.viewport()->width());
        EXPECT_LT(review->InvoiceList()->mapTo(&middle, QPoint(0, 0)).y(), formsPane.mapTo(&middle, QPoint(0, 0)).y());
    }
    EXPECT_EQ(detail.width(), form.width());

    // Each form, once its pane is scrolled to it, shows its titles, the header of its table and
    // two rows' height under it. A screen far lower than a laptop's at 150 % (1366 x 768 at 200 %,
    // 384 of the program's pixels) leaves the forms' pane lower than that: there it scrolls them.
    const bool roomForTheTopOfASheet = form.screen()->availableGeometry().height() >= 500;
    const auto expectTopOfSheetShown = [&](ReviewSheetHost& host, const std::vector<FaceOp>& texts,
                                           const QString& title, const QString& header) {
        ReimbSheetPage& page = *host.SheetPage();
        SCOPED_TRACE(header.toStdString());
        formsPane.verticalScrollBar()->setValue(host.mapTo(formsPane.widget(), QPoint(0, 0)).y());
        QCoreApplication::processEvents();
        const QRect shown = page.viewport()->visibleRegion().boundingRect();
        const auto drawn = [&](const QString& words) {
            const auto found = std::find_if(texts.begin(), texts.end(), [&](const FaceOp& op) { return op.text == words; });
            return found == texts.end() ? QRect() : found->rect.toQRect();
        };
        const QRect titleRect = drawn(title);
        const QRect headerRect = drawn(header);
        ASSERT_FALSE(titleRect.isEmpty());
        ASSERT_FALSE(headerRect.isEmpty());
        EXPECT_GE(titleRect.top(), shown.top());
        if (roomForTheTopOfASheet) {
            // A screen of 500 of the program's pixels (1600 x 1000 at 200 %) has the room for a row
            // under the header with the sheet at three quarters of the lists' text; higher ones
            // for two.
            const int rows = form.screen()->availableGeometry().height() >= 600 ? 2 : 1;
            EXPECT_LE(headerRect.bottom() + rows * headerRect.height(), shown.bottom())
                << "the sheet shows down to " << shown.bottom() << ", its header ends at " << headerRect.bottom();
        }
    };
    RecordingFaceCanvas formTexts;
    form.Page()->DrawGeneralForm(formTexts, form.Page()->SheetRect());
    expectTopOfSheetShown(form, formTexts.texts(), QStringLiteral("2026年12月费用报销 (2)"), QStringLiteral("金额"));
    RecordingFaceCanvas detailTexts;
    detail.Page()->DrawDetailTable(detailTexts, detail.Page()->SheetRect());
    expectTopOfSheetShown(detail, detailTexts.texts(), QStringLiteral("报销明细表"), QStringLiteral("序号"));
    // Where both do not fit, the pane scrolls to the whole of each.
    const int forms = formsPane.widget()->height();
    EXPECT_TRUE(forms <= formsPane.viewport()->height() ||
                (formsPane.verticalScrollBar()->isVisible() &&
                 formsPane.verticalScrollBar()->maximum() == forms - formsPane.viewport()->height()));

    // The invoices show their header and three rows, 驳回/通过 their pane whole.
    CListCtrlCl& list = *review->InvoiceList()->List();
    EXPECT_GE(list.viewport()->height(), 3 * list.GetRowHeight());
    EXPECT_GE(review->CheckResult()->height(), review->CheckResult()->minimumSizeHint().height());
    for (QWidget* pane : std::initializer_list<QWidget*>{review->InvoiceList(), review->CheckResult(), &formsPane})
        EXPECT_TRUE(middle.rect().contains(QRect(pane->mapTo(&middle, QPoint(0, 0)), pane->size())));
}

// Dragged splits went back to the planned ones with the next bill: on a short page the reviewer
// dragged the forms' share up again for every bill.
TEST_F(DesktopScaleReviewBillPanes, TheSplitsTheReviewerDraggedComeBackWithTheNextBill)
{
    setBills("2024-6", "[" + BillJson(71, "e", 2, 13) + "]");
    openBill();
    const auto splitters = [this] {
        return std::vector<QSplitter*>{review->m_pSplitterMiddle, review->m_pSplitterLeftColumn, review->m_pSplitterRightColumn};
    };
    // Beside the invoices, where the column shows both forms whole, the splitter between them stops
    // there: neither sheet could use more room.
    const bool formsHeld = !review->MainTable()->SheetPage()->ShownWhole() &&
                           review->MainTable()->SheetPage()->verticalScrollBar()->maximum() == 0 &&
                           review->DetailTable()->SheetPage()->verticalScrollBar()->maximum() == 0;
    std::vector<QList<int>> dragged;
    int moved = 0;
    for (QSplitter* splitter : splitters()) {
        const QList<int> before = splitter->sizes();
        for (const int drag : {40, -40}) {
            testsupport::DragSplitterHandle(*splitter, 1, drag);
            if (splitter->sizes() != before)
                break;
        }
        moved += splitter->sizes() != before;
        dragged.push_back(splitter->sizes());
    }
    // A screen far lower than a laptop's at 150 % (1366 x 768 at 200 %) shows both forms whole in a
    // pane that scrolls them, and the invoices at their leasts beside their check results: there
    // the forms' pane against the invoices alone moves.
    const bool roomToSplit = review->screen()->availableGeometry().height() >= 500;
    ASSERT_GE(moved, (roomToSplit ? 2 : 1) - (formsHeld ? 1 : 0)) << "no splitter of the bill's panes could be dragged";

    // Another month's bill: the month between them builds the bill's panes anew.
    QPointer<QSplitter> oldPanes = review->m_pSplitterMiddle;
    showBill(QStringLiteral("2024-6"), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return oldPanes.isNull(); }));
    QCoreApplication::processEvents();
    const std::vector<QSplitter*> now = splitters();
    for (size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + " splitter " + std::to_string(i));
        const QList<int> sizes = now[i]->sizes();
        ASSERT_EQ(sizes.size(), dragged[i].size());
        // Where the forms' pane is too low for both, it shows each sheet whole, one under the
        // other, and scrolls them: the forms take their sheets' heights, which differ from bill
        // to bill, and none is squeezed.
        if (now[i] == review->m_pSplitterRightColumn && review->MainTable()->SheetPage()->ShownWhole()) {
            EXPECT_GE(sizes[0], review->MainTable()->minimumHeight());
            EXPECT_GE(sizes[1], review->DetailTable()->minimumHeight());
            continue;
        }
        for (qsizetype k = 0; k < sizes.size(); ++k)
            EXPECT_NEAR(sizes[k], dragged[i][k], 2) << "pane " << k;
    }
}

// Drags a splitter's handle `handleIndex` by `drag` pixels along the splitter.
void DragHandle(QSplitter& splitter, int handleIndex, int drag)
{
    testsupport::DragSplitterHandle(splitter, handleIndex, drag);
}

// Each name a tree draws, whole or cut in the middle, keeps at least `characters` of its own
// characters. Returns the number of names looked at.
int ExpectNamesKeepCharacters(QTreeView& tree, int characters)
{
    const QAbstractItemModel& model = *tree.model();
    int names = 0;
    std::vector<QModelIndex> parents{tree.rootIndex()};
    while (!parents.empty()) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (tree.isExpanded(index))
                parents.push_back(index);
            const QString name = index.data(Qt::DisplayRole).toString();
            tree.scrollTo(index);
            tree.horizontalScrollBar()->setValue(0);
            const QString drawn = testsupport::DrawnItemText(tree, index);
            const qsizetype kept = drawn.size() - drawn.count(QChar(0x2026));
            EXPECT_GE(kept, std::min<qsizetype>(characters, name.size()))
                << name.toStdString() << " drawn as " << drawn.toStdString() << " in a tree " << tree.width() << " wide";
            ++names;
        }
    }
    return names;
}

// The navigator opened so narrow that the companies' names read "成都…公司" and a bill's "2…)",
// and could be dragged narrower still. It opens with its companies' names whole where two fifths
// of the page allow, and never cuts a name below six characters.
TEST_F(DesktopScaleReviewBillPanes, TheNavigatorShowsItsCompaniesWholeAsItOpensAndSixCharactersOfEveryNameAtItsStop)
{
    setCompanies(R"([{"orgId":11,"orgName":"成都锦程物流有限公司"},{"orgId":12,"orgName":"苏州明远科技有限公司"},)"
                 R"({"orgId":13,"orgName":"杭州青禾贸易有限公司"}])");
    openBill();
    CViewExpenseManageTree& navigator = *review->Navigator();
    QTreeWidget& companies = *navigator.m_treeCompany;
    QTreeWidget& bills = *navigator.m_treeBill;
    // The trees measure their names on a zero timer and then ask for a new layout.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const int page = review->width();
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", page " + std::to_string(page) + " wide");
    // A screen at 200 % leaves a page too narrow for the names beside the review's panes: there
    // the names give way.
    // Nor where the navigator gave way below its least for the forms to be fitted across the page.
    const bool roomForNames = page >= 900 && navigator.minimumWidth() == 0;

    {
        SCOPED_TRACE("as opened, navigator " + std::to_string(navigator.width()) + " wide");
        if (roomForNames && navigator.width() < page * 2 / 5 - 10) {
            EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(companies, 0), 3);
        }
        if (roomForNames) {
            EXPECT_EQ(ExpectNamesKeepCharacters(companies, 6), 3);
            EXPECT_GE(ExpectNamesKeepCharacters(bills, 6), 3);
        }
    }
    DragNavigatorTo(&navigator, 10);
    {
        SCOPED_TRACE("dragged narrow, navigator " + std::to_string(navigator.width()) + " wide");
        if (roomForNames) {
            EXPECT_EQ(ExpectNamesKeepCharacters(companies, 6), 3);
            EXPECT_GE(ExpectNamesKeepCharacters(bills, 6), 3);
        }
        // Cut or not, a name shows whole in its tip, the months whole, also where the navigator
        // gave way below its least for the forms to be fitted across the page.
        EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(companies, -1), 3);
        EXPECT_GE(testsupport::ExpectNamesWholeOrTipped(bills, 0), 3);
    }
}

// Where the invoices stand beside their check results over the forms, the splitter between them
// started at its right stop (the list could not be widened, the check results wider than their
// least) and its left stop left the list a strip of its clip and 序号.
TEST_F(DesktopScaleReviewBillPanes, TheSplitterBesideTheInvoicesStartsWhereBothCanWidenAndStopsWithTheirTypeInView)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    openBill();
    QSplitter& row = *review->m_pSplitterLeftColumn;
    CListCtrlCl& list = *review->InvoiceList()->List();
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    if (row.orientation() != Qt::Horizontal)
        return;  // the invoices over their check results: that splitter is tested above
    const int start = review->InvoiceList()->width();
    SCOPED_TRACE("the list starts " + std::to_string(start) + " wide in a row " + std::to_string(row.width()));
    DragHandle(row, 1, 30);
    // The list starts as wide as its rows reach, as far as the check results' least leaves it:
    // where they stand at their least it has all the row gives.
    if (review->CheckResult()->width() > review->CheckResult()->minimumSizeHint().width()) {
        EXPECT_GT(review->InvoiceList()->width(), start) << "the list cannot be widened";
    }
    DragHandle(row, 1, -60);
    EXPECT_LT(review->InvoiceList()->width(), start) << "the list cannot be narrowed";

    // A laptop screen at 200 % leaves a row too narrow for both: there the list gives way.
    if (review->screen()->availableGeometry().width() < 800)
        return;
    DragHandle(row, 1, -row.width());
    // At its stop the list still shows its clip, 序号 and the title of the invoice's type (the
    // clip alone where no columns were chosen).
    const QHeaderView& header = *list.horizontalHeader();
    ASSERT_GE(header.count(), 1);
    const int clip = header.fontMetrics().height();
    const int titles = header.fontMetrics().horizontalAdvance(QStringLiteral("序号发票类型"));
    EXPECT_GE(list.viewport()->width(), clip + titles) << "the list " << list.viewport()->width() << " wide at its stop";
    EXPECT_GE(review->CheckResult()->width(), review->CheckResult()->minimumSizeHint().width());
}

// Beside the forms the invoices show the columns that tell them apart, or stand over the forms;
// and where the page holds them at that width beside the form's whole sheet, they stand beside it:
// on a 2880 x 1800 screen at 200 % the list stood over a form that had shown whole beside it.
TEST_F(DesktopScaleReviewBillPanes, BesideTheFormsTheInvoicesShowTheirNumbersTypesAndAmounts)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    std::string invoices;
    for (const auto& [id, number, amount] : {std::tuple{5, "04512873", "1286.40"}, std::tuple{6, "31890022", "96.00"},
                                             std::tuple{7, "00718345", "12840.50"}})
        invoices += std::string(invoices.empty() ? "" : ",") + R"({"invId":)" + std::to_string(id) +
                    R"(,"invoiceType":{"value":10,"description":"增值税电子普通发票"},"invoiceCode":"044031900111","invoiceNumber":")" +
                    number + R"(","billingDate":"2024-05-03","costType":"办公费","totalAmount":")" + amount + R"("})";
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[)" + invoices + "]}"));
    openBill();
    QCoreApplication::processEvents();
    const QSplitter& middle = *review->m_pSplitterMiddle;
    CListCtrlCl& list = *review->InvoiceList()->List();
    const bool beside = middle.orientation() == Qt::Horizontal;
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", the invoices " + std::to_string(review->InvoiceList()->width()) +
                 " wide " + (beside ? "beside" : "over") + " the forms " + std::to_string(review->m_pFormsPane->width()) + " wide");
    ASSERT_EQ(list.GetItemCount(), 3);
    const int least = review->InvoiceList()->LeastUsefulWidth();
    const int column = review->width() - rnav()->minimumSizeHint().width() - review->m_pSplitterMain->handleWidth();
    if (column >= least + middle.handleWidth() + review->MainTable()->WholeSheetWidth()) {
        EXPECT_TRUE(beside) << "a column of " << column << " beside the navigator at its least holds a list of " << least
                            << " beside a form of " << review->MainTable()->WholeSheetWidth();
    }
    if (!beside) {
        // Over the forms, the invoices and their check results take the column's whole width; the
        // invoices take what their columns need before the check results widen past their least
        // (they kept half the spare width, the number out of sight). A row too narrow for both
        // (a laptop at 200 %) is left to the reviewer's drag.
        EXPECT_EQ(review->m_pSplitterLeftColumn->width(), middle.width());
        const int row = review->m_pSplitterLeftColumn->width() - review->m_pSplitterLeftColumn->handleWidth();
        if (least + review->CheckResult()->minimumSizeHint().width() > row)
            return;
    }
    EXPECT_EQ(testsupport::ExpectColumnsWhollyInSight(list, {"发票类型", "发票号码", "金额"}), 9);
}

// Two bills of one page open in one layout: the invoices beside the forms or over them, and their
// check results beside or under them, by the page's room, fonts and columns, never by how wide one
// bill's texts run. At 1600 x 1000 a reviewer saw one bill's invoices beside the forms and the next
// one's over them; wherever they stand, their type, number and amount show without a scroll
// sideways as far as the row holds them. Over the forms the invoices take the width their bill's
// rows reach, so only there their width may differ from bill to bill.
TEST_F(DesktopScaleReviewBillPanes, TwoBillsOfOnePageOpenInOneLayoutWithTheirTellingColumnsInSight)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    // Bill 51 of short texts, 52 of a trip's long ones: air tickets, their numbers, large sums.
    const testsupport::ListedInvoiceKinds kinds;
    const auto answer = testsupport::ListedInvoicesAnswer;
    const std::string cause = R"(,"costType":"异地交通费","cause":"拜访华中区域经销商并参加季度订货会")";
    const std::string shortTexts = answer(
        {testsupport::ListedInvoiceJson(5, invoicekind::kVatElectronicOrdinary, {{"invoiceCode", "044031900111"}, {"invoiceNumber", "04512873"}}, "12.40", cause),
         testsupport::ListedInvoiceJson(6, invoicekind::kVatElectronicOrdinary, {{"invoiceCode", "044031900111"}, {"invoiceNumber", "31890022"}}, "96.00", cause)});
    const std::string longTexts = answer(
        {testsupport::ListedInvoiceJson(7, invoicekind::kAirItinerary, {{"printNumber", "5012345678"}, {"eticketNumber", "999-2873104455"}}, "128640.50", cause),
         testsupport::ListedInvoiceJson(8, invoicekind::kAirItinerary, {{"printNumber", "5012345679"}, {"eticketNumber", "999-2873104456"}}, "96310.00", cause),
         testsupport::ListedInvoiceJson(9, invoicekind::kAirItinerary, {{"printNumber", "5012345680"}, {"eticketNumber", "999-2873104457"}}, "12840.50", cause)});
    server.clearAnswers("/agent/bill/invoice/getReim");
    server.addHandler("/agent/bill/invoice/getReim", [shortTexts, longTexts](const standin::RecordedRequest& request, standin::ServiceContext&) {
        return standin::Reply::Coded(request.text("bid").value_or("") == "52" ? longTexts : shortTexts);
    });
    setBills("2024-5", "[" + BillJson(51, "a", 2, 13) + "," + BillJson(52, "b", 2, 13) + "]");
    openReviewPage(ScreenPageSize());
    struct Shown
    {
        Qt::Orientation lists;
        Qt::Orientation checkResults;  // Horizontal: beside the invoices
        int listsWidth;
        int formsWidth;
    };
    std::vector<Shown> shown;
    for (int child : {0, 1, 0}) {
        showBill(QStringLiteral("2024-5"), child);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QSplitter& middle = *review->m_pSplitterMiddle;
        CListCtrlCl& list = *review->InvoiceList()->List();
        shown.push_back({middle.orientation(), review->m_pSplitterLeftColumn->orientation(), review->InvoiceList()->width(),
                         review->m_pFormsPane->width()});
        SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", bill " + lastSent("/agent/bill/invoice/getReim", "bid") +
                     ": the invoices " + std::to_string(shown.back().listsWidth) + " wide " +
                     (shown.back().lists == Qt::Horizontal ? "beside" : "over") + " the forms " + std::to_string(shown.back().formsWidth) + " wide");
        EXPECT_EQ(shown.back().lists, shown.front().lists);
        EXPECT_EQ(shown.back().checkResults, shown.front().checkResults);
        if (shown.back().lists == Qt::Horizontal) {
            EXPECT_EQ(shown.back().listsWidth, shown.front().listsWidth);
        }
        EXPECT_EQ(shown.back().formsWidth, shown.front().formsWidth);
        ASSERT_GE(list.GetItemCount(), 2);
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            if (list.GetColumnTitle(column) == QStringLiteral("发票号码")) {
                EXPECT_GE(list.GetItemText(0, column).size(), 8) << "the rows carry their numbers";
            }
        }
        // Where the list is wide enough for them, the others at their titles, the telling columns
        // show whole.
        if (testsupport::LeastWidthShowingColumns(list, 1, {"发票类型", "发票号码", "金额"}) <= list.viewport()->width()) {
            EXPECT_EQ(testsupport::ExpectColumnsWhollyInSight(list, {"发票类型", "发票号码", "金额"}), 3 * list.GetItemCount());
        }
    }
}

// The review list as a reviewer first sees it (the shipped columns, 发票号码 after ten others) for a
// bill of an air ticket and a toll invoice, whose types and numbers run longer than the usual ones.
// On a laptop at 100 % and 150 %, at 1600 x 1000 and on a large screen at 200 % the number stood
// past the list's edge or was cut, while the check results beside the list kept a wide empty
// panel. The titles 发票类型, 金额 and 发票号码, and those a reviewer decides the bill by (费用类型,
// 实报金额, 审核状态, 报销状态), and every text under them are drawn whole inside what the list
// shows (beside the forms, which take the width that writes them as large as the list first, only
// 金额, 实报金额 and 发票号码); a title the list narrowed is drawn cut with "…", never clipped
// unmarked.
TEST_F(DesktopScaleReviewBillPanes, TheInvoicesTypesAmountsAndNumbersAreDrawnWholeAndNarrowedTitlesEndInAMark)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    const testsupport::ListedInvoiceKinds kinds;
    const std::string cause = R"(,"costType":"异地交通费","cause":"拜访华中区域经销商")";
    server.setAnswer("/agent/bill/invoice/getReim",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"成功","data":[)" +
                         testsupport::ListedInvoiceJson(5, invoicekind::kAirItinerary, {{"printNumber", "5012345678"}, {"eticketNumber", "999-6027461850"}}, "1370.00", cause) + "," +
                         testsupport::ListedInvoiceJson(6, invoicekind::kVatElectronicToll, {{"invoiceCode", "044032100111"}, {"invoiceNumber", "16022368"}}, "289.39", cause) + "," +
                         testsupport::ListedInvoiceJson(7, invoicekind::kVatElectronicOrdinary, {{"invoiceCode", "044031900111"}, {"invoiceNumber", "04512873"}}, "12840.50", cause) +
                         "]}"));
    openBill();
    ASSERT_FALSE(HasFatalFailure());
    QCoreApplication::processEvents();
    CListCtrlCl& list = *review->InvoiceList()->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    auto& header = *static_cast<CHeaderCtrlCl*>(list.horizontalHeader());
    list.horizontalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const int sight = list.viewport()->width();
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", the invoices " + std::to_string(review->InvoiceList()->width()) +
                 " wide " + (review->m_pSplitterMiddle->orientation() == Qt::Horizontal ? "beside" : "over") +
                 " the forms, showing " + std::to_string(sight) + " across; the check results " +
                 std::to_string(review->CheckResult()->width()) + "x" + std::to_string(review->CheckResult()->height()));

    // What the header and the rows draw, where.
    testsupport::TextRecorder titlesInk(header.viewport()->size());
    header.viewport()->render(&titlesInk);
    testsupport::TextRecorder rowsInk(list.viewport()->size());
    list.viewport()->render(&rowsInk);
    const auto drawnIn = [](const testsupport::PaintedTexts& painted, int left, int width, int top, int bottom) {
        std::vector<testsupport::DrawnText> found;
        for (const testsupport::DrawnText& text : painted.Texts())
            if (text.position.x() >= left && text.position.x() < left + width && text.position.y() >= top && text.position.y() < bottom)
                found.push_back(text);
        return found;
    };
    // Those that tell invoices apart and those the reviewer decides the bill by, 发票号码 last.
    const QStringList telling{QStringLiteral("发票类型"), QStringLiteral("费用类型"), QStringLiteral("金额"),
                              QStringLiteral("实报金额"), QStringLiteral("审核状态"), QStringLiteral("报销状态"),
                              QStringLiteral("发票号码")};
    // Beside the forms, which write as large as the list, the deciding columns but 发票号码 and
    // the amounts give way too, ending in the mark where they are cut.
    const bool besideForms = review->m_pSplitterMiddle->orientation() == Qt::Horizontal;
    const QStringList whole = besideForms ? QStringList{QStringLiteral("金额"), QStringLiteral("实报金额"), QStringLiteral("发票号码")} : telling;
    const QChar mark(0x2026);
    // The columns in the header's order as far as the last telling one.
    std::vector<int> leading;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (header.isSectionHidden(column))
            continue;
        leading.push_back(column);
        if (list.GetColumnTitle(column) == telling.back())
            break;
    }
    ASSERT_EQ(list.GetColumnTitle(leading.back()), telling.back());
    const int reach = header.sectionViewportPosition(leading.back()) + header.sectionSize(leading.back());
    // A screen as wide as a laptop's at 100 % has the room for them all; on a narrower one the
    // list takes the whole row and every other column before them gives way to one character
    // and the mark, and whatever the row then lacks stays a scroll sideways.
    const bool roomy = review->screen()->availableGeometry().width() >= 1366;
    if (roomy) {
        EXPECT_LE(reach, sight) << "发票号码 past the list's edge";
    }
    if (reach > sight) {
        // A screen far lower than a laptop's at 150 % (1366 x 768 at 200 %) has no height for the
        // check results under the invoices over the forms.
        if (review->screen()->availableGeometry().height() >= 500) {
            EXPECT_EQ(review->InvoiceList()->width(), review->m_pSplitterLeftColumn->width()) << "the list without the whole row";
        }
        const QFontMetrics titles(header.TitleFont());
        for (const int column : leading) {
            const QString title = list.GetColumnTitle(column);
            if (column == 0 || telling.contains(title))
                continue;
            EXPECT_LE(header.sectionSize(column), titles.horizontalAdvance(title.left(1) + mark) + 10)
                << title.toStdString() << " kept wider than one character and the mark";
        }
    }
    int tellingSeen = 0;
    int cellsSeen = 0;
    for (const int column : leading) {
        const QString title = list.GetColumnTitle(column);
        // Column 0 shows the clip, no title.
        if (column == 0)
            continue;
        const int left = header.sectionViewportPosition(column);
        const int width = header.sectionSize(column);
        SCOPED_TRACE(title.toStdString() + " from " + std::to_string(left) + ", " + std::to_string(width) + " wide");
        const int room = width - 1 - header.SortArrowRoom(column);
        const std::vector<testsupport::DrawnText> drawn = drawnIn(titlesInk.Painted(), left, width, 0, header.height());
        if (left >= sight)
            continue;
        // A section the list's edge leaves narrower than the mark shows none of its title.
        if (drawn.empty() && sight - left <= QFontMetrics(header.TitleFont()).horizontalAdvance(mark) + 1)
            continue;
        ASSERT_EQ(drawn.size(), 1u) << "one title drawn in its section";
        const QString shown = drawn.front().text;
        EXPECT_LE(QFontMetrics(drawn.front().font).horizontalAdvance(shown), room) << shown.toStdString() << " runs past its section";
        if (shown != title) {
            EXPECT_TRUE(shown.endsWith(mark) && shown.size() >= 2 && title.startsWith(shown.chopped(1)))
                << "a title cut to " << shown.toStdString() << " without its mark";
        }
        // A column the list's edge cuts shows its title cut there with the mark.
        if (!whole.contains(title) || left + width > sight)
            continue;
        EXPECT_EQ(shown, title) << "a telling column's title cut";
        ++tellingSeen;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            // The stand-in's rows leave a bill's states to the bill.
            if (list.GetItemText(row, column).isEmpty())
                continue;
            const QRect cell = list.visualRect(list.model()->index(row, column));
            const std::vector<testsupport::DrawnText> cellInk = drawnIn(rowsInk.Painted(), left, width, cell.top(), cell.bottom() + 1);
            ASSERT_EQ(cellInk.size(), 1u) << "row " << row;
            EXPECT_EQ(cellInk.front().text, list.GetItemText(row, column)) << "row " << row << " drawn cut";
            ++cellsSeen;
        }
    }
    if (reach <= sight) {
        EXPECT_EQ(tellingSeen, whole.size()) << "the telling columns in sight";
        // Beside the forms the types may be cut with the mark.
        EXPECT_GE(cellsSeen, besideForms ? 6 : 9) << "the types, amounts and numbers of the three rows";
    }
    // Every cell in sight is drawn whole inside its column, or cut with the mark where its column,
    // or what the list's edge leaves in sight of it, is narrower than its text.
    for (int row = 0; row < list.GetItemCount(); ++row) {
        for (int column = 1; column < list.GetColumnCount(); ++column) {
            const int left = header.sectionViewportPosition(column);
            const int width = header.sectionSize(column);
            const QString text = list.GetItemText(row, column);
            if (header.isSectionHidden(column) || left >= sight || text.isEmpty())
                continue;
            const QRect cell = list.visualRect(list.model()->index(row, column));
            const std::vector<testsupport::DrawnText> cellInk = drawnIn(rowsInk.Painted(), left, width, cell.top(), cell.bottom() + 1);
            SCOPED_TRACE("row " + std::to_string(row) + ", " + list.GetColumnTitle(column).toStdString() + " " + std::to_string(width) + " wide");
            const int inSight = std::min(width, sight - left);
            if (cellInk.empty() && inSight <= QFontMetrics(list.viewport()->font()).horizontalAdvance(mark) + 1)
                continue;
            ASSERT_EQ(cellInk.size(), 1u);
            const QString shown = cellInk.front().text;
            EXPECT_LE(QFontMetrics(cellInk.front().font).horizontalAdvance(shown), inSight - 1) << shown.toStdString() << " runs past what is in sight";
            if (shown != text) {
                EXPECT_TRUE(shown.endsWith(mark) && text.startsWith(shown.chopped(1)))
                    << text.toStdString() << " cut to " << shown.toStdString() << " without its mark";
            }
        }
    }
}

TEST_F(DesktopScaleReviewBillPanes, EveryControlOfTheRightPartLiesInsideItsPane)
{
    openBill();
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    const std::vector<std::pair<std::string, QWidget*>> panes{{"title", review->Title()},
                                                             {"invoices", review->InvoiceList()},
                                                             {"check results", review->CheckResult()},
                                                             {"form", review->MainTable()},
                                                             {"details", review->DetailTable()}};
    for (const auto& [name, pane] : panes) {
        ASSERT_NE(pane, nullptr) << name;
        SCOPED_TRACE(name + " " + std::to_string(pane->width()) + "x" + std::to_string(pane->height()));
        EXPECT_TRUE(pane->isVisible());
        EXPECT_GT(pane->height(), 0);
        for (QWidget* control : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible() || control->isWindow())
                continue;
            EXPECT_TRUE(pane->rect().contains(control->geometry()))
                << control->metaObject()->className() << " " << control->objectName().toStdString() << " at "
                << control->x() << "," << control->y() << " " << control->width() << "x" << control->height();
        }
    }
    const QStringList cut = testsupport::CutTexts(review->Title());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// On a laptop at 150 % the navigator gives way below its least for the form. Right after 通过 the
// navigator widened by itself to its least (357 to 465 screen pixels, the reviewer's stop dragged
// to undone), and the form beside it scrolled sideways, its 角/分 boxes out of sight. The
// navigator keeps its width over a decision, its withdrawal and a reload of its trees, and the
// form what it showed across.
TEST_F(DesktopScaleReviewBillPanes, TheNavigatorAndTheFormKeepTheirWidthsOverADecisionAndARefresh)
{
    setCompanies(R"([{"orgId":11,"orgName":"成都锦程物流有限公司"},{"orgId":12,"orgName":"苏州明远科技有限公司"},)"
                 R"({"orgId":13,"orgName":"杭州青禾贸易有限公司"}])");
    for (const char* path : {"/agent/bill/doPass", "/agent/bill/deApprove"})
        server.setAnswer(path, standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    openBill();
    ASSERT_FALSE(HasFatalFailure());
    CViewExpenseManageTree& navigator = *review->Navigator();
    const auto billIn = [](int state) {
        std::string bill = kLongNamedBill;
        const std::string waiting = R"("reimbursementState":{"val":2,"description":"待审核"})";
        const std::string now = state == 4 ? R"("reimbursementState":{"val":4,"description":"审核通过"})" : waiting;
        return bill.replace(bill.find(waiting), waiting.size(), now);
    };
    // What the form shows across of its 金额小写 row, in its sheet's coordinates.
    const auto figuresShownAcross = [this] { return FiguresShownAcross().first; };
    const auto settle = [this] {
        waitForReviewLoads();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    // Each step with the state the title shows after it.
    const std::vector<std::tuple<std::string, std::function<void()>, int>> steps{
        {"通过", [&] {
             setBills("2024-5", billIn(4));
             review->CheckResult()->PassButton()->click();
         }, 4},
        {"the page entered again", [&] { review->EnterPage(); }, 4},
        {"反审", [&] {
             setBills("2024-5", billIn(2));
             review->CheckResult()->PassButton()->click();
         }, 2}};
    for (const bool dragged : {false, true}) {
        if (dragged) {
            // The reviewer's own stop: as far left as the navigator goes.
            testsupport::DragSplitterHandle(*review->m_pSplitterMain, 1, -review->width());
            settle();
        }
        const int width = navigator.width();
        const int formWidth = review->MainTable()->width();
        const int figures = figuresShownAcross();
        for (const auto& [step, act, state] : steps) {
            SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + (dragged ? ", dragged to its stop" : ", as opened") +
                         ", after " + step);
            act();
            settle();
            ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Title()->StateImage() == state; }));
            EXPECT_NEAR(navigator.width(), width, 1) << "the navigator's least is " << navigator.minimumSizeHint().width();
            EXPECT_NEAR(review->MainTable()->width(), formWidth, 1);
            EXPECT_GE(figuresShownAcross(), figures) << "the form's figures cut at the right";
        }
    }
}

// A navigator width dragged over the month's list of bills, as far as it goes either way, gives
// way beside a bill as the width the page opened with does: the form shows as large a share of
// its 金额小写 row as when nothing was dragged (on a laptop at 150 % the list's stop left the form cut
// at the right, "¥ 6 8 3 1 7").
TEST_F(DesktopScaleReviewBillPanes, ANavigatorDraggedOverTheListOfBillsGivesWayForTheForm)
{
    const auto figuresShownAcross = [this] { return double(FiguresShownAcross().first) / FiguresShownAcross().second; };
    openBill();
    ASSERT_FALSE(HasFatalFailure());
    const double asOpened = figuresShownAcross();
    for (const int towards : {-1, 1}) {
        review.reset();
        setBills("2024-5", kLongNamedBill);
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(QPoint(0, 0), ScreenPageSize()), nullptr);
        review->resize(ScreenPageSize());
        review->show();
        ASSERT_TRUE(review->OnCreate());
        waitForReviewLoads();
        testsupport::DragSplitterHandle(*review->m_pSplitterMain, 1, towards * review->width());
        QCoreApplication::processEvents();
        const int dragged = review->Navigator()->width();
        showBill(QStringLiteral("2024-5"), 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", the navigator dragged to " + std::to_string(dragged) +
                     " over the list, " + std::to_string(review->Navigator()->width()) + " beside the bill");
        EXPECT_GE(figuresShownAcross(), asOpened - 0.01) << "the share of the form's figures in sight";
    }
}

// A navigator dragged beside a bill, narrower or wider, leaves the bill's panes as the next bill
// plans them beside it: the invoices and the forms in the same places, the form's sheet writing
// no larger (on a large screen at 150 % a navigator dragged beside a bill left the invoices over
// the forms, with a blank band under the invoices and the forms in two scrolled panes, until a
// decision planned the page again).
TEST_F(DesktopScaleReviewBillPanes, TheBillsPanesArePlannedAgainOnceTheNavigatorIsDraggedBesideIt)
{
    struct Seen {
        Qt::Orientation lists;
        QSize left, forms, form;
        int sheetLine;
    };
    const auto seen = [this] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        CPageBillinputReimMain& sheet = *review->MainTable()->Page();
        RecordingFaceCanvas canvas;
        sheet.DrawGeneralForm(canvas, sheet.SheetRect());
        return Seen{review->m_pSplitterMiddle->orientation(), review->m_pSplitterLeftColumn->size(),
                    review->m_pFormsPane->size(), review->MainTable()->size(),
                    testsupport::TotalsOf(canvas.texts(), QStringLiteral("金额小写")).smallestLine};
    };
    openBill();
    ASSERT_FALSE(HasFatalFailure());
    // Wider first, so that the way back narrower is open whatever the navigator opened at.
    for (const int towards : {1, -1, -1}) {
        testsupport::DragSplitterHandle(*review->m_pSplitterMain, 1, towards * review->width() / 8);
        const int dragged = review->Navigator()->width();
        const Seen afterDrag = seen();
        showBill(QStringLiteral("2024-5"), 0);
        ASSERT_FALSE(HasFatalFailure());
        const Seen planned = seen();
        SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", the navigator dragged " +
                     (towards < 0 ? "narrower" : "wider") + " to " + std::to_string(dragged));
        ASSERT_NEAR(review->Navigator()->width(), dragged, 1);
        EXPECT_EQ(afterDrag.lists, planned.lists) << "the invoices beside (1) or over (2) the forms";
        EXPECT_NEAR(afterDrag.left.width(), planned.left.width(), 2) << "the invoices' width";
        EXPECT_NEAR(afterDrag.left.height(), planned.left.height(), 2) << "the invoices' height";
        EXPECT_NEAR(afterDrag.forms.width(), planned.forms.width(), 2) << "the forms' pane's width";
        EXPECT_NEAR(afterDrag.forms.height(), planned.forms.height(), 2) << "the forms' pane's height";
        EXPECT_NEAR(afterDrag.form.height(), planned.form.height(), 2) << "the form's height";
        EXPECT_LE(afterDrag.sheetLine, planned.sheetLine + 1) << "the sheet's totals' line";
    }
}

}  // namespace
