#pragma once
// The whole goods list of a VAT invoice, opened from the note on its face.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/GoodsRows.h"

#include <QDialog>

class CDlgShowVirtualImageSalesList : public QDialog
{
    Q_OBJECT
public:
    CDlgShowVirtualImageSalesList(const GoodsRows& goodsRows, const InvoiceInfo& invoice, QWidget* parent);

    GoodsRows m_vecGoodsRows;
    InvoiceInfo m_invoiceInfo;
};
