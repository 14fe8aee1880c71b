// The reimbursement form and the detail table as the user zooms them: Ctrl and the wheel enlarge
// the sheet beyond the pane's width (it then scrolls sideways, the point in the middle staying
// there), and in a pane narrower than the sheet reads in make it smaller down to the pane's width;
// Ctrl+0 brings it back.

#include "ReimburseTestBills.h"

#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"

#include "foundation/CCommonTool.h"
#include "uikit/ReportListSizing.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenu>
#include <QTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace reimbtest;

namespace {

// The width the page fits its sheet to: its viewport's, less the room kept for its vertical bar
// while the bar is hidden (the sheet never changes its width as the bar comes and goes).
int SheetRoom(const ReimbSheetPage& page)
{
    const QScrollBar& bar = *page.verticalScrollBar();
    return page.viewport()->width() - (bar.isVisible() ? 0 : bar.sizeHint().width());
}

class FormZoom : public ReimburseFixture
{
protected:
    // A turn of the wheel over the page's viewport, in notches (negative: towards the user).
    static void Wheel(ReimbSheetPage& page, int notches, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(page.viewport()->width() / 2.0, page.viewport()->height() / 2.0);
        QWheelEvent wheel(at, page.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.viewport(), &wheel);
    }
    static void CtrlZero(ReimbSheetPage& page)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
        QApplication::sendEvent(&page, &press);
    }
    // The right edge of the form's texts as drawn on the page now.
    static int TextsRight(CPageBillinputReimMain& page)
    {
        RecordingFaceCanvas canvas;
        page.DrawGeneralForm(canvas, page.SheetRect());
        int right = 0;
        for (const FaceOp& op : canvas.texts())
            right = std::max(right, op.rect.right);
        return right;
    }
    // The page with a bill, in a pane two thirds as wide as the sheet reads in (a laptop at 150 %),
    // its totals off to the right.
    static void ShowInANarrowPane(CPageBillinputReimMain& page)
    {
        page.resize(200, 500);
        page.show();
        page.SetBill(Bill(2));
        ASSERT_TRUE(FiguresIn(page));
        page.resize(page.LeastFittedSheetWidth() * 2 / 3, 500);
        QApplication::processEvents();
        ASSERT_GT(TextsRight(page) - page.horizontalScrollBar()->value(), page.viewport()->width());
    }
};

TEST_F(FormZoom, CtrlAndTheWheelEnlargeTheFormAndCtrlZeroFitsItAgain)
{
    CPageBillinputReimMain page;
    page.resize(1400, 700);
    page.show();
    page.SetBill(Bill(2));
    ASSERT_TRUE(FiguresIn(page));
    // A pane wider than the form at the lists' text size leaves white beside it; the zoom still
    // enlarges it beyond.
    ASSERT_GT(SheetRoom(page), page.ReadableSheetWidth());
    EXPECT_EQ(page.SheetRect().width(), page.ReadableSheetWidth());
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0);
    Wheel(page, 2, Qt::ControlModifier);
    EXPECT_NEAR(page.SheetRect().width(), 1.21 * page.ReadableSheetWidth(), 1);
    CtrlZero(page);
    EXPECT_EQ(page.SheetRect().width(), page.ReadableSheetWidth());

    // A pane as wide as that form, lower than it, shows it across beside its bar.
    page.resize(page.WholeSheetPageWidth(), 400);
    QApplication::processEvents();
    const int fitted = page.SheetRect().width();
    ASSERT_TRUE(page.verticalScrollBar()->isVisible());
    ASSERT_EQ(fitted, page.viewport()->width());
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(TextsRight(page), page.viewport()->width());

    // A plain turn scrolls; with Ctrl it enlarges, two notches by 1.1 each, the middle kept.
    Wheel(page, -2, Qt::NoModifier);
    EXPECT_EQ(page.SheetRect().width(), fitted);
    Wheel(page, 2, Qt::ControlModifier);
    EXPECT_NEAR(page.Zoom(), 1.21, 1e-9);
    EXPECT_NEAR(page.SheetRect().width(), 1.21 * fitted, 1);
    const QScrollBar& sideways = *page.horizontalScrollBar();
    EXPECT_EQ(sideways.maximum(), page.SheetRect().width() - page.viewport()->width());
    EXPECT_NEAR(sideways.value(), sideways.maximum() / 2.0, 2) << "the middle of the form left the pane's middle";
    EXPECT_GT(TextsRight(page), page.viewport()->width());
    // The page's rows grow with it: more of the form to scroll through.
    EXPECT_GT(page.ContentHeight(), 0);
    const int tallerContent = page.ContentHeight();

    // Never smaller than the pane's width, never past the most.
    Wheel(page, -20, Qt::ControlModifier);
    EXPECT_EQ(page.Zoom(), 1.0);
    EXPECT_EQ(page.SheetRect().width(), fitted);
    EXPECT_LT(page.ContentHeight(), tallerContent);
    Wheel(page, 40, Qt::ControlModifier);
    EXPECT_EQ(page.Zoom(), ReimbSheetPage::kMostZoom);

    CtrlZero(page);
    EXPECT_EQ(page.Zoom(), 1.0);
    EXPECT_EQ(page.SheetRect().width(), fitted);
    EXPECT_EQ(sideways.maximum(), 0);
    EXPECT_LE(TextsRight(page), page.viewport()->width());
}

