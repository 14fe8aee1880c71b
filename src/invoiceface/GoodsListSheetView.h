#pragma once
// Shows a GoodsListSheet with a vertical scroll bar: 10 pixels a line, one page a page, and
// 500 pixels per wheel notch in proportion to the wheel's turn. The sheet is laid out once, when
// the view first gets its width.

#include "invoiceface/GoodsListSheet.h"

#include <QAbstractScrollArea>
#include <optional>

class GoodsListSheetView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    GoodsListSheetView(GoodsRows rows, InvoiceInfo invoice, QWidget* parent = nullptr);

    // The laid-out sheet; nothing before the view has a size.
    const GoodsListSheet* Sheet() const { return m_sheet ? &*m_sheet : nullptr; }

    static constexpr int kLineStep = 10;
    static constexpr int kWheelNotchPixels = 500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateScrollRange();

    GoodsRows m_rows;
    InvoiceInfo m_invoice;
    std::optional<GoodsListSheet> m_sheet;
};
