#include "review/CDlgExpenseManageInvoiceReject.h"

#include "review/ReviewInvoiceFiles.h"

// 另存为 and 打印 of the shown invoice's files; attachments only in the browse review.

void CDlgExpenseManageInvoiceReject::OnBnClickedSaveAs()
{
    ReviewInvoiceFiles(this).OnSaveAs(m_invoice, m_nReviewMode);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPrint()
{
    ReviewInvoiceFiles(this).OnPrint(m_invoice, m_nReviewMode);
}
