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

int CViewExpenseManageDetailTable::WholeHeightAt(int hostWidth) const
{
    return m_page->WholeTableHeightAt(SheetWidthAt(hostWidth)) + ChromeHeightAt(hostWidth);
}

double CViewExpenseManageDetailTable::UsefulSheetUnits() const
{
    // "报销明细表", the columns' header and the first two rows (or a row and the total).
    return 4.5;
}

int CViewExpenseManageDetailTable::UsefulSheetPixels() const
{
    // The gap under the title.
    return 10;
}