// In a pane narrower than the form reads in (a laptop at 150 %), Ctrl and the wheel make it
// smaller, down to the pane's width, so its totals come into view; Ctrl+0 brings the readable
// size back.
TEST_F(FormZoom, InANarrowPaneCtrlAndTheWheelShowTheWholeFormAcrossIt)
{
    CPageBillinputReimMain page;
    ShowInANarrowPane(page);
    if (HasFatalFailure())
        return;
    const int readable = page.SheetRect().width();
    ASSERT_EQ(readable, page.LeastFittedSheetWidth());

    Wheel(page, -20, Qt::ControlModifier);
    EXPECT_NEAR(page.Zoom(), page.LeastZoom(), 1e-9);
    EXPECT_LT(page.Zoom(), 1.0);
    EXPECT_NEAR(page.SheetRect().width(), SheetRoom(page), 1);
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(TextsRight(page), page.viewport()->width()) << "the form's texts still run past the pane";

    // A wider pane never shows the sheet narrower than itself.
    page.resize(page.width() + 100, 500);
    QApplication::processEvents();
    EXPECT_GE(page.SheetRect().width(), SheetRoom(page));

    CtrlZero(page);
    EXPECT_EQ(page.Zoom(), 1.0);
    EXPECT_EQ(page.SheetRect().width(), readable);
}

// The form takes no focus from a click, so the keys meant for it after a zoom reach it only if
// the zoom brings the keyboard along: Ctrl+0 pressed after Ctrl+wheel, with the list beside the
// form holding the keyboard before, fits the form again.
TEST_F(FormZoom, CtrlZeroAfterAZoomReachesTheFormFromTheListBesideIt)
{
    QWidget window;
    auto* list = new QListWidget(&window);
    auto* page = new CPageBillinputReimMain(&window);
    list->setGeometry(0, 0, 300, 700);
    page->setGeometry(300, 0, 1400, 700);
    window.resize(1700, 700);
    window.show();
    list->setFocus();
    page->SetBill(Bill(2));
    ASSERT_TRUE(FiguresIn(*page));
    ASSERT_EQ(window.focusWidget(), list);

    Wheel(*page, 2, Qt::ControlModifier);
    ASSERT_GT(page->Zoom(), 1.0);
    QWidget* keys = window.focusWidget();
    ASSERT_NE(keys, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
    QApplication::sendEvent(keys, &press);
    EXPECT_EQ(page->Zoom(), 1.0) << "Ctrl+0 went to " << keys->metaObject()->className();
}

TEST_F(FormZoom, TheDetailTableZoomsAlike)
{
    CPageBillinputReimDetail page;
    page.resize(1400, 700);
    page.show();
    page.SetBill(Bill(2));
    // As wide as the table at the lists' text size (a wider pane leaves white beside it).
    EXPECT_EQ(page.SheetRect().width(), page.ReadableSheetWidth());
    page.resize(page.WholeSheetPageWidth(), 700);
    QApplication::processEvents();
    const int fitted = page.SheetRect().width();
    const int content = page.ContentHeight();
    Wheel(page, 3, Qt::ControlModifier);
    EXPECT_NEAR(page.SheetRect().width(), 1.331 * fitted, 1);
    EXPECT_GT(page.ContentHeight(), content);
    EXPECT_GT(page.horizontalScrollBar()->maximum(), 0);
    CtrlZero(page);
    EXPECT_EQ(page.SheetRect().width(), fitted);
    EXPECT_EQ(page.ContentHeight(), content);
}

// Where the vertical bar is hidden, the room kept for it beside the fitted sheet is painted as
// the sheet is (the viewport paints every pixel itself, so an unpainted strip showed what the bar
// or another window had left there).
TEST_F(FormZoom, TheRoomBesideTheSheetWhereNoBarShowsIsPaintedWhite)
{
    const auto expectWhiteBesideTheSheet = [](ReimbSheetPage& page) {
        page.resize(page.LeastFittedSheetWidth() * 3 / 2, 4000);
        QApplication::processEvents();
        ASSERT_FALSE(page.verticalScrollBar()->isVisible());
        const QRect sheet = page.SheetRect();
        ASSERT_LT(sheet.right() + 1, page.viewport()->width());
        QImage painted(page.viewport()->size(), QImage::Format_RGB32);
        painted.fill(Qt::red);
        page.viewport()->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int x = sheet.right() + 1; x < painted.width(); ++x)
            for (int y = 0; y < painted.height(); y += 7)
                ASSERT_EQ(painted.pixelColor(x, y), QColor(Qt::white)) << "at " << x << "," << y;
    };
    CPageBillinputReimMain form;
    form.resize(200, 500);
    form.show();
    form.SetBill(Bill(2));
    ASSERT_TRUE(FiguresIn(form));
    {
        SCOPED_TRACE("form");
        expectWhiteBesideTheSheet(form);
    }
    CPageBillinputReimDetail detail;
    detail.resize(200, 500);
    detail.show();
    detail.SetBill(Bill(2));
    SCOPED_TRACE("detail table");
    expectWhiteBesideTheSheet(detail);
}

