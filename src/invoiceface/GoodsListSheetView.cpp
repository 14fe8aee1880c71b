/*
 * Lays the sheet out on the first resize that gives the viewport an area; later resizes change
 * only the scroll range. Wheel handling works on the same scroll bar whose value paintEvent passes
 * to the sheet as the top of the part in view.
 */
#include "invoiceface/GoodsListSheetView.h"

#include "invoiceface/SheetWheelScrolling.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

GoodsListSheetView::GoodsListSheetView(GoodsRows rows, InvoiceInfo invoice, QWidget* parent)
    : QAbstractScrollArea(parent), m_rows(std::move(rows)), m_invoice(std::move(invoice))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(kLineStep);
    // Qt no longer clears the viewport before a paint, so paintEvent must cover the whole exposed
    // area, even while there is no sheet.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void GoodsListSheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    if (!m_sheet && !size.isEmpty()) {
        m_sheet.emplace(m_rows, m_invoice, size);
        // The sheet keeps what it needs; the rows are not read again.
        m_rows = {};
    }
    UpdateScrollRange();
}

void GoodsListSheetView::UpdateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(std::max(1, page));
    // A 1200 pixel sheet in a 500 pixel view scrolls from 0 to 700; a sheet shorter than the view
    // gives 0 to 0.
    bar->setRange(0, m_sheet ? std::max(0, m_sheet->ContentHeight() - page) : 0);
}

void GoodsListSheetView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!m_sheet) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    m_sheet->Paint(painter, verticalScrollBar()->value(), event->rect());
}

void GoodsListSheetView::wheelEvent(QWheelEvent* event)
{
    if (ScrollSheetByWheel(*verticalScrollBar(), *event, kWheelNotchPixels))
        event->accept();
    else
        event->ignore();
}
