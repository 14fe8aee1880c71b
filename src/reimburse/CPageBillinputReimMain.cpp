#include "reimburse/CPageBillinputReimMain.h"

#include "invoiceface/AmountToChMoney.h"
#include "invoiceface/SheetWheelScrolling.h"
#include "reimburse/GeneralFormRenderer.h"
#include "reimburse/MeasuringFaceCanvas.h"
#include "reimburse/StaticTextFaceCanvas.h"
#include "reimburse/TravelFormRenderer.h"
#include "reimburse/VisibleAreaFaceCanvas.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

CPageBillinputReimMain::CPageBillinputReimMain(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    verticalScrollBar()->setSingleStep(kLineStep);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    m_edit = new QLineEdit(viewport());
    m_edit->hide();
    m_focusParking = new QLineEdit(viewport());
    m_focusParking->setGeometry(-100, -100, 50, 50);
    for (QObject* watched : {static_cast<QObject*>(this), static_cast<QObject*>(viewport()),
                             static_cast<QObject*>(m_edit), static_cast<QObject*>(m_focusParking)})
        watched->installEventFilter(this);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        RefreshEditCells();
        viewport()->update();
    });
}

CPageBillinputReimMain::~CPageBillinputReimMain() = default;

void CPageBillinputReimMain::SetBill(ReimbBillInfo bill)
{
    m_figures.SetBill(std::move(bill));
    UpdateScrollRange();
    RefreshEditCells();
    viewport()->update();
}

QString CPageBillinputReimMain::AmountToChMoney(double amount)
{
    return ::AmountToChMoney(amount);
}

void CPageBillinputReimMain::UpdateScrollRange()
{
    const int unit = viewport()->width() / 35;
    if (m_figures.Bill().reimbursementTypeCode == ReimbFormFigures::kGeneralReimbursementType) {
        const int rows = std::max(6, static_cast<int>(m_figures.FeeRows().size()));
        m_nContentHeight = static_cast<int>((rows + 15) * unit * 1.3);
    } else {
        const BillInfo& info = m_figures.Bill().billInfo;
        const int rows = std::max({6, static_cast<int>(info.allopatry.size()), static_cast<int>(info.fee.size())});
        m_nContentHeight = (rows + 13) * static_cast<int>(unit * 1.5);
    }
    m_nPageHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, m_nPageHeight));
    bar->setRange(0, std::max(0, m_nContentHeight - m_nPageHeight));
}

ReimbFormLayout CPageBillinputReimMain::DrawGeneralForm(FaceCanvas& canvas, const QRect& rect) const
{
    return GeneralFormRenderer::Draw(canvas, m_figures, FaceRect::fromQRect(rect), verticalScrollBar()->value());
}

ReimbFormLayout CPageBillinputReimMain::DrawTravelForm(FaceCanvas& canvas, const QRect& rect) const
{
    return TravelFormRenderer::Draw(canvas, m_figures, FaceRect::fromQRect(rect), verticalScrollBar()->value());
}

ReimbFormLayout CPageBillinputReimMain::DrawForm(FaceCanvas& canvas, const QRect& rect) const
{
    return m_figures.IsTravelForm() ? DrawTravelForm(canvas, rect) : DrawGeneralForm(canvas, rect);
}

void CPageBillinputReimMain::RefreshEditCells()
{
    MeasuringFaceCanvas measuring(m_fonts);
    m_mapEditCells = DrawForm(measuring, viewport()->rect()).editCells;
}

void CPageBillinputReimMain::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    StaticTextFaceCanvas canvas(painter, m_fonts, m_texts);
    VisibleAreaFaceCanvas visible(canvas, event->rect());
    DrawForm(visible, viewport()->rect());
}

void CPageBillinputReimMain::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    RefreshEditCells();
}

void CPageBillinputReimMain::wheelEvent(QWheelEvent* event)
{
    if (ScrollSheetByWheel(*verticalScrollBar(), *event, kWheelNotchPixels))
        event->accept();
    else
        event->ignore();
}

bool CPageBillinputReimMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FilterKey(static_cast<const QKeyEvent&>(*event))) {
        // Accepted, so the key does not travel on to the editor's parents.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool CPageBillinputReimMain::FilterKey(const QKeyEvent& key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (enter && (key.modifiers() & Qt::ControlModifier)) {
        emit HotkeyRelayed(kRelayModifier, kRelayEnter);
        return true;
    }
    return enter || key.key() == Qt::Key_Escape;
}