// The menu opened over the sheet at its middle, with `choose` run while it is open; the captions it
// offered.
QStringList OpenSheetMenu(ReimbSheetPage& page, std::function<void(QMenu&)> choose)
{
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                captions << action->text();
        }
        choose(*menu);
        if (menu->isVisible())
            menu->close();
    });
    const QPoint at(page.viewport()->width() / 2, page.viewport()->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, page.viewport()->mapToGlobal(at));
    QApplication::sendEvent(page.viewport(), &event);
    return captions;
}

// Chooses the menu's item of that caption as the keyboard does.
void Choose(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == caption) {
            ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
            menu.setActiveAction(action);
            QTest::keyClick(&menu, Qt::Key_Return);
            return;
        }
    }
    ADD_FAILURE() << "no " << caption.toStdString();
}

// The sheet's menu is a window of its own: it wrote in the dialogs' smaller text beside the
// lists' rows, whatever the program's text scale.
TEST_F(FormZoom, TheSheetsMenuWritesAsLargeAsTheListsRows)
{
    CPageBillinputReimMain page;
    page.resize(900, 600);
    page.show();
    page.SetBill(Bill(2));
    ASSERT_TRUE(FiguresIn(page));
    int menuPixels = 0;
    const QStringList captions = OpenSheetMenu(page, [&](QMenu& menu) { menuPixels = QFontInfo(menu.font()).pixelSize(); });
    ASSERT_EQ(captions, (QStringList{ReimbSheetPage::ZoomInText(), ReimbSheetPage::ZoomOutText(),
                                     ReimbSheetPage::FitWidthText(), ReimbSheetPage::ResetZoomText()}));
    EXPECT_GE(menuPixels, QFontInfo(uikit::ScaledListFont(theCommonTool.GetDpiScale())).pixelSize());
}

// The zoom is offered where the user looks for it, the sheet's menu: only 还原大小 was there, and
// nothing told that Ctrl and the wheel zoom. In a pane narrower than the sheet fits at, 适合宽度
// shows it whole across the pane, 放大 enlarges it, 缩小 makes it smaller, 还原大小 brings it back.
TEST_F(FormZoom, TheSheetsMenuZoomsTheSheet)
{
    CPageBillinputReimMain page;
    ShowInANarrowPane(page);
    if (HasFatalFailure())
        return;
    const int opened = page.SheetRect().width();

    OpenSheetMenu(page, [](QMenu& menu) { Choose(menu, ReimbSheetPage::FitWidthText()); });
    EXPECT_NEAR(page.SheetRect().width(), SheetRoom(page), 1);
    EXPECT_LE(TextsRight(page), page.viewport()->width()) << "the form's texts still run past the pane";
    OpenSheetMenu(page, [](QMenu& menu) { Choose(menu, ReimbSheetPage::ZoomInText()); });
    EXPECT_GT(page.SheetRect().width(), page.viewport()->width());
    const int larger = page.SheetRect().width();
    OpenSheetMenu(page, [](QMenu& menu) { Choose(menu, ReimbSheetPage::ZoomInText()); });
    EXPECT_GT(page.SheetRect().width(), larger);
    OpenSheetMenu(page, [](QMenu& menu) { Choose(menu, ReimbSheetPage::ZoomOutText()); });
    EXPECT_NEAR(page.SheetRect().width(), larger, 2);
    OpenSheetMenu(page, [](QMenu& menu) { Choose(menu, ReimbSheetPage::ResetZoomText()); });
    EXPECT_EQ(page.SheetRect().width(), opened);
}

}  // namespace
