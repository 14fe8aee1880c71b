#pragma once
// The review navigator, left pane of "报销单审核": the bill navigator of "我的报销单" as the agency's
// reviewers use it. The state filter offers 全部, 待审核 and 审核通过; companies and months with
// bills waiting for review carry the mark; every bill query says it comes from the review view.
// A month fills the query layout's title strip and query list, a bill the five panes of the bill
// layout. A bill's menu "报销单审核" offers 反审 (on an approved bill) and 导出发票.

#include "reimburse/CViewExpenseTree.h"
#include "foundation/BillStates.h"

#include <set>

class CDlgExpenseMgrWorkArea;
class QAction;

class CViewExpenseManageTree : public CViewExpenseTree
{
    Q_OBJECT
public:
    static constexpr int kWithdrawApprovalCommand = 32784;
    static constexpr int kExportInvoicesCommand = 32806;

    explicit CViewExpenseManageTree(CDlgExpenseMgrWorkArea* workArea, QWidget* parent = nullptr);

    // The page is entered again: the bill-name search is emptied, then the full reload, keeping
    // the company, month and bill that were chosen while they are still listed.
    void Refresh();
    // Shows the selected node; with no company the month tree is emptied first. The months'
    // icons follow afterwards.
    void LoadSelection(bool bLoadQueryList) override;
    void OnCbnSelchangeStateFilter() override;
    // Every month's icon by its state and expansion, and those of its children.
    void UpdateTreeIcons();

    // A right click on the selected item shows it again and, for a bill, opens the menu.
    void OnNMRClickBillTree(const QPoint& point) override;
    // 反审: withdraws the approval of the selected bill; a refusal shows the answer's message.
    // Afterwards the navigator follows as after a decision in the check results pane.
    void OnWithdrawApproval();

    // After a decision on the chosen bill `bid` (a pass or a withdrawal, else a rejection): the
    // bill's record is read again, the companies' waiting marks and the month states too (the
    // company and the month stay chosen), and the bill's month is reloaded with the bill chosen
    // again as it is now: kept listed, marked, where the filter no longer admits it.
    void RefreshAfterDecision(int bid, bool passed);
    // After the invoice review dialog changed the bill's invoices: the month states of the
    // user's company are read again and the months' icons follow; the bill is reselected with
    // the next load.
    void RefreshAfterInvoiceReview(int bid);
    // A decision on the bill `bid` (反审 included) got no answer in time: whether it was taken is
    // unknown, so neither the check results pane nor the menu offers another decision on it until
    // the bill is shown anew from a read of the service.
    void MarkOutcomeUnknown(int bid);
    bool IsOutcomeUnknown(int bid) const { return m_unknownOutcomes.contains(bid); }

    // The navigator without buttons: each name whole or cut to kLeastNameCharacters, the months'
    // names whole as far as two fifths of the window allow and the bills' as far as NamesWidthCap
    // does; the characters' least gives way on a window too narrow for it beside the review's
    // panes.
    QSize minimumSizeHint() const override;

    QMenu* ReviewMenu() const { return m_menuReview; }
    QAction* WithdrawAction() const { return m_actWithdraw; }
    QAction* ExportAction() const { return m_actExport; }

protected:
    void FillStateFilter() override;
    QString ReviewField() const override;
    int MarkedMonthState() const override { return billstate::kWaitingState; }
    int ReadCompanyMarks(std::map<int, int>& counts) override;
    QString MonthToSelect() const override { return QString(); }
    bool ShowQueryLayout() override;
    void SetQueryTitle(const QString& title) override;
    void ShowQueryBills(std::vector<ReimbBillInfo> bills) override;
    void ShowQueryWord(const QString& word) override;
    bool LoadBill(QTreeWidgetItem* item) override;
    QString GoneBillText(const QString& billName) const override;
    void RelayHotKey(int key) override;
    InvoiceSortRules& SortRules() const override;
    ExportSource ExportSourceKind() const override { return ExportSource::ReviewNavigator; }
    CParvaneSysAgentDoc* Document() const override;
    bool KeepsBillWhileMonthReads() const override { return true; }

private:
    // Sets the menu's items up for the selected bill and opens it at a point of the bill tree.
    void PopupReviewMenu(const ReimbBillInfo& bill, const QPoint& point);

    CDlgExpenseMgrWorkArea* m_reviewArea = nullptr;
    QMenu* m_menuReview = nullptr;
    QAction* m_actWithdraw = nullptr;
    QAction* m_actExport = nullptr;
    std::set<int> m_unknownOutcomes;  // bills whose last decision's outcome is unknown
};
