// Printing of the invoice detail dialog: the invoice picture at its paper size, the voucher
// over the printable area and each attachment at its physical size, one page each, on the
// printer the user chooses.

#include "invoicemanage/CCDlgBillManageModify.h"

#include "export/InvoiceFilesPrint.h"
#include "export/PrintComposer.h"
#include "imaging/CRawImage.h"

#include <QPainter>

void CCDlgBillManageModify::DrawPrintImage(QPainter& painter, const QRect& box)
{
    if (m_pPrintImage) PrintComposer::DrawPicture(painter, *m_pPrintImage, box);
}

void CCDlgBillManageModify::OnBnClickedPrint()
{
    emit printRequested();
    InvoiceFilesPrint::Run(this, m_invoice, TakesAttachments(), m_pPrintImage,
                           [this](QPainter& painter, const QRect& box) { DrawPrintImage(painter, box); });
}
