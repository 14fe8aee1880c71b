// The real program under Xvfb against the demo stand-in: the cashier's draft bill lists its
// invoices; choosing a row changes the preview, the filter 审核成功 hides a failed invoice, and
// 图片 puts the filter back and captures a picture file whose row then leaves 审核中.
// Screenshots "my-reimburse-list-*.png".

#include "CashierEndToEnd.h"

#include "support/TestEnvironment.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// The rows of the invoice list, a place on its second row and the place of its paper clips and of
// the header's, from the left of the list (which follows the navigator's and the forms' plan);
// the preview of the chosen invoice.
const QRect kListRows(0, 262, 610, 110);
const QPoint kSecondRow(143, 295);
const QRect kFirstRowClip(24, 272, 24, 22);
const QRect kHeaderClip(24, 249, 24, 20);
const QRect kPreview(1465, 725, 440, 325);

// Pixels of a row's red text (a failed check) in the area.
int RedTextPixels(const QImage& screen, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}

class BillInvoiceListEndToEndTest : public CashierEndToEndTest
{
protected:
    // The state filter's box beside 图片, over the list, found by its top and bottom edges (a
    // letter of its words may have a pixel of the edge's colour, the form's frame beyond the list
    // a line of it); empty when it does not show.
    QRect stateFilterBox()
    {
        const QRect image = captureButton(kImageFace);
        const QRect list = invoiceListHeader();
        if (image.isNull() || list.isNull()) return {};
        const QImage screen = grabScreen();
        const QRect strip(QPoint(image.right() + 1, image.top() - 10), QPoint(list.right(), list.top() - 1));
        QRect box;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            const QRect edge = FindColourBounds(screen, kFilterBoxEdge, QRect(strip.left(), y, strip.width(), 1));
            int pixels = 0;
            for (int x = edge.left(); !edge.isNull() && x <= edge.right(); ++x)
                pixels += (screen.pixel(x, y) & 0xffffff) == (kFilterBoxEdge & 0xffffff);
            if (pixels >= 30) box |= edge;
        }
        return box;
    }
    // Marks the bill's second invoice as failed at its check, so it shows red.
    void failSecondInvoice(int bid)
    {
        const auto invoices = invoicesOf(bid);
        ASSERT_GE(invoices.size(), 2u);
        service.context().model.write([&](standin::model::ModelData& data) {
            data.invoices.find(invoices[1].invId)->examineState = standin::model::kCheckFailed;
        });
    }
    int newestInvoice(int bid)
    {
        const auto invoices = invoicesOf(bid);
        return invoices.empty() ? 0 : invoices.back().invId;
    }
    int stateOf(int invId)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Invoice* invoice = data.invoices.find(invId);
            return invoice ? invoice->examineState : 0;
        });
    }
};

