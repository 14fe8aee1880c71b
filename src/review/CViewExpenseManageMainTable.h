#pragma once
// The reimbursement form of the bill under review, top right pane of the bill layout of
// "报销单审核": it hosts the form page.

#include "review/ReviewSheetHost.h"

class CPageBillinputReimMain;
class ReviewFormPage;

class CViewExpenseManageMainTable : public ReviewSheetHost
{
    Q_OBJECT
public:
    explicit CViewExpenseManageMainTable(QWidget* parent = nullptr);

    // Shows the bill on the form; a bill without claimant hides the form.
    void SetBill(ReimbBillInfo bill);
    CPageBillinputReimMain* Page() const;
    int WholeHeightAt(int hostWidth) const override;

protected:
    void AfterLayout() override;
    double UsefulSheetUnits() const override;

private:
    ReviewFormPage* m_page = nullptr;
};
