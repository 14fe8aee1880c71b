#pragma once
// A widget hosting an InvoiceFaceRenderer: paints the kept record into its window over the
// window colour and opens the goods list when the VAT face's note is pressed; a click elsewhere
// on it is told, for a host that shows the face larger.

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

    // The kept record's face drawn at its kind's paper size at 300 dpi, as exports draw it, inside
    // the blank border a printed face keeps round it.
    QImage PaperPicture() const;

signals:
    // Pressed and released with the left button in place, not on the goods list's note.
    void clicked();

protected:
    InvoiceFaceWidget(FaceVariant variant, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    InvoiceFaceRenderer m_renderer;
    QPoint m_pressedAt;
    bool m_pressed = false;  // the left button went down here, off the note
};
