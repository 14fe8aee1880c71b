/*
 * Shows a goods list in a dialog and can also draw the same list on any painter. The dialog keeps
 * the rows and the invoice as members, and both the view and DrawSalesList are given these. Its
 * size is fixed once, at construction.
 */
#include "invoiceface/CDlgShowVirtualImageSalesList.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/GoodsListSheetView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

CDlgShowVirtualImageSalesList::CDlgShowVirtualImageSalesList(const GoodsRows& goodsRows, const InvoiceInfo& invoice,
                                                             QWidget* parent)
    : QDialog(parent), m_vecGoodsRows(goodsRows), m_invoiceInfo(invoice)
{
    setWindowTitle(QStringLiteral("货物清单"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new GoodsListSheetView(m_vecGoodsRows, m_invoiceInfo, this);
    layout->addWidget(m_view);

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen the unscaled size stands in as the limit.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1128, 752);
    setFixedSize(PreferredSize(theCommonTool.GetDpiScale(), available));
}

QSize CDlgShowVirtualImageSalesList::PreferredSize(double displayScale, const QSize& available)
{
    const QSize wanted(static_cast<int>(std::lround(1128 * displayScale)), static_cast<int>(std::lround(752 * displayScale)));
    // Each side is limited on its own: scale 1.5 wants 1692 × 1128, which 1600 × 1200 available
    // cuts to 1600 × 1128.
    return wanted.boundedTo(available);
}

void CDlgShowVirtualImageSalesList::DrawSalesList(QPainter& painter, QRect rect)
{
    const GoodsListSheet sheet(m_vecGoodsRows, m_invoiceInfo, rect.size());
    painter.save();
    // The sheet is painted from its own origin, so the painter is moved to rect's corner first;
    // save and restore keep that shift from the caller.
    painter.translate(rect.topLeft());
    sheet.Paint(painter, 0, QRect(0, 0, sheet.Width(), sheet.ContentHeight()));
    painter.restore();
    m_nContentHeight = sheet.ContentHeight();
    m_nPageHeight = sheet.PageHeight();
}