TEST_F(BillInvoiceListEndToEndTest, RowsFilterAndAPictureCapturedIntoTheDraft)
{
    const QString picture = testsupport::FreshFolder(QStringLiteral("e2e-bill-list")) + QStringLiteral("/invoice.jpg");
    QImage face(900, 560, QImage::Format_RGB32);
    face.fill(Qt::white);
    ASSERT_TRUE(face.save(picture));

    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    // The draft's second invoice failed its check before the bill is shown.
    const int firstBid = openBill(0);
    ASSERT_NE(firstBid, 0);
    ASSERT_EQ(bill(firstBid).state, standin::model::kNotSubmitted);
    failSecondInvoice(firstBid);
    ASSERT_NE(openBill(1), 0);  // another bill, then the draft again, read afresh
    ASSERT_EQ(openBill(0), firstBid);
    const size_t before = invoicesOf(firstBid).size();
    const QRect list = invoiceListHeader();
    ASSERT_FALSE(list.isNull()) << "no invoice list";
    const QRect listRows = kListRows.translated(list.left(), 0);
    QImage screen;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return RedTextPixels(screen = grabScreen(), listRows) > 50; }))
        << "the failed invoice is not red";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !testsupport::InkBox(grabScreen().copy(kPreview)).isEmpty(); }))
        << "no preview";
    ASSERT_TRUE(waitForStill(kPreview)) << "the preview kept changing";
    screen = grabScreen();  // the preview drawn too
    const QImage firstPreview = screen.copy(kPreview);
    screenshot(QStringLiteral("my-reimburse-list-draft.png"));

    // Another row: the preview follows.
    clickAt(list.left() + kSecondRow.x(), kSecondRow.y());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return grabScreen().copy(kPreview) != firstPreview; }))
        << "the preview stayed on the first invoice";
    screenshot(QStringLiteral("my-reimburse-list-second-row.png"));

    // 审核成功, the middle one of the filter's five entries: the failed invoice leaves the list.
    const size_t reads = count("/agent/bill/invoice/getReim");
    const QRect filter = stateFilterBox();
    ASSERT_FALSE(filter.isNull()) << "no state filter beside 图片";
    clickAt(filter.center().x(), filter.center().y());
    ASSERT_TRUE(waitForDialogCount(program, 1)) << "the filter's list did not drop down";
    ASSERT_TRUE(waitForStill());
    const QRect entries = dialogWindow(program.process);
    ASSERT_FALSE(entries.isEmpty());
    clickAt(entries.center().x(), entries.center().y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return RedTextPixels(grabScreen(), listRows) < 10; }))
        << "the failed invoice is still listed";
    screenshot(QStringLiteral("my-reimburse-list-passed.png"));

    // 图片: the filter goes back to 全部 before the file dialog, then the picture is captured.
    ASSERT_NO_FATAL_FAILURE(pickForCapture(program, picture));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoicesOf(firstBid).size() > before; })) << "nothing was uploaded";
    // The file dialog covers the list while it is open; once it went, the failed invoice shows again.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return RedTextPixels(grabScreen(), listRows) > 50; })) << "the filter was not reset";
    const int captured = newestInvoice(firstBid);
    // The stand-in moves the new invoice out of its check after a few reads of the bill.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return stateOf(captured) != standin::model::kChecking; }))
        << "the captured invoice stayed in check";
    const size_t afterCheck = count("/agent/bill/invoice/getReim");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > afterCheck; }))
        << "the list did not read the finished check";
    screenshot(QStringLiteral("my-reimburse-list-captured.png"));
    closeProgram(program);
}

// The first invoice of the draft gets an attachment: its row shows the paper clip (the white one
// of a selected row) and the clip column's header its own clip. Screenshot
// "my-reimburse-list-attachment.png".
TEST_F(BillInvoiceListEndToEndTest, AnInvoiceWithAnAttachmentShowsItsPaperClip)
{
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    const auto invoices = invoicesOf(bid);
    ASSERT_FALSE(invoices.empty());
    service.context().model.write([&](standin::model::ModelData& data) {
        const standin::model::Invoice& owner = *data.invoices.find(invoices.front().invId);
        standin::model::Invoice attachment;
        attachment.orgId = owner.orgId;
        attachment.uid = owner.uid;
        attachment.bid = owner.bid;
        attachment.invoiceType = invoicekind::kAttachment;
        attachment.examineState = owner.examineState;
        attachment.origFileName = "合同扫描件.jpg";
        attachment.imgPath = owner.imgPath;
        const int id = data.invoices.add(attachment);
        data.invoices.appendAttachment(owner.invId, id);
    });
    ASSERT_NE(openBill(1), 0);  // another bill, then the draft again, read afresh
    ASSERT_EQ(openBill(0), bid);

    // The selected first row's clip cell and the clip column's header: white clip pixels.
    const QRect list = invoiceListHeader();
    ASSERT_FALSE(list.isNull()) << "no invoice list";
    const QRect firstRowClip = kFirstRowClip.translated(list.left(), 0);
    const QRect headerClip = kHeaderClip.translated(list.left(), 0);
    const auto whitePixels = [](const QImage& screen, const QRect& area) {
        int white = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                white += c.red() > 225 && c.green() > 225 && c.blue() > 225;
            }
        return white;
    };
    QImage screen;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return whitePixels(screen = grabScreen(), firstRowClip) > 15; }))
        << "no paper clip in the first row";
    EXPECT_GT(whitePixels(screen, headerClip), 15) << "no paper clip in the header";
    screenshot(QStringLiteral("my-reimburse-list-attachment.png"));
    closeProgram(program);
}

}  // namespace
