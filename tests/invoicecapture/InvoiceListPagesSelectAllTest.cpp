// 所有页全选 on both invoice-list pages, the purchase page and the management page, against the
// demo stand-in: the pages share one rule for a run that was stopped before it began.

#include "PurchasePageFixture.h"

#include "invoicemanage/CViewBillManage.h"
#include "shell/ForegroundJobs.h"
#include "support/Waits.h"
#include "uikit/CDlgWaitingImg.h"

#include <QCheckBox>

#include <functional>

using namespace purchasetest;

namespace {

// One of the two pages, built, shown and set up as the switcher does it.
struct OpenedPage
{
    std::unique_ptr<QWidget> widget;
    InvoiceListPageBase* list = nullptr;
    QCheckBox* allPagesBox = nullptr;
    // A click in the first column of the row: its tick flips and the selection follows.
    std::function<void(int row)> tickRow;
};

OpenedPage OpenPurchasePage()
{
    auto page = std::make_unique<CViewBillInputPurchase>(nullptr, nullptr);
    CViewBillInputPurchase& shown = *page;
    page->resize(1400, 900);
    page->show();
    page->OnInitialUpdate();
    return {std::move(page), &shown, static_cast<QCheckBox*>(shown.control(CViewBillInputPurchase::CheckAllPages)),
            [&shown](int row) { shown.OnNMClickList(row, 0); }};
}

OpenedPage OpenManagementPage()
{
    auto page = std::make_unique<CViewBillManage>(nullptr, nullptr);
    CViewBillManage& shown = *page;
    page->resize(1600, 900);
    page->show();
    page->OnInitialUpdate();
    return {std::move(page), &shown, static_cast<QCheckBox*>(shown.control(CViewBillManage::CheckAllPages)),
            [&shown](int row) { shown.OnNMClickList(row, 0); }};
}

std::vector<int> Ids(const std::vector<InvoiceInfo>& invoices)
{
    std::vector<int> ids;
    for (const InvoiceInfo& invoice : invoices) ids.push_back(invoice.invId);
    return ids;
}

using InvoiceListPagesSelectAllTest = PurchasePageTest;

// A run stopped before its worker began (here: started while the session is ending, which stops
// every run as ESC does) reads nothing, and the selection stays what it was on both pages, its
// invoices of other pages included; the box follows that selection, and the waiting animation is
// gone.
TEST_F(InvoiceListPagesSelectAllTest, ARunStoppedBeforeItBeganKeepsTheSelectionOnBothPages)
{
    addPassed(60);  // two pages of the purchase list; the demo's management list has two already
    struct Case
    {
        const char* page;
        std::function<OpenedPage()> open;
    };
    for (const Case& c : {Case{"发票管理", OpenManagementPage}, Case{"purchase page", OpenPurchasePage}}) {
        SCOPED_TRACE(c.page);
        OpenedPage page = c.open();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page.list).pageInvoices().size() >= 2; }));
        ASSERT_GE(Peek(*page.list).pageCount(), 2);
        // The selection spans pages: an invoice of page 1 stays chosen while page 2 is shown.
        page.tickRow(1);
        const std::vector<int> chosen = Ids(Peek(*page.list).checkedInvoices());
        ASSERT_EQ(chosen, std::vector<int>{Peek(*page.list).pageInvoices()[1].invId});
        page.list->OnBnClickedNextPage();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page.list).currentPage() == 2; }));
        ASSERT_EQ(Ids(Peek(*page.list).checkedInvoices()), chosen);

        ForegroundJobs::StopAll();
        page.allPagesBox->click();
        ForegroundJobs::Resume();

        EXPECT_EQ(Ids(Peek(*page.list).checkedInvoices()), chosen);
        for (int row = 0; row < Peek(*page.list).list()->GetItemCount(); ++row)
            EXPECT_FALSE(Peek(*page.list).list()->GetCheck(row)) << row;
        EXPECT_FALSE(page.allPagesBox->isChecked());
        EXPECT_FALSE(Peek(*page.list).waitingDialog()->isVisible());
    }
}

}  // namespace
