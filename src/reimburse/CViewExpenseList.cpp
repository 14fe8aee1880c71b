#include "reimburse/CViewExpenseList.h"

#include <QPalette>

CViewExpenseList::CViewExpenseList(QWidget* parent) : QWidget(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void CViewExpenseList::SetStateFilter(int nIndex)
{
    m_nStateFilter = nIndex;
}

void CViewExpenseList::SetBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
    update();
}

void CViewExpenseList::UpdateBillKeepInvoices(ReimbBillInfo bill)
{
    std::vector<InvoiceInfo> shown = std::move(m_bill.invoices);
    m_bill = std::move(bill);
    m_bill.invoices = std::move(shown);
}
