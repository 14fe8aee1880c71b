#pragma once
// Scrolling a card grid by itself while a dragged card nears its upper edge or leaves it below.

// Whether the cursor (global y) lies in the upper 6 % band of the view or above it, or below the
// view, for a view whose client area starts at global y `top` and is `height` pixels high.
bool IsInAutoScrollZone(int cursorY, int top, int height);

// The scroll position one tick moves to: up by a fifth of the cursor's distance into the upper
// band (truncated), down by a fifth of its distance below the view (integer division); the
// current position when the cursor lies in neither zone.
int AutoScrollPosition(int current, int cursorY, int top, int height);
