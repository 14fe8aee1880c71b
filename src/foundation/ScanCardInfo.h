#pragma once
// The cards of the scan-and-compare grids: one invoice or scanned page per card, cards of equal
// quota invoices stacked, stacks grouped by fee type.

#include <QRect>
#include <QString>

#include <vector>

// One card of a card grid.
struct ScanCardInfo
{
    int nId = 0;              // key of selection, highlight, menu and drop
    int nPairId = 0;          // id of the paired card in the other pane (the owner's)
    QString strInvType;       // invoice type name; shown when the seller is empty
    int nInvType = 0;
    QString strInvCode;
    QString strInvNumber;
    QString strSalesName;
    QString strAmount;        // amount with tax, a decimal text
    QString strTotalAmount;   // amount without tax
    QString strTrueAmount;
    QString strBillingDate;
    QString strFeeType;       // name of the group the card goes into
    int nCheckState = 0;      // 1 failed, 2 succeeded, 3 manual review, 4 check in progress
    QString strCheckState;
    QString strName;          // the invoice fields "name" and "printNumber"
    QString strPrintNumber;
    QRect rcItem;             // the card's row in document coordinates, from the grid's last layout
    bool bMatched = false;    // bill pane: the invoice has its paper; paper pane: the row carries a page
};

// A stack of cards; only a stack of two or more cards has a header row of its own.
struct ScanCardMergeNode
{
    QRect rcItem;             // the stack header's row while the stack holds two or more cards
    bool bExpand = true;
    std::vector<ScanCardInfo> vecCards;
};

// A fee group.
struct ScanCardGroup
{
    // The group of the scanned pages that matched no invoice.
    static inline const QString kUnmatchedName = QStringLiteral("未匹配发票");

    QString strGroupName;
    QRect rcItem;             // header row
    std::vector<ScanCardMergeNode> vecMerge;

    bool IsUnmatched() const { return strGroupName == kUnmatchedName; }
};
