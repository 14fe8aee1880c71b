// Closing 发票详情 gives the keyboard back to 发票管理's list with its cursor on the invoice the
// dialog showed, wherever a re-read of the page puts that invoice.
#include "ManagementPageFixture.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "support/KeyboardBackOnList.h"
#include "support/Waits.h"
#include "uikit/ModalDriver.h"

#include <QTest>

using namespace managetest;

namespace {

int RowOf(const std::vector<InvoiceInfo>& shown, int invId)
{
    for (size_t row = 0; row < shown.size(); ++row)
        if (shown[row].invId == invId) return static_cast<int>(row);
    return -1;
}

}  // namespace

TEST_F(ManagementPageTest, AfterTheDetailDialogTheArrowKeysGoOnFromTheOpenedInvoice)
{
    struct Case {
        const char* name;
        std::vector<int> orderAfter;  // the service's order once the dialog changed something
    };
    const Case cases[] = {{"closed unchanged", {}},
                          {"a change re-reads the page in another order", {7, 1, 2, 5, 3, 4, 6}}};
    open(6);
    CListCtrlCl& list = *Peek(*page).list();
    page->activateWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInvoiceOrder({1, 2, 3, 4, 5, 6});
        page->OnBnClickedQuery();
        list.setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list.model()->rowCount() == 6 && list.hasFocus(); }));

        int opened = 0;
        modaldriver::WhenShown<CCDlgBillManageModify>([&](CCDlgBillManageModify* dialog) {
            opened = dialog->m_invoice.invId;
            if (!c.orderAfter.empty()) setInvoiceOrder(c.orderAfter);
            dialog->reject();
        });
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetSubItemRect(2, 2).center());
        ASSERT_EQ(opened, 3);
        const std::vector<InvoiceInfo>& shown = Peek(*page).pageInvoices();
        const int row = RowOf(shown, opened);
        ASSERT_GE(row, 0);
        testsupport::ExpectKeyboardBackOnRow(list, row, page->windowHandle());
    }
}

