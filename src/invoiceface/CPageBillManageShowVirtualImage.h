#pragma once
// The invoice face tab of the detail and review screens: a thin host for an InvoiceFaceRenderer
// that paints the kept record into the widget and opens the goods list when the VAT face's note
// is pressed.

#include "invoiceface/InvoiceFaceRenderer.h"

#include <QWidget>

class CPageBillManageShowVirtualImage : public QWidget
{
    Q_OBJECT
public:
    explicit CPageBillManageShowVirtualImage(QWidget* parent = nullptr);

    // Keeps a copy of the record, splits its goods lines and repaints.
    void SetInvoiceInfo(const InvoiceInfo& invoice);

    InvoiceFaceRenderer& Renderer() { return m_renderer; }
    const InvoiceFaceRenderer& Renderer() const { return m_renderer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowGoodsList();

    InvoiceFaceRenderer m_renderer{FaceVariant::ManagePage};
};
