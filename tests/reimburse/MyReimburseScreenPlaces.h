#pragma once
// Places on the demo cashier's 1920x1080 main window showing 我的报销单: the second company and
// the height of a row of the bill tree; the toolbar buttons of the page and of its neighbour; the
// title strip's text; the faces by which the bill tree's months and the capture buttons over a
// bill's invoice list are found (the page plans the navigator's and the list's columns for the
// screen and the bill shown, so they move with it); places in the dialogs the buttons open.

#include <QPoint>
#include <QRect>
#include <QRgb>

namespace e2etest {

inline const QPoint kSecondCompany(132, 262);
inline constexpr int kBillRowHeight = 26;
// The navigator's rows under its search boxes, where the bill tree's months are looked for.
inline const QRect kNavigatorRows(0, 180, 960, 420);
// The bodies of a month's folder, closed and opened: the first one from the top is the first
// month's.
inline constexpr QRgb kClosedMonthFolder = qRgb(0xF5, 0xC0, 0x4A);
inline constexpr QRgb kOpenMonthFolder = qRgb(0xFB, 0xD7, 0x7A);
// The row of buttons over a bill's invoice list, below the navigator's and left of the forms'.
inline const QRect kCaptureRow(0, 180, 1280, 60);
// A capture button's face: the flat colours of its upper and lower halves.
struct ButtonFace
{
    QRgb upper;
    QRgb lower;
};
inline constexpr ButtonFace kScannerFace{qRgb(0x54, 0x94, 0xE6), qRgb(0x2F, 0x7D, 0xE1)};
inline constexpr ButtonFace kManualFace{qRgb(0x5D, 0xB1, 0xD2), qRgb(0x3A, 0xA0, 0xC8)};
inline constexpr ButtonFace kImageFace{qRgb(0x4B, 0xB4, 0x86), qRgb(0x23, 0xA3, 0x6B)};
// The top line of the invoice list's header, which spans the list's width, and the band under
// the capture buttons where it stands.
inline constexpr QRgb kListHeaderTop = qRgb(0x12, 0x96, 0xDC);
inline const QRect kListHeaderBand(0, 220, 1920, 40);
// The edge of the state filter's box beside 图片.
inline constexpr QRgb kFilterBoxEdge = qRgb(0xB6, 0xB6, 0xB6);
// The toolbar buttons of the cashier's 我的报销单 and of the page beside it, 用户管理.
inline const QPoint kMyReimburseButton(66, 78);
inline const QPoint kUserManageButton(188, 78);
// The title strip's text over the right-hand panes (the state stamp beside it left out).
inline const QRect kTitleText(700, 128, 700, 58);
// The id of the second company in the demo set.
inline constexpr int kSecondCompanyId = 103;

// The file name box of the file dialog, from the dialog's bottom-left corner (the dialog's size
// follows the screen; its name and type rows stay at its foot).
inline const QPoint kFileNameInDialog(299, -55);
// 确定 of the bill print-choice dialog, from its corner.
inline const QPoint kPrintChoiceConfirm(1394, 739);

}  // namespace e2etest
