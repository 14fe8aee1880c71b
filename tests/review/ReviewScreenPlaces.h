#pragma once
// Places on the demo finance user's 1920x1080 main window: the toolbar button of 报销单审核, and
// the first row of the page's query list with the height of its rows.

#include <QPoint>

namespace e2etest {

inline const QPoint kReviewButton(188, 78);
inline const QPoint kFirstQueryRow(900, 282);
inline constexpr int kQueryRowHeight = 24;

}  // namespace e2etest
