#include "review/CViewExpenseManageMainTable.h"

#include "reimburse/CPageBillinputReimMain.h"

CViewExpenseManageMainTable::CViewExpenseManageMainTable(QWidget* parent) : ReviewSheetHost(parent)
{
    m_page = new CPageBillinputReimMain;
    Host(m_page);
}

void CViewExpenseManageMainTable::SetBill(ReimbBillInfo bill)
{
    if (TakeBill(bill))
        m_page->SetBill(std::move(bill));
}

void CViewExpenseManageMainTable::AfterLayout()
{
    m_page->UpdateScrollRange();
}
