#include "reimburse/ReimbSheetPage.h"

#include "invoiceface/SheetWheelScrolling.h"
#include "uikit/AcceleratorKeyFilter.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

ReimbSheetPage::ReimbSheetPage(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(kLineStep);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    StopEnterAndEscapeAt(this);
    StopEnterAndEscapeAt(viewport());

    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                      [this] { emit HotkeyRelayed(kRelayModifier, kRelayEnter); });
}

void ReimbSheetPage::StopEnterAndEscapeAt(QObject* widget)
{
    widget->installEventFilter(this);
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
