#include "reimburse/CDlgExpenseManageInvoiceReject.h"

// 另存为 and 打印 of the shown invoice's files.

void CDlgExpenseManageInvoiceReject::OnBnClickedSaveAs()
{
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPrint()
{
}
