// The demo bill waiting for review whose invoice carries attachments, read from the demo stand-in
// as the review navigator reads it: the invoice list under review and its review dialog show and
// count the bill's invoices only, and the attachments still come up as the images of their invoice.

#include "admin/SignedInFixture.h"

#include "review/CDlgExpenseManageInvoiceReject.h"
#include "review/CViewExpenseManageList.h"
#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"
#include "standin/model/ServiceModel.h"
#include "uikit/CListCtrlCl.h"
#include "webservice/InvoiceSortRules.h"
#include "support/Waits.h"

#include <QLabel>
#include <QTest>

#include <map>

namespace {

// The demo's newest bill of the second company waiting for review, built with an invoice of
// every kind the review dialog shows: its month, invoice count, and the invoice binding
// attachments with the number of them.
struct AnnexedBill {
    int bid = 0, orgId = 0, year = 0, month = 0;
    int invoices = 0;
    int annexedInvoice = 0, attachments = 0;
};

class DemoBillReviewTest : public admintest::SignedInFixture
{
protected:
    AnnexedBill annexedBill()
    {
        using namespace standin::model;
        return server.context().model.read([](const ModelData& data) {
            const Bill* newest = nullptr;
            for (const Bill* bill : data.bills.all())
                if (bill->orgId == 102 && bill->state == kWaiting &&
                    (!newest || std::pair(bill->year, bill->month) > std::pair(newest->year, newest->month)))
                    newest = bill;
            if (!newest) return AnnexedBill();
            AnnexedBill found{newest->bid, newest->orgId, newest->year, newest->month};
            std::map<int, int> attachmentsOf;
            for (const Invoice* invoice : data.invoices.all()) {
                if (invoice->bid != newest->bid) continue;
                if (invoice->invoiceType != invoicekind::kAttachment) ++found.invoices;
                else if (!invoice->annexid.empty()) ++attachmentsOf[std::stoi(invoice->annexid)];
            }
            for (const auto& [owner, count] : attachmentsOf) {
                if (count <= found.attachments) continue;
                found.annexedInvoice = owner;
                found.attachments = count;
            }
            return found;
        });
    }
};

TEST_F(DemoBillReviewTest, BoundAttachmentsAreNeitherRowsOfTheReviewListNorCountedByItsDialog)
{
    signIn(admintest::kFinance);
    const AnnexedBill demo = annexedBill();
    // Three invoices, one of them binding two attachments.
    ASSERT_EQ(demo.invoices, 3);
    ASSERT_EQ(demo.attachments, 2);

    std::vector<ReimbBillInfo> bills;
    QString message;
    ASSERT_EQ(theWebClient.GetBill(demo.orgId, QString::number(demo.year), QString::number(demo.month), 0,
                                   QStringLiteral("review"), QString(), bills, message),
              0);
    const auto listed = std::find_if(bills.begin(), bills.end(), [&](const ReimbBillInfo& b) { return b.bid == demo.bid; });
    ASSERT_NE(listed, bills.end());
    ReimbBillInfo bill = *listed;
    std::vector<InvoiceInfo> all;
    const InvoiceOrdering rules = theInvoiceSortRules.ForJob();
    ASSERT_EQ(theWebClient.GetReim(demo.bid, 0, &bill.invoices, &all, &rules), 0);
    EXPECT_EQ(all.size(), size_t(demo.invoices + demo.attachments));

    CViewExpenseManageList list;
    auto owned = std::make_unique<CDlgExpenseManageInvoiceReject>(&list);
    CDlgExpenseManageInvoiceReject* dialog = owned.get();
    list.SetReviewDialog(std::move(owned));
    list.resize(900, 400);
    list.show();
    list.SetBill(bill, all);
    EXPECT_EQ(list.List()->GetItemCount(), 3);

    list.OnStartBrowseReview();
    auto settled = [&] { return testsupport::WaitUntil([&] { return !dialog->IsFetching(); }); };
    ASSERT_TRUE(settled());
    const QLabel* count = qobject_cast<QLabel*>(dialog->Widget(CDlgExpenseManageInvoiceReject::CountLabel));
    EXPECT_TRUE(count->text().endsWith(QStringLiteral(",共3张"))) << count->text().toStdString();

    // Stepping through the bill reaches the invoice that binds them, with them as its further images.
    for (int step = 0; step < demo.invoices && dialog->CurrentInvoice().invId != demo.annexedInvoice; ++step) {
        dialog->OnBnClickedNextInvoice();
        ASSERT_TRUE(settled());
    }
    ASSERT_EQ(dialog->CurrentInvoice().invId, demo.annexedInvoice);
    EXPECT_EQ(dialog->ImageGroup().size(), size_t(1 + demo.attachments));
    list.ShowReviewDialog(false);
}

}  // namespace
