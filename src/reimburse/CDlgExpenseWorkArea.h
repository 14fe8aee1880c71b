#pragma once
// "我的报销单", page 3: the bill navigator on the left; on the right the title strip over either
// the bill query list (query layout) or, side by side, the bill's invoice list and the bill form
// view (bill layout). The navigator's loader switches between the two; every switch builds new
// title and content panes. The panes reach each other through the accessors here, which give
// null for a pane outside the layout shown.

#include "reimburse/SplitWorkArea.h"
#include "uikit/DraggedSplitMemory.h"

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
    static constexpr int kBillLayout = 1;
    static constexpr int kQueryLayout = 2;

    // rcArea: the page rectangle whose width and height size the panes; when empty, the
    // work area's geometry at its first showing is taken.
    CDlgExpenseWorkArea(QRect rcArea, CParvaneSysAgentDoc* document, QWidget* parent = nullptr);
    ~CDlgExpenseWorkArea() override;

    // Builds the splitters and the panes of the query layout; the navigator's first load runs
    // while the layout is still being created. Once only; false when it was built already.
    bool OnCreate() override;
    // The page is shown again: full reload of the navigator, keeping what the user had chosen in
    // it; the title's floating stamp shown.
    void EnterPage();
    // The page is left: the title's floating stamp hidden (bill layout only).
    void LeavePage();
    // Replaces the right-hand panes by those of layout 1 (bill) or 2 (query); nothing for the
    // layout shown, any other value, or before the work area is created.
    void SwitchLayout(int nLayout);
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
    // The form's pane, where it stands under the list, tells the form how much of it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddTitle();
    void AddQueryList();
    void AddBillPanes();
    // Gives the bill's invoice list the planned width of the column and the form view the rest;
    // where that leaves the form less than its whole sheet at the lists' text size, the list
    // narrows, no further than it is of use at (CViewExpenseList::LeastUsefulWidth); a column too
    // narrow for both side by side holds the list over the form. A split the user dragged
    // before, in the same direction, is taken again.
    void SizeBillPanes(int listWidth, int columnWidth);
    // Hands the right splitter with all its panes to deletion.
    void DropRightPanes();

    CViewExpenseTree* m_navigator = nullptr;
    CViewExpenseTitle* m_title = nullptr;
    CViewExpenseReimbDetail* m_queryList = nullptr;
    CViewExpenseList* m_invoiceList = nullptr;
    CViewExpenseShowTable* m_formView = nullptr;
    QScrollArea* m_formScroll = nullptr;  // the form view's pane
    // The bill panes' split as the user last dragged it, kept for the next bills.
    DraggedSplitMemory m_draggedBillSplit;
    // Whether the user moved the navigator's edge: its width is then the user's.
    bool m_navigatorDragged = false;
};
