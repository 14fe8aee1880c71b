#include "review/CViewExpenseManageMainTable.h"

#include "review/ReviewFormPage.h"

CViewExpenseManageMainTable::CViewExpenseManageMainTable(QWidget* parent) : ReviewSheetHost(parent)
{
    m_page = new ReviewFormPage;
    Host(m_page);
}

CPageBillinputReimMain* CViewExpenseManageMainTable::Page() const
{
    return m_page;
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

double CViewExpenseManageMainTable::UsefulSheetUnits() const
{
    // The company and the bill's name, the lines about the bill, the table's header and its first
    // two rows: some nine units on the general form, a little less on the travel form.
    return 9.5;
}

int CViewExpenseManageMainTable::WholeHeightAt(int hostWidth) const
{
    return m_page->WholeFormHeightAt(SheetWidthAt(hostWidth)) + ChromeHeightAt(hostWidth);
}
