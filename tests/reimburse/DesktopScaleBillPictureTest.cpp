// The picture of the invoice chosen under a bill of 我的报销单, on the demo cashier's bills, on the
// screen the test runs on and (through ctest) the laptop and desktop screens at 100 %, 150 % and
// 200 %, a full-HD screen at 100 % and a large screen at 150 % and 200 %. On a laptop at 150 % the
// picture stood 358 of its pane's 665 pixels wide; on a laptop at 100 % and a large screen at
// 200 % its pane was about 107 pixels high, showing the invoice's title band alone; on a bill
// whose form scrolled, the pane was out of view.

#include "DemoBillFixture.h"

#include "imaging/CPageBillInputShowImage.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/SheetOnScreen.h"

#include <QScreen>
#include <QScrollArea>

using namespace reimbtest;

namespace {

class DesktopScaleBillPicture : public DemoBillFixture
{
protected:
    // The page the main window gives the work area on this screen.
    void openAtScreenSize()
    {
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize page(workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height()));
        area = std::make_unique<CDlgExpenseWorkArea>(QRect(QPoint(0, 0), page), &document);
        area->resize(page);
        area->show();
        ASSERT_TRUE(area->OnCreate());
        settle();
    }
    // Chooses the bill's invoice in that row, as a user does, and waits for its picture.
    CPageBillInputShowImage* showPicture(int row)
    {
        CListCtrlCl& list = *area->InvoiceList()->m_listInvoice;
        if (!testsupport::WaitUntil([&] { return list.GetItemCount() > row; }))
            return nullptr;
        list.scrollTo(list.model()->index(row, 1));
        // A row chosen anew drops the picture before, and its own comes.
        CPageBillInputShowImage* page = area->FormView()->m_pageImage;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(list.model()->index(row, 1)).center());
        const bool shown = testsupport::WaitUntil([&] {
            QCoreApplication::processEvents();
            return page->GetImage() && !page->GetImageRect().isEmpty() && !page->IsShowingBusy() && page->isVisible();
        });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return shown ? page : nullptr;
    }
    // What of the form shows on the page: its pane's viewport, or the form itself.
    QRect FormSight() const
    {
        QWidget* form = area->FormView();
        auto* pane = qobject_cast<QScrollArea*>(testsupport::ScrollingAncestor(form, Qt::Vertical));
        QWidget& sight = pane ? *pane->viewport() : *form;
        return QRect(sight.mapTo(area.get(), QPoint(0, 0)), sight.size()).intersected(area->rect());
    }
    std::string Where() const
    {
        return testsupport::ScreenName(*area->screen()) + " page " + std::to_string(area->width()) + "x" +
               std::to_string(area->height());
    }
};

// The columns of the row that hold the demo face's ink (its frame's lines, its words): the first
// and the last, in device pixels; (-1, -1) for none.
std::pair<int, int> InkColumns(const QImage& shot, int row)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < shot.width(); ++x) {
        const QColor pixel = shot.pixelColor(x, row);
        if (pixel.red() + pixel.green() + pixel.blue() < 600) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// The demo face's frame runs from a 36th of its width to 35 36ths: drawn across its pane, its
// ink spans nine tenths of the pane's width at least, at every row through it. Beside a form that
// fills its pane the picture's pane is at least a third of the form's sight high; where the pane
// scrolls the sheets whole, an invoice chosen brings its picture into view.
TEST_F(DesktopScaleBillPicture, TheInvoicesPictureFillsItsPanesWidthInAPaneOfAThirdOfTheFormInView)
{
    signIn(admintest::kCashier);
    openAtScreenSize();
    ASSERT_FALSE(HasFatalFailure());
    for (const standin::model::BillType type : {standin::model::kGeneralBill, standin::model::kTravelBill}) {
        const standin::model::Bill bill = draft(type);
        ASSERT_GT(bill.bid, 0) << "the demo cashier has no draft of type " << type << " this month";
        ASSERT_NE(show(bill.orgId, bill.bid), nullptr);
        const std::string kind = type == standin::model::kTravelBill ? "travel" : "general";
        CViewExpenseShowTable& form = *area->FormView();
        const int rows = area->InvoiceList()->m_listInvoice->GetItemCount();
        ASSERT_GT(rows, 0);
        for (int row = 0; row < rows; ++row) {
            CPageBillInputShowImage* page = showPicture(row);
            ASSERT_NE(page, nullptr) << "no picture came for row " << row;
            SCOPED_TRACE(Where() + ", " + kind + " bill, invoice " + std::to_string(row) +
                         (form.ShowsSheetsWhole() ? ", the form's sheets whole" : ""));
            if (row == 0) {
                testsupport::SavePageShot(*area, QStringLiteral("bill-picture-%1").arg(QString::fromStdString(kind)));
                testsupport::SavePageShot(*page, QStringLiteral("bill-picture-pane-%1").arg(QString::fromStdString(kind)));
            }

            const QRect client = page->ClientRect();
            const QRect shown = page->GetImageRect().intersected(client);
            EXPECT_GE(shown.width(), client.width() - 2) << "the picture " << testsupport::Describe(page->GetImageRect())
                                                         << " in a pane " << testsupport::Describe(client);
            const QImage shot = page->grab().toImage();
            const qreal ratio = shot.devicePixelRatio();
            for (const double at : {0.3, 0.5, 0.7}) {
                const int y = static_cast<int>((shown.top() + at * shown.height()) * ratio);
                const auto [first, last] = InkColumns(shot, y);
                EXPECT_GE(last - first + 1, 0.9 * client.width() * ratio)
                    << "the picture's ink from " << first << " to " << last << " in device row " << y << " of a pane "
                    << client.width() * ratio << " wide";
            }

            // In view under the strip that stays over the sheets where the pane scrolls them.
            const QRect sight = FormSight();
            const QRect pane(page->mapTo(area.get(), QPoint(0, 0)), page->size());
            QRect seen = pane.intersected(sight);
            if (form.ShowsSheetsWhole()) {
                const QWidget& strip = *form.Tabs()->tabBar();
                seen.setTop(std::max(seen.top(), strip.mapTo(area.get(), QPoint(0, strip.height())).y()));
            }
            EXPECT_TRUE(seen.height() >= pane.height() || 3 * seen.height() + 3 >= sight.height())
                << "of the picture's pane " << testsupport::Describe(pane) << " the form's sight "
                << testsupport::Describe(sight) << " shows " << testsupport::Describe(seen);
            if (!form.ShowsSheetsWhole()) {
                EXPECT_GE(3 * pane.height() + 3, sight.height()) << "the picture's pane " << testsupport::Describe(pane)
                                                                 << " in the form's sight " << testsupport::Describe(sight);
            }
        }
    }
}

}  // namespace
