#pragma once
// What a card grid tells its owner: one record per user action, built afresh each time.

#include <QPoint>
#include <QString>

class QObject;

// Notification codes of the card grid.
inline constexpr int LVEXN_CARDCLICK = 2025;
inline constexpr int LVEXN_SCROLL = 2026;
inline constexpr int LVEXN_GROUPTOGGLE = 2027;
inline constexpr int LVEXN_DROP = 2028;
inline constexpr int LVEXN_DRAGOVER = 2029;
inline constexpr int LVEXN_DELETECARD = 2030;
inline constexpr int LVEXN_DELETEALL = 2031;

// Which control sent a notification, and what kind it is.
struct ListViewExHeader
{
    const QObject* from = nullptr;
    int idFrom = 0;           // the control id the owner gave the grid
    int code = 0;             // LVEXN_*
};

// Fields a code does not use stay 0.
struct ListViewExDispInfo
{
    ListViewExHeader hdr;
    int nState = 0;
    QString strText;          // always empty
    int nValue1 = 0;
    int nValue2 = 0;
    bool bSrcMatched = false; // bMatched of the dragged card
    bool bDstMatched = false; // bMatched of the drop target
    QPoint ptMouse;
};

// The same record under the name some screens use for it.
using ListViewExNotify = ListViewExDispInfo;
