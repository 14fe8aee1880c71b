/*
 * Turns a wheel event's vertical angle into a scroll bar step: with 40 pixels per notch, a turn of
 * 120 lowers the value by 40.
 */
#include "invoiceface/SheetWheelScrolling.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

bool ScrollSheetByWheel(QScrollBar& bar, const QWheelEvent& event, int pixelsPerNotch)
{
    const int turn = event.angleDelta().y();
    if (turn == 0)
        return false;
    const qint64 pixels = static_cast<qint64>(turn) * pixelsPerNotch / 120;
    bar.setValue(static_cast<int>(std::clamp<qint64>(bar.value() - pixels, bar.minimum(), bar.maximum())));
    return true;
}
