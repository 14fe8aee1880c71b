/*
 * Hosts the face renderer in a widget: it passes on the invoice and the widget's size, paints
 * through it, and opens the goods list when its area is clicked.
 */
#include "invoiceface/CPageBillManageShowVirtualImage.h"

#include "invoiceface/CDlgShowVirtualImageSalesList.h"

#include <QMouseEvent>
#include <QPainter>

CPageBillManageShowVirtualImage::CPageBillManageShowVirtualImage(QWidget* parent) : QWidget(parent)
{
    m_renderer.SetHostRect(rect());
}

void CPageBillManageShowVirtualImage::SetInvoiceInfo(const InvoiceInfo& invoice)
{
    m_renderer.SetInvoiceInfo(invoice);
    update();
}

void CPageBillManageShowVirtualImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    m_renderer.DrawInvoiceFace(painter, rect(), false);
}

void CPageBillManageShowVirtualImage::resizeEvent(QResizeEvent* event)
{
    // The renderer keeps its own host rectangle, so it must follow each resize.
    m_renderer.SetHostRect(rect());
    QWidget::resizeEvent(event);
}

void CPageBillManageShowVirtualImage::mousePressEvent(QMouseEvent* event)
{
    // A click on the area's outermost pixels does not count, as containsStrictly leaves out the
    // edge.
    if (event->button() == Qt::LeftButton && m_renderer.m_rtGoodsList.containsStrictly(event->position().toPoint()))
        ShowGoodsList();
    QWidget::mousePressEvent(event);
}

void CPageBillManageShowVirtualImage::ShowGoodsList()
{
    CDlgShowVirtualImageSalesList dialog(m_renderer.m_vecGoodsRows, m_renderer.m_invoiceInfo, window());
    // Blocks until the dialog closes; only then does the press reach QWidget.
    dialog.exec();
}
