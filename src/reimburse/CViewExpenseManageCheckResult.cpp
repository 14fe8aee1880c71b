/*
 * Paints the pane white, keeps the bill and the read-only flag handed in, and passes every relayed
 * key on through hotKeyRelayed unfiltered, even while read-only, so the receiver has to tell the
 * keys apart.
 */
#include "reimburse/CViewExpenseManageCheckResult.h"

#include "reimburse/CDlgExpenseMgrWorkArea.h"

CViewExpenseManageCheckResult::CViewExpenseManageCheckResult(QWidget* parent) : QWidget(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    CDlgExpenseMgrWorkArea::InstallPaneKeys(this);
}

void CViewExpenseManageCheckResult::SetBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
}

void CViewExpenseManageCheckResult::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
}

void CViewExpenseManageCheckResult::OnHotKeyRelay(int wParam, int lParam)
{
    emit hotKeyRelayed(wParam, lParam);
}
