// The real program under Xvfb against the demo stand-in and SANE's test feeder: the finance user
// opens the demo bill waiting for its paper (three invoices, no scanned page), starts 扫描审核 and
// 扫描对比. The feeder's ten pages are uploaded; the service recognises the first two as the
// bill's first two invoices and the other eight as stray pages. The third page is dragged onto the
// third invoice's empty slot, 一致 ends the review, and the invoice list shows every invoice
// 审核通过. Screenshots "scan-compare-dialog.png" (the pairs before 一致) and "scan-compare.png".

#include "ReviewScreenPlaces.h"
#include "shell/DemoUserEndToEnd.h"

#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"
#include "standin/model/ScanPages.h"
#include "support/SaneTestBackend.h"
#include "support/Waits.h"

#include <algorithm>

namespace {

using namespace e2etest;
using standin::model::ModelData;

constexpr const char* kUpload = "/agent/invoiceScan/inputInvoiceScan";
constexpr const char* kPairing = "/agent/invoiceScan/updateInvoiceScan";
constexpr size_t kFeederPages = 10;

// Places in the 1536x864 scan-and-compare dialog, from its top left corner.
const QPoint kScanCompareButton(74, 23);
const QPoint kMatchButton(1482, 23);
// The paper pane's rows, 50 pixels each with the cards' words at the dialog's text size: 办公费,
// its page, 交通费, its page, 其他费, the empty slot of its invoice, 未匹配发票 and the stray pages.
const QPoint kThirdInvoiceSlot(966, 323);
const QPoint kFirstStrayPage(966, 421);

class ScanCompareEndToEndTest : public DemoUserEndToEndTest
{
protected:
    void SetUp() override
    {
        // Before the harness copies the environment for the program.
        testsupport::ConfigureSaneTestBackend(1, QStringLiteral("test-picture \"Color pattern\""));
        DemoUserEndToEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::vector<standin::model::ScanResult> script(2, standin::model::ScanResult::NextInvoice);
        script.resize(kFeederPages, standin::model::ScanResult::Stray);
        service.context().model.write([&](ModelData& data) {
            data.scans.scriptResults(script);
            return 0;
        });
        bill = BillWithoutPaper();
    }

