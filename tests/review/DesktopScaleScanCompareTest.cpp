// 扫描审核 on the screen the test runs on and (through ctest) on a 1366 x 768 laptop screen and a
// 1600 x 1000 screen with the desktop at 100, 150 and 200 %: every control inside the dialog,
// its words whole and no smaller than the dialog's own, its buttons taking the click at their
// centres, and each card's amount and date drawn whole, clear of each other, of the seller and
// of the tick (at 200 % the buttons were a few pixels high and the dates cut at both ends under
// the amounts).

#include "ScanCompareFixture.h"
#include "support/TextRecorder.h"
#include "support/DialogOnScreen.h"
#include "support/TextFit.h"
#include "uikit/CGdipButton.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <set>

namespace {

using scantest::InvoiceSpec;
using standin::model::ModelData;

// Where a drawn text shows: from its baseline's start, as wide as its words.
QRect TextBox(const testsupport::DrawnText& drawn)
{
    const QFontMetrics metrics(drawn.font);
    const QPoint start = drawn.position.toPoint();
    return QRect(start.x(), start.y() - metrics.ascent(), metrics.horizontalAdvance(drawn.text), metrics.height());
}

class DesktopScaleScanCompare : public scantest::ScanCompareFixture
{
protected:
    int addDated(const InvoiceSpec& spec, const char* seller, const char* date)
    {
        const int id = addInvoice(spec);
        server.context().model.write([&](ModelData& data) {
            data.invoices.find(id)->salesName = seller;
            data.invoices.find(id)->billingDate = date;
            return 0;
        });
        return id;
    }
};

TEST_F(DesktopScaleScanCompare, EveryControlInsideItsTextsWholeAndTheCardsDatesClearOfTheirNeighbours)
{
    const InvoiceSpec office{1, "3300241130", "00010001", "2783.36", "办公费", "/img/invoice.jpg"};
    const InvoiceSpec hotel{1, "3300241131", "00010002", "636.00", "住宿费", "/img/invoice.jpg"};
    const InvoiceSpec other{1, "3300241132", "00010003", "50.00", "其他费", "/img/invoice.jpg"};
    const int paired = addDated(office, "成都恒印印务有限公司", "2026-10-21");
    addPage(PageOf(paired, office));
    addDated(hotel, "成都云栖商务酒店有限公司", "2026-10-12");
    addDated(other, "", "2026-10-02");
    // A page of no invoice of the bill: the paper pane's own card, with its check state.
    standin::model::ScanPage stray;
    stray.stray = true;
    stray.invoiceType = invoicekind::kVatSpecial;
    stray.invoiceCode = "3300241199";
    stray.invoiceNumber = "00019999";
    stray.amountTax = "1263.17";
    stray.billingDate = "2026-10-16";
    stray.salesName = "南京嘉木餐饮管理有限公司";
    stray.imgPath = "/img/page.jpg";
    addPage(stray);

    CDlgExpenseManageScanCheck& dlg = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(waitForQuiet());
    SCOPED_TRACE(testsupport::ScreenName(*dlg.screen()));
    EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.frameGeometry()));

    // Every control inside the dialog; the words of the labels and buttons whole.
    for (const QWidget* control : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible())
            continue;
        EXPECT_TRUE(dlg.rect().contains(control->geometry()))
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
    const QStringList cut = testsupport::CutTexts(&dlg);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    const int dialogLine = QFontMetrics(dlg.font()).height();
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            EXPECT_GE(label->fontMetrics().height(), dialogLine) << label->text().toStdString();
        }
    }
    // The buttons at least as large as their captions need to read as the program's text, each
    // taking the click at its centre.
    for (CGdipButton* button : dlg.findChildren<CGdipButton*>()) {
        if (!button->isVisible())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        const QSize readable = button->ReadableSize();
        EXPECT_GE(button->width(), readable.width());
        EXPECT_GE(button->height(), readable.height());
        EXPECT_EQ(dlg.childAt(button->geometry().center()), button);
    }

    // The cards: amount, seller, date and check state apart and inside their card, the date whole
    // and left of the tick.
    for (CListViewEX* pane : {dlg.BillPane(), dlg.PaperPane()}) {
        SCOPED_TRACE(pane == dlg.BillPane() ? "bill pane" : "paper pane");
        QWidget* viewport = pane->viewport();
        std::set<QString> datesSeen;
        // The pane at its top and scrolled to its end: every card shown whole once.
        for (const int scroll : {0, std::max(0, pane->GetContentHeight() - viewport->height())}) {
            pane->ScrollToPosition(QPoint(0, scroll));
            const int shownScroll = pane->GetScrollPosition();
            testsupport::TextRecorder recorder(viewport->size());
            viewport->render(&recorder);
            const testsupport::PaintedTexts painted = recorder.Painted();
            for (const ScanCardGroup& group : pane->GetGroups()) {
                for (const ScanCardMergeNode& stack : group.vecMerge) {
                    for (const ScanCardInfo& card : stack.vecCards) {
                        const QRect row = card.rcItem.translated(0, -shownScroll);
                        if (row.isEmpty() || row.top() < 0 || row.bottom() > viewport->height() ||
                            card.strBillingDate.isEmpty() || (pane == dlg.PaperPane() && !card.bMatched))
                            continue;  // not shown whole, or an empty slot beside an unpaired invoice ("未匹配")
                        std::vector<QRect> boxes;
                        const testsupport::DrawnText* date = nullptr;
                        for (const testsupport::DrawnText& drawn : painted.Texts()) {
                            if (row.contains(drawn.position.toPoint())) {
                                boxes.push_back(TextBox(drawn));
                                if (drawn.text == card.strBillingDate)
                                    date = &drawn;
                            }
                        }
                        SCOPED_TRACE(card.strBillingDate.toStdString());
                        ASSERT_NE(date, nullptr);
                        // The seller and the date as large as the dialog's text, and dark on a card
                        // not yet paired (they were 9 pixels of light grey).
                        const QString seller = card.strSalesName.isEmpty() ? card.strInvType : card.strSalesName;
                        for (const testsupport::DrawnText& drawn : painted.Texts()) {
                            if (drawn.text.isEmpty() || !row.contains(drawn.position.toPoint()) ||
                                (drawn.text != card.strBillingDate && !seller.startsWith(drawn.text.left(2))))
                                continue;
                            EXPECT_GE(QFontInfo(drawn.font).pixelSize(), QFontInfo(dlg.font()).pixelSize()) << drawn.text.toStdString();
                            if (!card.bMatched && drawn.colour != QColor(Qt::white)) {  // white: the chosen card
                                EXPECT_LE(drawn.colour.lightness(), 60) << drawn.text.toStdString();
                            }
                        }
                        datesSeen.insert(card.strBillingDate);
                        const QRect dateBox = TextBox(*date);
                        const int margin = int(0.05 * row.width());
                        EXPECT_GE(dateBox.left(), row.left() + margin - 1);
                        EXPECT_LE(dateBox.right(), row.right() - margin + 1);
                        for (const QRect& other : boxes) {
                            EXPECT_GE(other.left(), row.left());
                            EXPECT_LE(other.right(), row.right());
                            if (other != dateBox) {
                                EXPECT_FALSE(other.intersects(dateBox))
                                    << "a text at x " << other.x() << ".." << other.right() << " over the date at "
                                    << dateBox.x() << ".." << dateBox.right();
                            }
                        }
                        for (const QRectF& tick : recorder.Pixmaps()) {
                            if (row.intersects(tick.toRect())) {
                                EXPECT_FALSE(tick.toRect().intersects(dateBox)) << "the tick over the date";
                            }
                        }
                    }
                }
            }
        }
        // The bill's three invoices; the paired page and the stray page with its check state.
        EXPECT_EQ(datesSeen.size(), pane == dlg.BillPane() ? 3u : 2u);
    }
}

}  // namespace
