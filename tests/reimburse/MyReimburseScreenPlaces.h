#pragma once
// Places on the demo cashier's 1920x1080 main window showing 我的报销单: the second company, the
// expander of the first month, the first bill under it and the height of a row of the bill tree.

#include <QPoint>
#include <QRect>

namespace e2etest {

inline const QPoint kSecondCompany(132, 262);
inline const QPoint kFirstMonthExpander(254, 236);
inline const QPoint kFirstBill(370, 262);
inline constexpr int kBillRowHeight = 26;
// Where the bills of the first month appear when it is opened.
inline const QRect kBillsUnderFirstMonth(kFirstMonthExpander.x() - 20, kFirstMonthExpander.y() + 13, 300, 4 * kBillRowHeight);
// The id of the second company in the demo set.
inline constexpr int kSecondCompanyId = 103;

}  // namespace e2etest
