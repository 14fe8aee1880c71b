/*
 * Keeps the bill and its invoice records, which SetBill replaces together so that both belong to
 * the same bill, and announces either review mode through one signal, reviewStarted: true for
 * scanning, false for browsing.
 */
#include "reimburse/CViewExpenseManageList.h"

#include "reimburse/CDlgExpenseMgrWorkArea.h"

CViewExpenseManageList::CViewExpenseManageList(QWidget* parent) : QWidget(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    CDlgExpenseMgrWorkArea::InstallPaneKeys(this);
}

void CViewExpenseManageList::SetBill(ReimbBillInfo bill, std::vector<InvoiceInfo> allInvoices)
{
    m_bill = std::move(bill);
    m_vecAllInvoices = std::move(allInvoices);
}

void CViewExpenseManageList::OnStartScanReview()
{
    emit reviewStarted(true);
}

void CViewExpenseManageList::OnStartBrowseReview()
{
    emit reviewStarted(false);
}

void CViewExpenseManageList::ShowReviewDialog(bool)
{
}
