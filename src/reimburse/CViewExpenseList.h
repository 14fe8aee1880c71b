#pragma once
// The invoice list of a bill in "我的报销单" (left of the bill form view in the bill layout). It
// keeps the bill it shows, all the bill's invoices and the check-state filter in force; the bill
// loader hands it each bill it shows.

#include "foundation/ReimbBillInfo.h"

#include <QWidget>
#include <vector>

class CViewExpenseList : public QWidget
{
    Q_OBJECT
public:
    explicit CViewExpenseList(QWidget* parent = nullptr);

    // Selects the check-state filter (0 all) without reading anything again.
    void SetStateFilter(int nIndex);
    // Shows the bill; its invoice vector holds the invoices to show, and m_vecAllInvoices was
    // already filled by the caller.
    void SetBill(ReimbBillInfo bill);
    // Takes the bill's new fields and totals but keeps the invoices it shows.
    void UpdateBillKeepInvoices(ReimbBillInfo bill);

    const ReimbBillInfo& Bill() const { return m_bill; }
    int StateFilter() const { return m_nStateFilter; }

    // All invoices of the bill, unfiltered, in the order of the sort rules.
    std::vector<InvoiceInfo> m_vecAllInvoices;

private:
    ReimbBillInfo m_bill;
    int m_nStateFilter = 0;
};
