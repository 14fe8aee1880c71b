#pragma once
// The display scale the report list and the check-box combo read for themselves (every other
// size is scaled by the screens before it reaches a control).

namespace uikit {

// The screen's vertical logical pixels per inch divided by 96; never below 1.0.
double DisplayScale();

}  // namespace uikit
