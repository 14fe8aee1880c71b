#include "reimburse/CPageBillinputReimDetail.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/CGlobalConfig.h"
#include "invoiceface/QPainterFaceCanvas.h"
#include "reimburse/DetailTableRenderer.h"
#include "reimburse/MeasuringFaceCanvas.h"
#include "reimburse/VisibleAreaFaceCanvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kDateLength = 10;
}

CPageBillinputReimDetail::CPageBillinputReimDetail(QWidget* parent) : ReimbSheetPage(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // The rows' text, a cell of 0.7 unit as the form's content (a name too long for its column
    // smaller), is the table's smallest: fitted to the same pane as the form, both tabs write alike.
    SetFittedTextShare(0.7);
}

void CPageBillinputReimDetail::SetBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
    m_bill.invoices = CountedBillInvoices(std::move(m_bill.invoices));
    if (m_bill.createTime.size() >= kDateLength)
        m_bill.createTime.truncate(kDateLength);
    UpdateContentHeight();
    viewport()->update();
}

int CPageBillinputReimDetail::DrawDetailTable(FaceCanvas& canvas, const QRect& rect) const
{
    return DetailTableRenderer::Draw(canvas, m_bill, theConfig.m_vecTaxRate, FaceRect::fromQRect(rect),
                                     verticalScrollBar()->value());
}

void CPageBillinputReimDetail::UpdateContentHeight()
{
    // Measured at the top of the table, so the range does not depend on where it is scrolled.
    // A page shown whole is as high as its content: the table is measured without the tenth of
    // the page it leaves above it, and the page is the height that leaves a tenth of itself above
    // the table and a tenth under its signature line.
    const int clientHeight = viewport()->height();
    const int sheetWidth = SheetRect().width();
    if (ShownWhole()) {
        m_nContentHeight = static_cast<int>(std::ceil((SignatureTopAt(sheetWidth, 0) + 80) / 0.8));
    } else {
        m_nContentHeight = ScrolledContentHeight(sheetWidth, clientHeight);
        // Scrolled in the page, the blank under the signature line gives way before a bar shows: a
        // bar to scroll white only tells of something cut.
        if (m_nContentHeight > clientHeight && SignatureTopAt(sheetWidth, clientHeight) + 2 * fontMetrics().lineSpacing() <= clientHeight)
            m_nContentHeight = clientHeight;
    }
    m_nPageHeight = clientHeight;
    ApplyScrollRange();
    NoteWholeSheetSize();
}

int CPageBillinputReimDetail::SignatureTopAt(int sheetWidth, int sheetHeight) const
{
    MeasuringFaceCanvas measuring(m_fonts);
    return DetailTableRenderer::Draw(measuring, m_bill, theConfig.m_vecTaxRate,
                                     FaceRect::fromQRect(QRect(0, 0, sheetWidth, sheetHeight)), 0);
}

int CPageBillinputReimDetail::ScrolledContentHeight(int sheetWidth, int clientHeight) const
{
    return static_cast<int>(0.2 * clientHeight + SignatureTopAt(sheetWidth, clientHeight) + 80);
}

int CPageBillinputReimDetail::WholeTableHeightAt(int sheetWidth) const
{
    // The table and the 80 pixels take some seven tenths of the client height; where the table's
    // rows fall as its top moves asks a few pixels more.
    int height = static_cast<int>((SignatureTopAt(sheetWidth, 0) + 80) / 0.7);
    while (ScrolledContentHeight(sheetWidth, height) > height)
        ++height;
    return height;
}

void CPageBillinputReimDetail::ApplyScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, m_nPageHeight));
    bar->setRange(0, std::max(0, m_nContentHeight - m_nPageHeight));
}

void CPageBillinputReimDetail::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    // The viewport paints every pixel itself: where the vertical bar has gone, the room kept
    // for it beside the sheet shows the sheet's white, not what the bar left there.
    painter.fillRect(event->rect(), Qt::white);
    QPainterFaceCanvas canvas(painter, m_fonts);
    VisibleAreaFaceCanvas visible(canvas, event->rect());
    DrawDetailTable(visible, SheetRect());
}

void CPageBillinputReimDetail::resizeEvent(QResizeEvent* event)
{
    ReimbSheetPage::resizeEvent(event);
    UpdateContentHeight();
}

void CPageBillinputReimDetail::SheetWidthChanged()
{
    UpdateContentHeight();
    viewport()->update();
}
