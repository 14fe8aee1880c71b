#pragma once
// What the two bill pages' work areas share: a white page holding one horizontal splitter, the
// navigator in its column 0 and, in column 1, a vertical splitter of panes that the page builds
// anew for each of its layouts; and the one rule that shares the page's room between them
// (BillPanesRule), worked out from the page's size as it is now whenever the page is resized or
// a layout built. The page builds itself at its first showing; a layout's old panes go once
// control is back in the event loop. The splits the user drags are kept: the navigator's width
// (one dragged over the month's list of bills gives way beside a bill as the opened one does;
// once a drag of it ends beside a bill, the bill's panes are planned again for the new column),
// and the bill's lists beside or over its forms, which come back with the next bill.

#include "reimburse/BillPanesRule.h"
#include "shell/WorkPage.h"
#include "uikit/DraggedSplitMemory.h"

#include <QRect>
#include <QWidget>

class CParvaneSysAgentDoc;
class CViewExpenseTree;
class QSplitter;

class SplitWorkArea : public QWidget, public WorkPage
{
    Q_OBJECT
public:
    static constexpr int kBillLayout = 1;
    static constexpr int kQueryLayout = 2;

    // Builds the splitters and the first layout's panes. Once only; false when it was built
    // already.
    virtual bool OnCreate() = 0;
    // Replaces the right-hand panes by those of layout 1 (bill) or 2 (query); nothing for the
    // layout shown, any other value, or before the work area is created.
    void SwitchLayout(int nLayout);

    int Layout() const { return m_nLayout; }
    CParvaneSysAgentDoc* Document() const { return m_document; }
    bool IsCreated() const { return m_bCreated; }

    QWidget* m_pFrameWnd = nullptr;
    QSplitter* m_pSplitterMain = nullptr;   // navigator | right side
    QSplitter* m_pSplitterRight = nullptr;  // the panes of the layout shown

protected:
    // The page switcher places the work area on its page rectangle; the panes are sized from
    // the page's size as it is at each layout.
    SplitWorkArea(CParvaneSysAgentDoc* document, QWidget* parent);

    // Starts OnCreate: false when the page is built or being built; else the frame with its
    // empty outer splitter stands.
    bool BeginCreate();
    // Ends OnCreate with the layout shown.
    void EndCreate(int layout);
    static QSplitter* NewSplitter(Qt::Orientation orientation);
    // Puts the navigator in column 0 and follows the user's drags of its edge. The page's bills
    // are measured then (MeasureBillAhead): the navigator stands where they leave it before the
    // first bill is opened.
    void PlaceNavigator(CViewExpenseTree* navigator);
    // A new right splitter in column 1 of the outer splitter, replacing the one there.
    QSplitter* NewRightSplitter();
    // The height of the column under the title strip, at the title's share of the page.
    int ColumnHeight() const;

    // A layout's panes: the page builds the title and the layout's panes in a new right splitter
    // (NewRightSplitter).
    virtual void BuildPanes(int layout) = 0;
    // The panes of the layout shown are going: the page stops their work and forgets them (its
    // accessors give null from now on).
    virtual void ForgetPanes() = 0;
    // Deletes the right splitter with its panes once no code of theirs is on the stack.
    virtual void DeletePanesLater(QSplitter* old);
    // The new layout's panes were shared out.
    virtual void LayoutSwitched() {}

    // Shares the page's room now: the navigator's column, the title strip's row and, where a bill
    // is shown, the bill's splitter between its lists and its forms. newPanes: the bill's panes
    // were just built, and take the split the user dragged before (a resize leaves a dragged
    // split to the splitter).
    void LayOutPanes(bool newPanes);

    // The splitter between the bill's lists (first) and its forms (second); null outside the bill
    // layout.
    virtual QSplitter* BillSplitter() const = 0;
    // What the bill's lists and forms need on a page of the size given (see BillPanesNeeds); the
    // page's and the navigator's measures are in `needs` already.
    virtual void MeasureBill(BillPanesNeeds& needs) const = 0;
    // The bill's splitter was given its orientation and sizes: the page sets its parts for them.
    virtual void BillPlaced(const BillPanesPlan& plan) = 0;
    // The bill's panes planned again for the column a drag of the navigator left them, as a
    // layout plans them (a page whose forms fit themselves to their panes fits them again).
    virtual void PlanBillAgain() { LayOutPanes(false); }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The bill's splitter resized: the split the user dragged keeps its proportions. A drag of the
    // navigator's edge ended beside a bill: the bill's panes are planned again. The navigator's
    // names changed: the shares are planned again for its least.
    bool eventFilter(QObject* watched, QEvent* event) override;

    CParvaneSysAgentDoc* m_document = nullptr;
    CViewExpenseTree* m_navigatorPane = nullptr;
    bool m_bCreated = false;
    bool m_bCreating = false;
    int m_nLayout = 0;

private:
    // Builds a bill's panes, measures what the page's bills ask of their column (m_billWidths)
    // and drops them again: the panes measure alike for every bill.
    void MeasureBillAhead();
    // Takes the right splitter with its panes out of the page (the focus moves to the navigator's
    // bill tree when it was inside) and hands it to deletion.
    void DropRightPanes();

    // The widths the page's bills ask of their column, as last measured beside a bill (alike for
    // every bill of the page): the navigator gives way for them in every layout. 0: not known.
    struct BillWidths
    {
        int listsLeast = 0;
        int formsWhole = 0;
        int formsFitted = 0;
        int formsMost = 0;
        int formsBeside = 0;
    };
    BillWidths m_billWidths;
    // The bill's split as the user last dragged it, kept for the next bills.
    DraggedSplitMemory m_draggedBill;
    // The navigator's width the user dragged it to; 0 while the rule sizes it.
    int m_navigatorDragged = 0;
    bool m_navigatorDraggedWithBill = false;  // the drag was made beside a bill's panes
    bool m_navigatorMoving = false;           // the navigator's edge moved in the drag going on
    bool m_layingOut = false;
    bool m_navigatorRefit = false;  // the shares are planned again for the navigator's new least
};
