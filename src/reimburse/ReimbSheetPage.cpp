#include "reimburse/ReimbSheetPage.h"

#include "invoiceface/SheetWheelScrolling.h"
#include "foundation/CCommonTool.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CellHeightFont.h"
#include "uikit/ReportListSizing.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ReimbSheetPage::ReimbSheetPage(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(kLineStep);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(kLineStep);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    StopEnterAndEscapeAt(this);
    StopEnterAndEscapeAt(viewport());

    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                      [this] { emit HotkeyRelayed(kRelayModifier, kRelayEnter); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void ReimbSheetPage::StopEnterAndEscapeAt(QObject* widget)
{
    widget->installEventFilter(this);
}

void ReimbSheetPage::SetSmallestTextShare(double share)
{
    m_smallestTextShare = share;
    UpdateSidewaysRange();
}

int ReimbSheetPage::ReadableSheetWidth() const
{
    if (m_smallestTextShare <= 0)
        return 0;
    // A line as tall as the invoice lists' beside the sheet. The cell is truncated from share ×
    // unit, the unit from the inner width / 35, and the inner width is a little over nine tenths
    // of the sheet's.
    const int line = QFontMetrics(uikit::ScaledListFont(theCommonTool.GetDpiScale())).height();
    int unit = static_cast<int>(line / m_smallestTextShare);
    const auto lineAt = [this](int cellUnit) {
        const int cell = static_cast<int>(m_smallestTextShare * cellUnit);
        return QFontMetrics(uikit::FontByCellHeight(QStringLiteral("宋体"), cell)).height();
    };
    // A cell asked for a height draws lines a pixel or two lower: grown until they are not.
    for (int step = 0; step < 20 && lineAt(unit) < line; ++step)
        ++unit;
    return static_cast<int>(std::ceil(35 * unit / 0.9)) + 2;
}

QRect ReimbSheetPage::SheetRect() const
{
    const int width = std::max(viewport()->width(), ReadableSheetWidth());
    return QRect(-horizontalScrollBar()->value(), 0, width, viewport()->height());
}

void ReimbSheetPage::UpdateSidewaysRange()
{
    QScrollBar* bar = horizontalScrollBar();
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setRange(0, std::max(0, ReadableSheetWidth() - viewport()->width()));
}

void ReimbSheetPage::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateSidewaysRange();
}

void ReimbSheetPage::wheelEvent(QWheelEvent* event)
{
    if (ScrollSheetByWheel(*verticalScrollBar(), *event, kWheelNotchPixels))
        event->accept();
    else
        event->ignore();
}

bool ReimbSheetPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape) {
            // Accepted, so the key does not travel on to the page's parents.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
