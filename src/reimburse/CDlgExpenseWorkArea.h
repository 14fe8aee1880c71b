#pragma once
// "我的报销单", page 3: the bill navigator on the left; on the right the title strip over either
// the bill query list (query layout) or, side by side, the bill's invoice list and the bill form
// view (bill layout). The navigator's loader switches between the two; every switch builds new
// title and content panes. The panes reach each other through the accessors here, which give
// null for a pane outside the layout shown.

#include "reimburse/SplitWorkArea.h"

#include <QList>

#include <functional>

class AcceleratorKeyFilter;
class CParvaneSysAgentDoc;
class CViewExpenseList;
class CViewExpenseReimbDetail;
class CViewExpenseShowTable;
class CViewExpenseTitle;
class CViewExpenseTree;
class QScrollArea;
class QSplitter;

class CDlgExpenseWorkArea : public SplitWorkArea
{
    Q_OBJECT
public:
    // pageRect: where the switcher places the page; the panes follow the page's size as it is
    // whenever it changes.
    CDlgExpenseWorkArea(QRect pageRect, CParvaneSysAgentDoc* document, QWidget* parent = nullptr);
    ~CDlgExpenseWorkArea() override;

    // Builds the splitters and the panes of the query layout; the navigator's first load runs
    // while the layout is still being created. Once only; false when it was built already.
    bool OnCreate() override;
    // The page is shown again: full reload of the navigator, keeping what the user had chosen in
    // it; the title's floating stamp shown.
    void EnterPage();
    // The page is left: the title's floating stamp hidden (bill layout only).
    void LeavePage();
    // Passes Ctrl+Enter (key 13) or Ctrl+P (0x50) of a pane on to the bill form view, once the
    // pane's own key handling is over; nothing outside the bill layout.
    void RelayHotKey(int key);
    // The command keys of a pane: Ctrl+Enter and Ctrl+P go to relay (with 13 or 0x50), Ctrl+N,
    // Ctrl+O and the rest of the command set are swallowed. The filter is a child of the pane.
    static AcceleratorKeyFilter* InstallPaneKeys(QWidget* pane, std::function<void(int key)> relay);

    CViewExpenseTree* Navigator() const;
    CViewExpenseTitle* Title() const;
    CViewExpenseReimbDetail* QueryList() const;
    CViewExpenseList* InvoiceList() const;
    CViewExpenseShowTable* FormView() const;

    // WorkPage
    void enterPage() override { EnterPage(); }
    void leavePage() override { LeavePage(); }
    void userDataChanged() override;
    void stopJobs() override;

    QSplitter* m_pSplitterBill = nullptr;

protected:
    // The form's pane tells the form how much of it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSplitter* BillSplitter() const override { return m_pSplitterBill; }
    void MeasureBill(BillPanesNeeds& needs) const override;
    void BillPlaced(const BillPanesPlan& plan) override;
    void BuildPanes(int layout) override;
    void ForgetPanes() override;
    // The invoice list may still wait in a nested loop of its own (a capture road, a re-read):
    // the panes go once it returned.
    void DeletePanesLater(QSplitter* old) override;

private:
    void AddTitle();
    void AddQueryList();
    void AddBillPanes();
    // The list's least over the form: its buttons, header and three rows in a column of that
    // width and room beside the form's least.
    int ListLeastHeight(int width, int room, int formLeast) const;
    // Fits the form to its pane's sight.
    void FitFormToPane();

    CViewExpenseTree* m_navigator = nullptr;
    CViewExpenseTitle* m_title = nullptr;
    CViewExpenseReimbDetail* m_queryList = nullptr;
    CViewExpenseList* m_invoiceList = nullptr;
    CViewExpenseShowTable* m_formView = nullptr;
    QScrollArea* m_formScroll = nullptr;  // the form view's pane
};
