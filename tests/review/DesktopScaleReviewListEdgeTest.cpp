// 报销单审核's invoice list at its edge, with the columns the program ships, on the screen the test
// runs on and (through ctest) the laptop and desktop screens at 100 %, 150 % and 200 % and a laptop
// at 150 % on an X server: a reviewer walking a bill of more invoices than rows found "…" left
// standing in 发票号码 after a scroll sideways, and numbers cut by the bar up and down without it.

#include "ReviewColumns.h"
#include "ReviewWorkAreaFixture.h"

#include "review/CViewExpenseManageList.h"
#include "support/DialogOnScreen.h"
#include "support/ListEdgeOnScreen.h"
#include "support/ListedInvoiceTexts.h"
#include "uikit/CListCtrlCl.h"

#include <QScrollBar>
#include <QSplitter>

#include "support/SplitterDrag.h"

using namespace reimbtest;

namespace {

class DesktopScaleReviewListEdge : public ReviewWorkAreaTest
{
};

// A bill of twenty invoices of long numbers: every scroll sideways, the bar up and down and a
// dragged splitter leave the cells and titles the list's edge cuts ending in "…" and the others
// whole, as the screen shows them.
TEST_F(DesktopScaleReviewListEdge, TheMarksFollowTheListsEdgeThroughScrollsTheBarAndADraggedSplit)
{
    const ShippedColumnDictionary dictionary;
    ASSERT_TRUE(dictionary.Read());
    const testsupport::ListedInvoiceKinds kinds;
    const std::string cause = R"(,"costType":"异地交通费","cause":"拜访华中区域经销商")";
    std::string invoices;
    for (int i = 0; i < 20; ++i) {
        const std::string number = "3099379" + std::to_string(i % 10);
        const std::string invoice =
            i % 2 == 0 ? testsupport::ListedInvoiceJson(5 + i, invoicekind::kVatElectronicOrdinary,
                                                        {{"invoiceCode", "044031900111"}, {"invoiceNumber", number.c_str()}}, "12840.50", cause)
                       : testsupport::ListedInvoiceJson(5 + i, invoicekind::kAirItinerary,
                                                        {{"printNumber", "5012345678"}, {"eticketNumber", "999-6027461850"}}, "1370.00", cause);
        invoices += (invoices.empty() ? "" : ",") + invoice;
    }
    server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[)" + invoices + "]}"));
    openFirstMayBill(ScreenPageSize());
    ASSERT_FALSE(HasFatalFailure());
    CListCtrlCl& list = *review->InvoiceList()->List();
    ASSERT_EQ(list.GetItemCount(), 20);
    // The offscreen platform grabs a scaled window's top left corner only: there the texts alone
    // are looked at, the pixels on an X server.
    const bool pixels = QGuiApplication::platformName() != QLatin1String("offscreen") || review->devicePixelRatioF() == 1.0;
    const auto expectShownAsDrawn = [&](const std::string& after) {
        QCoreApplication::processEvents();
        SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", " + after + ": the list shows " +
                     std::to_string(list.viewport()->width()) + " px across, scrolled " + std::to_string(list.horizontalScrollBar()->value()));
        if (pixels) {
            EXPECT_EQ(testsupport::StalePixels(list), 0) << "the screen shows what the list drew before";
        }
        testsupport::ExpectMarksWhereCut(list);
        testsupport::ExpectTitlesMarkedWhereCut(list);
    };
    expectShownAsDrawn("as opened");
    QScrollBar& across = *list.horizontalScrollBar();
    for (int step = 0; step < 12 && across.value() < across.maximum(); ++step) {
        across.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        expectShownAsDrawn("a step right");
    }
    across.triggerAction(QAbstractSlider::SliderToMaximum);
    expectShownAsDrawn("scrolled to the end");
    list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    expectShownAsDrawn("a page down");
    for (int step = 0; step < 12 && across.value() > 0; ++step) {
        across.triggerAction(QAbstractSlider::SliderSingleStepSub);
        expectShownAsDrawn("a step left");
    }
    // The split beside or under the invoices dragged towards them.
    QSplitter& middle = *review->m_pSplitterMiddle;
    testsupport::DragSplitterHandle(middle, 1, -(middle.orientation() == Qt::Horizontal ? middle.width() : middle.height()) / 8);
    expectShownAsDrawn("the split dragged");
}

}  // namespace
