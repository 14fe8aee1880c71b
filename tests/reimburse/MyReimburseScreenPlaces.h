#pragma once
// Places on the demo cashier's 1920x1080 main window showing 我的报销单: the second company, the
// expander of the first month, the first bill under it and the height of a row of the bill tree;
// the toolbar buttons of the page and of its neighbour; the title strip's text;
// the capture buttons over a bill's invoice list and places in the dialogs they open.

#include <QPoint>
#include <QRect>

namespace e2etest {

inline const QPoint kSecondCompany(132, 262);
inline const QPoint kFirstMonthExpander(254, 236);
inline const QPoint kFirstBill(370, 262);
inline constexpr int kBillRowHeight = 26;
// Where the bills of the first month appear when it is opened.
inline const QRect kBillsUnderFirstMonth(kFirstMonthExpander.x() - 20, kFirstMonthExpander.y() + 13, 300, 4 * kBillRowHeight);
// The toolbar buttons of the cashier's 我的报销单 and of the page beside it, 用户管理.
inline const QPoint kMyReimburseButton(66, 78);
inline const QPoint kUserManageButton(188, 78);
// The title strip's text over the right-hand panes (the state stamp beside it left out).
inline const QRect kTitleText(700, 128, 700, 58);
// The id of the second company in the demo set.
inline constexpr int kSecondCompanyId = 103;

// The capture buttons 手动 and 图片 of a bill.
inline const QPoint kManualButton(587, 211);
inline const QPoint kImageButton(655, 211);
// The file name box of the file dialog, from the dialog's bottom-left corner (the dialog's size
// follows the screen; its name and type rows stay at its foot).
inline const QPoint kFileNameInDialog(299, -55);
// 确定 of the bill print-choice dialog, from its corner.
inline const QPoint kPrintChoiceConfirm(1394, 739);

}  // namespace e2etest