    // The demo bill waiting for review whose invoices have no scanned page.
    standin::model::Bill BillWithoutPaper()
    {
        return service.context().model.read([](const ModelData& data) {
            const auto pages = data.scans.all();
            const auto invoices = data.invoices.all();
            for (const auto* candidate : data.bills.all()) {
                const auto ofIt = [&](const auto* item) { return item->bid == candidate->bid; };
                if (candidate->state == standin::model::kWaiting && std::any_of(invoices.begin(), invoices.end(), ofIt) &&
                    std::none_of(pages.begin(), pages.end(), ofIt))
                    return *candidate;
            }
            return standin::model::Bill();
        });
    }
    std::vector<int> invoiceIds()
    {
        return service.context().model.read([&](const ModelData& data) {
            std::vector<int> ids;
            for (const auto* invoice : data.invoices.all())
                if (invoice->bid == bill.bid && invoice->invoiceType != invoicekind::kAttachment)
                    ids.push_back(invoice->invId);
            return ids;
        });
    }
    std::vector<standin::model::ScanPage> pages()
    {
        return service.context().model.read([&](const ModelData& data) {
            std::vector<standin::model::ScanPage> found;
            for (const auto* page : data.scans.all())
                if (page->bid == bill.bid) found.push_back(*page);
            return found;
        });
    }
    // The bill's row in the query list of its month: the bills the review sees, in the order the
    // service lists them.
    int queryRow()
    {
        return service.context().model.read([&](const ModelData& data) {
            int row = 0;
            for (const auto* other : data.bills.ofCompany(bill.orgId)) {
                if (other->bid == bill.bid) break;
                row += other->state != standin::model::kNotSubmitted && other->year == bill.year && other->month == bill.month;
            }
            return row;
        });
    }
    size_t count(const std::string& path) const { return service.requestsFor(path).size(); }
    // Whether a request to the path sent all these field values.
    bool asked(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) const
    {
        const auto requests = service.requestsFor(path);
        return std::any_of(requests.begin(), requests.end(), [&](const auto& request) {
            return std::all_of(fields.begin(), fields.end(),
                               [&](const auto& field) { return request.text(field.first).value_or("") == field.second; });
        });
    }
    // Presses the button at one point, moves in steps to the other and lets go there.
    void dragFromTo(QPoint from, QPoint to)
    {
        const auto move = [this](QPoint point) {
            x11(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()), QString::number(point.y())});
            QTest::qWait(60);
        };
        move(from);
        x11(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step)
            move(from + (to - from) * step / kSteps);
        // The drop place shows the page over it before the button is let go.
        EXPECT_TRUE(waitForStill()) << "the drag kept moving";
        x11(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    standin::model::Bill bill;
};

TEST_F(ScanCompareEndToEndTest, TheFeedersPagesArePairedAndTheBillConfirmedAsConsistent)
{
    ASSERT_GT(bill.bid, 0) << "the demo set has no bill waiting for its paper";
    const std::vector<int> invoices = invoiceIds();
    ASSERT_EQ(invoices.size(), 3u);

    ChildProcess program;
    ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
    clickAt(kReviewButton.x(), kReviewButton.y());
    // The page opens on its top company and that company's newest month: the bill's.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return asked("/agent/bill/getBill", {{"orgId", std::to_string(bill.orgId)}, {"year", std::to_string(bill.year)},
                                             {"month", std::to_string(bill.month)}});
    }))
        << "the review page did not list the bill's month";
    ASSERT_TRUE(waitForStill());
    doubleClickAt(kFirstQueryRow + QPoint(0, queryRow() * kQueryRowHeight));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return asked("/agent/bill/invoice/getReim", {{"bid", std::to_string(bill.bid)}}); }))
        << "the bill was not opened";
    ASSERT_TRUE(waitForStill());

    const size_t scanLists = count("/agent/invoiceScan/getInvoiceScan");
    QRect scanReview;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(scanReview = FindScanReviewButton(grabScreen())).isEmpty(); }))
        << "no 扫描审核 drawn in the title strip";
    clickAt(scanReview.center().x(), scanReview.center().y());
    const QRect dialog = waitForDialog(program, "the scan-and-compare dialog");
    ASSERT_EQ(dialog.size(), QSize(1536, 864)) << "the places below are those of the dialog at 80 % of the screen";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/invoiceScan/getInvoiceScan") > scanLists; }));
    ASSERT_TRUE(waitForStill(dialog));

    clickIn(dialog, kScanCompareButton.x(), kScanCompareButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count(kUpload) == kFeederPages; }))
        << count(kUpload) << " of the feeder's pages uploaded";
    // Every page recognised, and one more page list taken in afterwards.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const auto uploaded = pages();
        return uploaded.size() == kFeederPages && std::none_of(uploaded.begin(), uploaded.end(), [](const auto& page) {
                   return page.examineState == standin::model::kChecking;
               });
    }))
        << "the pages were not recognised";
    const size_t listsAfter = count("/agent/invoiceScan/getInvoiceScan");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/invoiceScan/getInvoiceScan") > listsAfter; }));
    ASSERT_TRUE(waitForStill(dialog));

    // The third page, the first of the stray ones, dragged onto the slot beside the third invoice.
    std::vector<standin::model::ScanPage> scanned = pages();
    std::sort(scanned.begin(), scanned.end(), [](const auto& a, const auto& b) { return a.scanId < b.scanId; });
    EXPECT_EQ(scanned[0].reimbId, invoices[0]);
    EXPECT_EQ(scanned[1].reimbId, invoices[1]);
    // The green 一致 or the orange 不一致, whichever the counts offer, above the text of the button.
    const auto matchOffered = [&] {
        const QImage screen = grabScreen();
        const QRgb face = screen.isNull() ? 0 : screen.pixel(dialog.topLeft() + kMatchButton - QPoint(0, 11));
        return qGreen(face) > qRed(face) + 50;
    };
    EXPECT_FALSE(matchOffered()) << "一致 offered with an invoice unmatched";
    dragFromTo(dialog.topLeft() + kFirstStrayPage, dialog.topLeft() + kThirdInvoiceSlot);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count(kPairing) > 0; })) << "the drop sent no pairing";
    const auto pairing = service.requestsFor(kPairing).front();
    EXPECT_EQ(pairing.text("scanId").value_or(""), std::to_string(scanned[2].scanId));
    EXPECT_EQ(pairing.text("reimbId").value_or(""), std::to_string(invoices[2]));
    EXPECT_EQ(pairing.text("manual").value_or(""), "1");
    // The pairing is read back and the green 一致 takes the place of the orange 不一致.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return matchOffered(); })) << "一致 was not offered";
    screenshot(QStringLiteral("scan-compare-dialog.png"));

    clickIn(dialog, kMatchButton.x(), kMatchButton.y());
    ASSERT_TRUE(waitUntilClosed(program)) << "一致 did not end the dialog";
    screenshot(QStringLiteral("scan-compare.png"));

    // 通过 asks first while an invoice of the list still waits for review ("存在待审核发票！") and
    // refuses a rejected one; with every invoice 审核通过 it goes straight to the service, marked
    // as a scan review.
    QRect passButton;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(passButton = FindPassButton(grabScreen())).isEmpty(); }))
        << "no 通过 drawn under the invoice list";
    clickAt(passButton.center().x(), passButton.center().y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/doPass") > 0; }))
        << "通过 sent nothing" << (dialogWindow(program.process).isEmpty() ? "" : " and asked first");
    const auto pass = service.requestsFor("/agent/bill/doPass").front();
    EXPECT_EQ(pass.text("bid").value_or(""), std::to_string(bill.bid));
    EXPECT_EQ(pass.text("examineType").value_or(""), "1");
    EXPECT_TRUE(dialogWindow(program.process).isEmpty());

    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace
