#pragma once
// "报销单审核", page 4: the review navigator on the left; on the right the title strip over either
// the bill query list (query layout) or two columns (bill layout): the invoice list under review
// over the check results, and the reimbursement form over the detail table. The navigator asks
// for the layouts; every switch builds new right-hand panes and lets the old ones go. The panes
// reach each other through the accessors here, which give null for a pane outside the layout
// shown.

#include "reimburse/SplitWorkArea.h"
#include "review/InvoiceDecisionMemory.h"
#include "uikit/DraggedSplitMemory.h"

class AcceleratorKeyFilter;
class CParvaneSysAgentDoc;
class CViewExpenseManageCheckResult;
class CViewExpenseManageDetailTable;
class CViewExpenseManageList;
class CViewExpenseManageMainTable;
class CViewExpenseManageReimbDetail;
class CViewExpenseManageTitle;
class CViewExpenseManageTree;
class QScrollArea;
class QSplitter;

class CDlgExpenseMgrWorkArea : public SplitWorkArea
{
    Q_OBJECT
public:
    // What Ctrl+Enter relays to the check results pane: the virtual keys of Ctrl and Enter.
    static constexpr int kRelayModifier = 17;
    static constexpr int kRelayEnter = 13;

    // pageRect: where the switcher places the page; the panes follow the page's size as it is
    // whenever it changes.
    CDlgExpenseMgrWorkArea(QRect pageRect, CParvaneSysAgentDoc* document, QWidget* parent = nullptr);
    ~CDlgExpenseMgrWorkArea() override;

    // Builds the splitters and the panes of the query layout, then runs the navigator's first
    // load. Once only; false when it was built already.
    bool OnCreate() override;
    // The page is shown again: full reload of the navigator, the title's state picture shown.
    void EnterPage();
    // The page is left: in the bill layout the title's state picture and the invoice review
    // dialog are hidden; in the query layout nothing changes.
    void LeavePage();

    // Passes a relayed key of a pane to the check results pane once the pane's own event is
    // over; dropped outside the bill layout, for other parameters than Ctrl+Enter (17, 13), and
    // when the check results pane went meanwhile.
    void PostHotKeyRelay(int wParam, int lParam);
    // The work area a pane lies in; null for a pane outside one.
    static CDlgExpenseMgrWorkArea* Of(const QWidget* pane);
    // The command keys of a review pane: Ctrl+Enter relayed to the check results pane, Ctrl+N,
    // Ctrl+O and the rest of the command set swallowed. The filter is a child of the pane.
    static AcceleratorKeyFilter* InstallPaneKeys(QWidget* pane);

    CViewExpenseManageTree* Navigator() const { return m_navigator; }
    CViewExpenseManageTitle* Title() const { return m_title; }
    CViewExpenseManageReimbDetail* QueryList() const { return m_queryList; }
    CViewExpenseManageList* InvoiceList() const { return m_invoiceList; }
    CViewExpenseManageCheckResult* CheckResult() const { return m_checkResult; }
    CViewExpenseManageMainTable* MainTable() const { return m_mainTable; }
    CViewExpenseManageDetailTable* DetailTable() const { return m_detailTable; }
    // Decisions on single invoices, kept for as long as the page lives, across the right-hand
    // panes that come and go.
    InvoiceDecisionMemory& Decisions() { return m_decisions; }

    // WorkPage
    void enterPage() override { EnterPage(); }
    void leavePage() override { LeavePage(); }
    void stopJobs() override;

    // The splitters of the bill layout, null in the query layout. The right splitter holds the
    // title over the query list or over the middle splitter.
    QSplitter* m_pSplitterMiddle = nullptr;       // left column | right column
    QSplitter* m_pSplitterLeftColumn = nullptr;   // invoice list over check results
    QSplitter* m_pSplitterRightColumn = nullptr;  // form over detail table
    // The right column's pane: where it is lower than both forms need to show what a reviewer
    // reads first, it shows their sheets whole, one under the other, and scrolls them.
    QScrollArea* m_pFormsPane = nullptr;

protected:
    // The title strip's bound follows the page's height before the panes are shared for it.
    void resizeEvent(QResizeEvent* event) override;
    // The forms' pane, resized, fits the forms to it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSplitter* BillSplitter() const override { return m_pSplitterMiddle; }
    void MeasureBill(BillPanesNeeds& needs) const override;
    void BillPlaced(const BillPanesPlan& plan) override;
    void PlanBillAgain() override;
    void BuildPanes(int layout) override;
    void ForgetPanes() override;
    // The reviewer's own split of the forms comes back on the new bill's panes.
    void LayoutSwitched() override;

private:
    // A new right splitter in the outer splitter's column 1, with a new title strip in row 0.
    void NewRightSide();
    // The title strip sizes its buttons, its words and the stamp by its height: it grows no
    // higher than its share of a page that tall, or its least where that is more, so a drag of
    // the splitter under it stops there.
    void BoundTitle(int pageHeight);
    void AddQueryList();
    // The width across the invoices and their check results where the lists stand over the forms,
    // beside a navigator that wide.
    int ListsRowWidth(int navigatorWidth) const;
    // Over the forms, the check results stand under the invoices where the row is too narrow for
    // both side by side with the invoices' telling columns and the titles before them, and the
    // column is high enough for both over the forms' least: the invoices take the whole row.
    bool CheckResultsUnderInvoices(int rowWidth) const;
    // What the forms under the lists keep of the column's height: the top of the form's sheet.
    int FormsLeastHeightUnderLists() const;
    // Under the lists the forms' pane keeps the height that shows the top of the form across the
    // row, as far as the page and the lists' leasts leave it.
    void SetFormsLeastUnderLists(const BillPanesPlan& plan, int row);
    void AddBillPanes();
    // Fits the forms to their pane: each at least the height that shows what a reviewer reads
    // first on its sheet, sharing the pane's height half and half, each sheet scrolling itself;
    // where the pane is lower than that, both sheets whole, one under the other, the pane
    // scrolling them.
    void FitForms();
    // Shares the forms' pane height between the form and the detail table: the form what shows its
    // sheet whole first, the detail table the rest, each at least its least height.
    void SplitForms(int paneHeight);
    // Where each form scrolls in its own page, neither gets room its sheet cannot use while the
    // other is cut: the form no higher than shows its sheet whole, the detail table no higher
    // than that either unless the form is whole and leaves it more. The splitter stops there.
    void BoundForms();
    // A form left a few pixels short of its whole sheet would show a bar with next to nothing to
    // scroll: it takes those pixels from the detail table.
    void SettleFormsSplit();

    CViewExpenseManageTree* m_navigator = nullptr;
    // The panes of the layout shown; null outside it.
    CViewExpenseManageTitle* m_title = nullptr;
    CViewExpenseManageReimbDetail* m_queryList = nullptr;
    CViewExpenseManageList* m_invoiceList = nullptr;
    CViewExpenseManageCheckResult* m_checkResult = nullptr;
    CViewExpenseManageMainTable* m_mainTable = nullptr;
    CViewExpenseManageDetailTable* m_detailTable = nullptr;
    bool m_fittingForms = false;
    // Both sheets shown whole, one under the other, the forms' pane scrolling them.
    bool m_formsWhole = false;
    InvoiceDecisionMemory m_decisions;
    // The splits the user dragged inside the bill's parts, kept for the panes of the next bills
    // (the page keeps the one between them).
    DraggedSplitMemory m_draggedLeftColumn;
    DraggedSplitMemory m_draggedRightColumn;
};
