#pragma once
// The demo finance user (13900000002) in the real program under Xvfb on 发票管理: the page
// queried and the first rows of its list ticked.

#include "shell/DemoUserEndToEnd.h"
#include "support/Waits.h"

namespace e2etest {

// Places on the 1920x1080 screen of the finance user's main window.
inline const QPoint kInvoiceManageButton(312, 78);
inline const QPoint kQueryButton(1776, 167);
inline const QPoint kFirstRowCheckBox(492, 275);
inline constexpr int kInvoiceRowHeight = 24;

class FinanceUserEndToEndTest : public DemoUserEndToEndTest
{
protected:
    size_t invoiceQueries() const { return service.requestsFor("/agent/invoice/getInvoices").size(); }

    // Signs the finance user in, opens 发票管理 and queries it; false when the page did not ask.
    bool queryInvoices(ChildProcess& program)
    {
        if (!signInAsDemoUser(program, QStringLiteral("13900000002"))) return false;
        clickAt(kInvoiceManageButton.x(), kInvoiceManageButton.y());
        if (!testsupport::WaitUntil([&] { return invoiceQueries() >= 1; }) || !waitForStill()) return false;
        clickAt(kQueryButton.x(), kQueryButton.y());
        if (!testsupport::WaitUntil([&] { return invoiceQueries() >= 2; })) return false;
        return waitForStill();
    }
    void tickFirstRows(int rows)
    {
        for (int row = 0; row < rows; ++row)
            clickAt(kFirstRowCheckBox.x(), kFirstRowCheckBox.y() + row * kInvoiceRowHeight);
    }
};

}  // namespace e2etest
