#pragma once
// The demo cashier (13900000005) in the real program under Xvfb on 我的报销单: his second
// company's current month opened in the bill tree, a bill of it loaded by its row, what the
// program sent and the stand-in's bills and invoices.

#include "MyReimburseScreenPlaces.h"
#include "shell/DemoUserEndToEnd.h"

#include "standin/model/Bills.h"
#include "standin/model/ServiceModel.h"
#include "support/Waits.h"

#include <QDate>

namespace e2etest {

// The bill form view's 提交 / 编辑 button and the print button beside it.
inline const QPoint kSubmitButton(1808, 212);
inline const QPoint kPrintButton(1882, 212);

class CashierEndToEndTest : public DemoUserEndToEndTest
{
protected:
    size_t count(const std::string& path) const { return service.requestsFor(path).size(); }
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto requests = service.requestsFor(path);
        return requests.empty() ? "<none>" : requests.back().text(field).value_or("<none>");
    }
    standin::model::Bill bill(int bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* found = data.bills.find(bid);
            return found ? *found : standin::model::Bill();
        });
    }
    // The bill's own invoices (no attachments), oldest first.
    std::vector<standin::model::Invoice> invoicesOf(int bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            std::vector<standin::model::Invoice> found;
            for (const standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->bid == bid && invoice->invoiceType != invoicekind::kAttachment)
                    found.push_back(*invoice);
            return found;
        });
    }

    // Signs the cashier in and opens the current month of his second company; false when the
    // program did not get there.
    bool openCashiersMonth(ChildProcess& program)
    {
        if (!signInAsDemoUser(program, QStringLiteral("13900000005"))) return false;
        if (!testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > 0; })) return false;
        clickAt(kSecondCompany.x(), kSecondCompany.y());
        if (!testsupport::WaitUntil([&] { return lastSent("/agent/bill/getBill", "orgId") == std::to_string(kSecondCompanyId); }))
            return false;
        return openFirstMonth();
    }
    // Once the company's months are listed: opens the first one and waits for its bills.
    bool openFirstMonth()
    {
        return waitForStill() && clickAndWaitForRedrawn(kFirstMonthExpander, kBillsUnderFirstMonth);
    }
    // Clicks the bill in that row under the opened month; its id once it was loaded, else 0.
    int openBill(int row)
    {
        const size_t reads = count("/agent/bill/invoice/getReim");
        clickAt(kFirstBill.x(), kFirstBill.y() + row * kBillRowHeight);
        if (!testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; })) return 0;
        if (!waitForStill()) return 0;  // the form and the preview are drawn
        return std::atoi(lastSent("/agent/bill/invoice/getReim", "bid").c_str());
    }
    void closeProgram(ChildProcess& program)
    {
        clickAt(kMainWindowClose.x(), kMainWindowClose.y());
        program.process.waitForFinished(testsupport::kPatientMs);
    }
};

}  // namespace e2etest
