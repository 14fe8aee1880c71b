#include "invoiceface/InvoiceFaceWidget.h"

#include "invoiceface/CDlgShowVirtualImageSalesList.h"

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

void InvoiceFaceWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_renderer.m_rtGoodsList.containsStrictly(event->position().toPoint())) {
        CDlgShowVirtualImageSalesList dialog(m_renderer.m_vecGoodsRows, m_renderer.m_invoiceInfo, window());
        dialog.exec();
    }
    QWidget::mousePressEvent(event);
}
