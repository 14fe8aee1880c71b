#pragma once
// The demo stand-in, a signed-in agency user and a capture controller over a test host.

#include "CaptureTestHost.h"
#include "admin/SignedInFixture.h"
#include "imaging/CScanFileNamer.h"
#include "invoicecapture/CaptureController.h"
#include "standin/model/ServiceModel.h"
#include "support/Waits.h"

#include <QTest>
#include <algorithm>
#include <memory>

namespace capturetest {

// What the stand-in stored of one invoice, copied out of its model.
struct StoredInvoice {
    int invId = 0;
    int bid = 0;
    bool purchase = false;
    int invoiceType = 0;
    int collectionType = 0;
    std::string invoiceCode, invoiceNumber, billingDate, totalAmount, checkCode, origFileName, val;
};

class CaptureFixture : public admintest::SignedInFixture {
protected:
    void SetUp() override
    {
        admintest::SignedInFixture::SetUp();
        // Names of copies and scans follow this test's clock, whatever an earlier test issued.
        CScanFileNamer::ForgetIssuedNames();
        signIn(admintest::kAdmin);
        for (const StoredInvoice& invoice : stored())
            knownInvoiceId = std::max(knownInvoiceId, invoice.invId);
    }

    // Makes the controller for a host of the family; a bill host works on a bill the user may see.
    CaptureController& useHost(CaptureFamily family)
    {
        controller.reset();
        host = std::make_unique<CaptureTestHost>(family);
        if (family == CaptureFamily::BillInvoiceList)
            host->bill = visibleBill();
        controller = std::make_unique<CaptureController>(*host);
        return *controller;
    }

    int visibleBill()
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            for (const auto* bill : data.bills.all()) {
                if (bill->uid == theCurrentUser.uid || bill->subId == theCurrentUser.uid)
                    return bill->bid;
            }
            return data.bills.all().front()->bid;
        });
    }

    // Every invoice the stand-in holds.
    std::vector<StoredInvoice> stored()
    {
        return server.context().model.read([](const standin::model::ModelData& data) {
            std::vector<StoredInvoice> result;
            for (const auto* invoice : data.invoices.all()) {
                result.push_back({invoice->invId, invoice->bid, invoice->purchase, invoice->invoiceType,
                                  invoice->collectionType, invoice->invoiceCode, invoice->invoiceNumber,
                                  invoice->billingDate, invoice->totalAmount, invoice->checkCode,
                                  invoice->origFileName, invoice->val});
            }
            return result;
        });
    }
    // The invoices stored since the test began.
    std::vector<StoredInvoice> added()
    {
        std::vector<StoredInvoice> fresh;
        for (const StoredInvoice& invoice : stored()) {
            if (invoice.invId > knownInvoiceId)
                fresh.push_back(invoice);
        }
        std::sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.invId < b.invId; });
        return fresh;
    }

    // Lets the queued completions run until no worker is left.
    bool waitForWorkers()
    {
        return testsupport::WaitUntil([this] { return controller->m_nRunningWorkers == 0; });
    }

    std::unique_ptr<CaptureTestHost> host;
    std::unique_ptr<CaptureController> controller;
    int knownInvoiceId = 0;
};

}  // namespace capturetest
