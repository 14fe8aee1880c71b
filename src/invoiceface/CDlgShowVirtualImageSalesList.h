#pragma once
// The whole goods list of a VAT invoice, opened from the note on its face: a fixed-size modal
// dialog "货物清单" showing the list as one scrollable sheet.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/GoodsRows.h"

#include <QDialog>

class GoodsListSheetView;

class CDlgShowVirtualImageSalesList : public QDialog
{
    Q_OBJECT
public:
    CDlgShowVirtualImageSalesList(const GoodsRows& goodsRows, const InvoiceInfo& invoice, QWidget* parent);

    // The size the dialog takes: 752 × 463 dialog units at the display scale, within the screen.
    static QSize PreferredSize(double displayScale, const QSize& available);

    GoodsListSheetView* SheetView() const { return m_view; }

    GoodsRows m_vecGoodsRows;
    InvoiceInfo m_invoiceInfo;

private:
    GoodsListSheetView* m_view = nullptr;
};
