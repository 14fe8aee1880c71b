// The purchase page in the real main frame with the live services against the demo stand-in: a
// demo user finds purchase invoices waiting, scans SANE's test feeder and sees the scanned pages
// join the list as the page polls (kept as "purchase-page.png"), then stores a verified and a
// manually reviewed invoice (kept as "purchase-putin.png").

#include "admin/SignedInFixture.h"
#include "foundation/CGlobalConfig.h"
#include "invoicecapture/CViewBillInputPurchase.h"
#include "invoicecapture/CaptureController.h"
#include "invoicecapture/InvoiceCapturePages.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/LiveShellServices.h"
#include "shell/PageRegistry.h"
#include "support/InvoiceListPagePeer.h"
#include "support/SaneTestBackend.h"
#include "support/TestPaths.h"
#include "support/Waits.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CheckResultPanel.h"

#include <QDir>
#include <QTest>

#include <algorithm>

namespace {

using testsupport::Peek;

class PurchasePageInFrame : public admintest::SignedInFixture
{
protected:
    static void SetUpTestSuite() { testsupport::UseSaneTestFolder(); }

    void SetUp() override
    {
        admintest::SignedInFixture::SetUp();
        testsupport::ConfigureSaneTestBackend(1);
        theConfig.m_ScanPara = ScanPara{};
        theConfig.m_nIsSaveImage = 0;
        invoicecapture::RegisterInvoiceCapturePages();
    }
    void TearDown() override
    {
        PageRegistry::Instance().remove(PagePurchaseInput);
        admintest::SignedInFixture::TearDown();
    }
};

TEST_F(PurchasePageInFrame, ADemoUserScansIntoTheWaitingPurchaseInvoices)
{
    signIn(admintest::kCashier);
    LiveShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.setGeometry(0, 0, 1600, 900);
    frame.show();
    frame.SwitchPage(PagePurchaseInput, 0);
    auto* page = frame.findChild<CViewBillInputPurchase*>();
    ASSERT_NE(page, nullptr);
    page->SetPollIntervals(300, 300);

    // The demo user's purchase invoices are there at once, each check state among them.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetItemCount() >= 4; }));
    std::set<int> states;
    for (const InvoiceInfo& invoice : Peek(*page).pageInvoices()) states.insert(invoice.examineStateCode);
    for (int state : {1, 2, 3, 5}) EXPECT_TRUE(states.count(state)) << state;
    EXPECT_FALSE(page->checkPanel().Buttons().empty());
    const int waiting = Peek(*page).total();

    // The feeder's ten pages are uploaded and come into the list while the page polls.
    page->capture().OnBnClickedScanner();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !page->capture().m_bScanning; }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).total() == waiting + 10; })) << Peek(*page).total();
    ASSERT_TRUE(testsupport::WaitForStill([&] { return frame.grab().toImage(); })) << "the page kept changing";

    const QString folder = QDir(testpaths::BinDir()).absoluteFilePath(QStringLiteral("../e2e-screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(frame.grab().save(QDir(folder).absoluteFilePath(QStringLiteral("purchase-page.png"))));

    // One verified and one manually reviewed invoice are stored; they leave the list.
    page->SetPollIntervals(60000, 60000);
    std::vector<int> stored;
    for (int state : {2, 3}) {
        const auto& shown = Peek(*page).pageInvoices();
        const auto found = std::find_if(shown.begin(), shown.end(),
                                        [state](const InvoiceInfo& invoice) { return invoice.examineStateCode == state; });
        ASSERT_NE(found, shown.end()) << state;
        stored.push_back(found->invId);
        page->OnNMClickList(int(found - shown.begin()), 0);
    }
    const int before = Peek(*page).total();
    QTest::mouseClick(page->control(CViewBillInputPurchase::ButtonPutIn), Qt::LeftButton);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(messages.texts().back(), QStringLiteral("入库成功2张！"));
    EXPECT_EQ(Peek(*page).total(), before - 2);
    for (const InvoiceInfo& invoice : Peek(*page).pageInvoices())
        EXPECT_EQ(std::count(stored.begin(), stored.end(), invoice.invId), 0);
    ASSERT_TRUE(testsupport::WaitForStill([&] { return frame.grab().toImage(); })) << "the page kept changing";
    EXPECT_TRUE(frame.grab().save(QDir(folder).absoluteFilePath(QStringLiteral("purchase-putin.png"))));
    page->stopJobs();
}

}  // namespace
