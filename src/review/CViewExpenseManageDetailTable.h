#pragma once
// The detail table of the bill under review, bottom right pane of the bill layout of
// "报销单审核": it hosts the detail table page.

#include "review/ReviewSheetHost.h"

class CPageBillinputReimDetail;

class CViewExpenseManageDetailTable : public ReviewSheetHost
{
    Q_OBJECT
public:
    explicit CViewExpenseManageDetailTable(QWidget* parent = nullptr);

    // Shows the bill in the table; a bill without claimant hides the table.
    void SetBill(ReimbBillInfo bill);
    CPageBillinputReimDetail* Page() const { return m_page; }
    int WholeHeightAt(int hostWidth) const override;

protected:
    double UsefulSheetUnits() const override;
    int UsefulSheetPixels() const override;

private:
    CPageBillinputReimDetail* m_page = nullptr;
};
