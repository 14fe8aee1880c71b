#include "review/CViewExpenseManageDetailTable.h"

#include "reimburse/CPageBillinputReimDetail.h"

CViewExpenseManageDetailTable::CViewExpenseManageDetailTable(QWidget* parent) : ReviewSheetHost(parent)
{
    m_page = new CPageBillinputReimDetail;
    Host(m_page);
}

void CViewExpenseManageDetailTable::SetBill(ReimbBillInfo bill)
{
    if (TakeBill(bill))
        m_page->SetBill(std::move(bill));
}
