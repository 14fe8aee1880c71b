#include "invoiceface/InvoiceFaceWidget.h"

#include "invoiceface/CDlgShowVirtualImageSalesList.h"
#include "invoiceface/FacePaperSize.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

InvoiceFaceWidget::InvoiceFaceWidget(FaceVariant variant, QWidget* parent) : QWidget(parent), m_renderer(variant)
{
    m_renderer.SetHostRect(rect());
}

void InvoiceFaceWidget::SetInvoiceInfo(const InvoiceInfo& invoice)
{
    m_renderer.SetInvoiceInfo(invoice);
    update();
}

void InvoiceFaceWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    m_renderer.DrawInvoiceFace(painter, rect(), false);
}

void InvoiceFaceWidget::resizeEvent(QResizeEvent* event)
{
    m_renderer.SetHostRect(rect());
    QWidget::resizeEvent(event);
}

QImage InvoiceFaceWidget::PaperPicture() const
{
    constexpr int kPaperDpi = 300;
    // Drawn to the picture's very edge, the faces that write their lines from their left side
    // (the roll invoice's) had the first strokes of every line under the frame a viewer draws
    // round a picture. A border of 3 mm stays white whatever the viewer shows the picture at.
    constexpr double kPaperBorderInches = 3.0 / 25.4;
    InvoiceFaceRenderer renderer = m_renderer;
    return renderer.RenderImage(FacePaperSize(m_renderer.m_invoiceInfo.invoiceTypeCode).pixelsAt(kPaperDpi),
                                static_cast<int>(kPaperBorderInches * kPaperDpi));
}

void InvoiceFaceWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (event->button() == Qt::LeftButton && m_renderer.m_rtGoodsList.containsStrictly(event->position().toPoint())) {
        CDlgShowVirtualImageSalesList dialog(m_renderer.m_vecGoodsRows, m_renderer.m_invoiceInfo, window());
        dialog.exec();
    } else if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressedAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void InvoiceFaceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = event->button() == Qt::LeftButton && m_pressed &&
                       (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance();
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
