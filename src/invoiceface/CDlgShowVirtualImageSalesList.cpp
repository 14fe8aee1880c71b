#include "invoiceface/CDlgShowVirtualImageSalesList.h"

CDlgShowVirtualImageSalesList::CDlgShowVirtualImageSalesList(const GoodsRows& goodsRows, const InvoiceInfo& invoice,
                                                             QWidget* parent)
    : QDialog(parent), m_vecGoodsRows(goodsRows), m_invoiceInfo(invoice)
{
    setWindowTitle(QStringLiteral("货物清单"));
    setModal(true);
}
