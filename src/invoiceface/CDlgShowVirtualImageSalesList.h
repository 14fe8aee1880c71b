#pragma once
// The whole goods list of a VAT invoice, opened from the note on its face: a fixed-size modal
// dialog "货物清单" showing the list as one scrollable sheet.

#include "foundation/InvoiceInfo.h"
#include "invoiceface/GoodsRows.h"

#include <QDialog>
#include <QRect>

class QPainter;

class GoodsListSheetView;

class CDlgShowVirtualImageSalesList : public QDialog
{
    Q_OBJECT
public:
    CDlgShowVirtualImageSalesList(const GoodsRows& goodsRows, const InvoiceInfo& invoice, QWidget* parent);

    // The size the dialog takes: 752 × 463 dialog units at the display scale, within the screen.
    static QSize PreferredSize(double displayScale, const QSize& available);

    GoodsListSheetView* SheetView() const { return m_view; }

    // Draws the whole sheet of m_vecGoodsRows and m_invoiceInfo, laid out for rect, from rect's
    // top-left corner down, then keeps its height in m_nContentHeight and rect's in m_nPageHeight.
    // The painter needs room for m_nContentHeight pixels below that corner.
    void DrawSalesList(QPainter& painter, QRect rect);

    GoodsRows m_vecGoodsRows;
    InvoiceInfo m_invoiceInfo;
    int m_nContentHeight = 0;
    int m_nPageHeight = 0;

private:
    GoodsListSheetView* m_view = nullptr;
};
