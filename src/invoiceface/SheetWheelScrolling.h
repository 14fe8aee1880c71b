#pragma once
// Scroll bars of the drawn sheets and forms, moved by mouse wheels and touchpads in proportion
// to the turn.

class QScrollBar;
class QWheelEvent;

// Moves the bar by pixelsPerNotch for every 120 units of the event's vertical angle (a touchpad's
// smaller steps move in proportion), within the bar's range. False when the event turns nothing
// vertically, so the caller can let it travel on.
bool ScrollSheetByWheel(QScrollBar& bar, const QWheelEvent& event, int pixelsPerNotch);
