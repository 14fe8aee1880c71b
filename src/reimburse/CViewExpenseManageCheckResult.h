#pragma once
// The check results and decision pane of "报销单审核", below the invoice list under review in the
// bill layout. It holds what the review navigator hands it: the bill shown, whether it may be
// decided on, and whether its invoices were reviewed one by one or against scanned paper.
// Ctrl+Enter of every review pane reaches it through OnHotKeyRelay.

#include "foundation/ReimbBillInfo.h"

#include <QWidget>

class CViewExpenseManageCheckResult : public QWidget
{
    Q_OBJECT
public:
    explicit CViewExpenseManageCheckResult(QWidget* parent = nullptr);

    void SetBill(ReimbBillInfo bill);
    // Read-only: the bill is not waiting for review, so it is not decided here.
    void SetReadOnly(bool readOnly);
    // A key relayed by a pane of the page: (17, 13) is Ctrl+Enter.
    void OnHotKeyRelay(int wParam, int lParam);

    const ReimbBillInfo& Bill() const { return m_bill; }
    bool IsReadOnly() const { return m_bReadOnly; }

    // Set when the bill's invoices were reviewed one by one, or against scanned paper.
    bool m_bInvoiceReviewed = false;
    bool m_bScanReviewed = false;

signals:
    void hotKeyRelayed(int wParam, int lParam);

private:
    ReimbBillInfo m_bill;
    bool m_bReadOnly = true;
};
