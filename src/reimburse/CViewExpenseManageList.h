#pragma once
// The invoice list under review of "报销单审核", the top left pane of the bill layout. It holds what
// the review navigator hands it: the bill shown and all its invoice records. The title strip's
// buttons start its two review modes; the work area hides its review dialog when the page is
// left.

#include "foundation/InvoiceInfo.h"
#include "foundation/ReimbBillInfo.h"

#include <QWidget>
#include <vector>

class CViewExpenseManageList : public QWidget
{
    Q_OBJECT
public:
    explicit CViewExpenseManageList(QWidget* parent = nullptr);

    // The bill shown and every invoice record of it (attachment records included).
    void SetBill(ReimbBillInfo bill, std::vector<InvoiceInfo> allInvoices);
    // 扫描审核 and 浏览审核 of the title strip.
    void OnStartScanReview();
    void OnStartBrowseReview();
    // Shows or hides the invoice review dialog, when there is one.
    void ShowReviewDialog(bool show);

    const ReimbBillInfo& Bill() const { return m_bill; }
    const std::vector<InvoiceInfo>& AllInvoices() const { return m_vecAllInvoices; }

signals:
    void reviewStarted(bool scan);

private:
    ReimbBillInfo m_bill;
    std::vector<InvoiceInfo> m_vecAllInvoices;
};
