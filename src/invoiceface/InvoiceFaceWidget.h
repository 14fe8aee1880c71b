#pragma once
// A widget hosting an InvoiceFaceRenderer: paints the kept record into its window over the
// window colour and opens the goods list when the VAT face's note is pressed.

#include "invoiceface/InvoiceFaceRenderer.h"

#include <QWidget>

class InvoiceFaceWidget : public QWidget
{
    Q_OBJECT
public:
    // Keeps a copy of the record, splits its goods lines and repaints.
    void SetInvoiceInfo(const InvoiceInfo& invoice);

    InvoiceFaceRenderer& Renderer() { return m_renderer; }
    const InvoiceFaceRenderer& Renderer() const { return m_renderer; }

protected:
    InvoiceFaceWidget(FaceVariant variant, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    InvoiceFaceRenderer m_renderer;
};
