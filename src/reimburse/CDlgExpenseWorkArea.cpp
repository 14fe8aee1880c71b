#include "reimburse/CDlgExpenseWorkArea.h"

#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTitle.h"
#include "reimburse/CViewExpenseTree.h"
#include "uikit/AcceleratorKeyFilter.h"

#include <QPointer>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>

CDlgExpenseWorkArea::CDlgExpenseWorkArea(QRect rcArea, CParvaneSysAgentDoc* document, QWidget* parent)
    : SplitWorkArea(rcArea, document, parent)
{
}

CDlgExpenseWorkArea::~CDlgExpenseWorkArea()
{
    stopJobs();
}

bool CDlgExpenseWorkArea::OnCreate()
{
    if (!BeginCreate())
        return false;
    const int W = m_rcArea.width();
    const int H = m_rcArea.height();
    m_navigator = new CViewExpenseTree(this);
    m_pSplitterMain->addWidget(m_navigator);
    NewRightSplitter();
    AddQueryList();
    AddTitle();
    m_pSplitterMain->setSizes({static_cast<int>(0.25 * W), W - static_cast<int>(0.25 * W)});
    m_pSplitterRight->setSizes({static_cast<int>(0.06 * H), static_cast<int>(0.94 * H)});

    // The navigator comes last: its first load already fills the title and the query list, and
    // its switch to the query layout is nothing while the work area is being created.
    m_navigator->OnInitialUpdate();
    OpenNavigatorForNames(m_navigator->CompanyNamesWidth());
    connect(m_pSplitterMain, &QSplitter::splitterMoved, this, [this] { m_navigatorDragged = true; });
    EndCreate(kQueryLayout);
    return true;
}

void CDlgExpenseWorkArea::AddTitle()
{
    m_title = new CViewExpenseTitle;
    m_pSplitterRight->insertWidget(0, m_title);
}

void CDlgExpenseWorkArea::AddQueryList()
{
    m_queryList = new CViewExpenseReimbDetail;
    m_pSplitterRight->addWidget(m_queryList);
    // A bill chosen in the list reaches the navigator once the list's own event is over.
    connect(m_queryList, &CViewExpenseReimbDetail::billChosen, m_navigator,
            [navigator = m_navigator](int bid) { navigator->OnRefreshBillTree(1, bid); }, Qt::QueuedConnection);
}

void CDlgExpenseWorkArea::AddBillPanes()
{
    m_pSplitterBill = new QSplitter(Qt::Horizontal);
    m_pSplitterBill->setChildrenCollapsible(false);
    m_invoiceList = new CViewExpenseList(m_document);
    m_formView = new CViewExpenseShowTable(m_document);
    m_invoiceList->SetFormView(m_formView);
    m_pSplitterBill->addWidget(m_invoiceList);
    // The form scrolls in its pane where the pane is lower than the form needs.
    m_formScroll = new QScrollArea;
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setFocusPolicy(Qt::NoFocus);
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setWidget(m_formView);
    m_pSplitterBill->addWidget(m_formScroll);
    m_pSplitterRight->addWidget(m_pSplitterBill);
    // The user's own split comes back with every bill.
    m_draggedBillSplit.Follow(m_pSplitterBill);
    // A saved edit of the form brings the navigator's record of the bill up to date.
    m_formView->MainPage()->SetSavedEditCallback(
        [navigator = QPointer<CViewExpenseTree>(m_navigator)] {
            if (navigator)
                navigator->RefreshSelectedBill();
        });
}

void CDlgExpenseWorkArea::DropRightPanes()
{
    // The invoice list stops its capture and polling; while code of its own still waits in a
    // nested loop (a capture road, a re-read), the panes go only once it returned.
    QPointer<CViewExpenseList> closingList = m_invoiceList;
    if (closingList)
        closingList->PrepareToClose();
    m_title = nullptr;
    m_queryList = nullptr;
    m_invoiceList = nullptr;
    m_formView = nullptr;
    m_formScroll = nullptr;
    m_pSplitterBill = nullptr;
    if (QSplitter* old = TakeRightSplitter(m_navigator->m_treeBill)) {
        // Code of a pane may still be on the stack; the panes go once control is back in the loop.
        if (closingList && closingList->IsBusy())
            connect(closingList, &CViewExpenseList::closingDone, old, &QObject::deleteLater);
        else
            old->deleteLater();
    }
}

void CDlgExpenseWorkArea::SwitchLayout(int nLayout)
{
    if (!m_bCreated || nLayout == m_nLayout)
        return;
    if (nLayout != kBillLayout && nLayout != kQueryLayout)
        return;
    const int W = m_rcArea.width();
    const int H = m_rcArea.height();
    // The navigator keeps the column the user gave it.
    const QList<int> columns = m_pSplitterMain->sizes();
    DropRightPanes();
    NewRightSplitter();
    AddTitle();
    if (nLayout == kBillLayout)
        AddBillPanes();
    else
        AddQueryList();
    m_pSplitterMain->setSizes(columns);
    m_pSplitterRight->show();
    m_pSplitterRight->setSizes({static_cast<int>(0.06 * H), static_cast<int>(0.94 * H)});
    if (m_pSplitterBill)
        SizeBillPanes(static_cast<int>(0.4 * W), columns.value(1));
    m_nLayout = nLayout;
}

void CDlgExpenseWorkArea::SizeBillPanes(int listWidth, int columnWidth)
{
    // Beside the form, the list is as high as the column below the title.
    const int listLeast = m_invoiceList->LeastUsefulWidth(m_pSplitterRight->sizes().value(1));
    const int formMinimum = m_formView->minimumSizeHint().width();
    const int formWhole = m_formView->WholeFormWidth();
    // The navigator as it opened gives way, down to where its names still read, where that lets
    // the form stand whole beside the list; one the user dragged keeps its width.
    const int sideBySide = listLeast + formWhole + m_pSplitterBill->handleWidth();
    const int navigator = m_pSplitterMain->sizes().value(0);
    const int navigatorLeast = m_navigator->minimumSizeHint().width();
    if (!m_navigatorDragged && columnWidth < sideBySide && navigator - (sideBySide - columnWidth) >= navigatorLeast) {
        m_pSplitterMain->setSizes({navigator - (sideBySide - columnWidth), sideBySide});
        columnWidth = sideBySide;
    }
    const int room = columnWidth - m_pSplitterBill->handleWidth();
    m_formScroll->setMinimumWidth(formMinimum);
    const auto takeDraggedSplit = [this] { return m_draggedBillSplit.Restore(m_pSplitterBill); };
    // Side by side: the list keeps its planned share (room for its columns) where the form beside
    // it shows its whole sheet at the lists' text size; else the list gives way, down to the
    // narrowest it is still of use at, until the form's sheet shows whole. A form that would still
    // scroll sideways beside that goes under the list.
    listWidth = std::max(listLeast, listWidth);
    if (room - listWidth < formWhole)
        listWidth = listLeast + formWhole <= room ? room - formWhole : 0;
    if (listWidth > 0) {
        if (!takeDraggedSplit())
            m_pSplitterBill->setSizes({listWidth, qMax(1, columnWidth - listWidth)});
        return;
    }
    // A column too narrow for both (a small screen, a large scale): the list over the form, the
    // list keeping two fifths of it, the form taking the rest of the column, also
    // when the column's height changes. The form scrolls where its pane is lower than it, its
    // tabs filling the pane.
    m_pSplitterBill->setOrientation(Qt::Vertical);
    m_pSplitterBill->setStretchFactor(0, 0);
    m_pSplitterBill->setStretchFactor(1, 1);
    m_formScroll->setMinimumWidth(formMinimum + m_formScroll->verticalScrollBar()->sizeHint().width());
    m_formScroll->viewport()->installEventFilter(this);
    m_formView->KeepTabsInSight(m_formScroll->viewport()->height());
    if (takeDraggedSplit())
        return;
    // The list keeps two fifths of the column, room for a few rows to choose from, and never less
    // than its buttons, header and a row.
    const int height = m_pSplitterRight->sizes().value(1) - m_pSplitterBill->handleWidth();
    const int listHeight = std::max(m_invoiceList->minimumSizeHint().height(), height * 2 / 5);
    m_pSplitterBill->setSizes({listHeight, qMax(1, height - listHeight)});
}

bool CDlgExpenseWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_formScroll && m_formView && watched == m_formScroll->viewport())
        m_formView->KeepTabsInSight(m_formScroll->viewport()->height());
    return SplitWorkArea::eventFilter(watched, event);
}

void CDlgExpenseWorkArea::RelayHotKey(int key)
{
    if (!m_pSplitterBill || !m_formView)
        return;
    QMetaObject::invokeMethod(m_formView, "OnHotKeyRelay", Qt::QueuedConnection,
                              Q_ARG(int, CViewExpenseShowTable::kRelayModifier), Q_ARG(int, key));
}

AcceleratorKeyFilter* CDlgExpenseWorkArea::InstallPaneKeys(QWidget* pane, std::function<void(int)> relay)
{
    auto* keys = new AcceleratorKeyFilter(pane);
    keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                    [relay] { relay(CViewExpenseShowTable::kRelayEnter); });
    keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [relay] { relay(CViewExpenseShowTable::kRelayPrint); });
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_O})
        keys->SetAction(QKeyCombination(Qt::ControlModifier, key), [] {});
    return keys;
}

void CDlgExpenseWorkArea::EnterPage()
{
    if (!m_pSplitterMain || !m_pSplitterRight)
        return;
    if (m_navigator)
        m_navigator->RefreshKeepingChoice();
    if (m_title)
        m_title->ShowFloatingImage(true);
}

void CDlgExpenseWorkArea::LeavePage()
{
    if (!m_pSplitterMain || !m_pSplitterRight || !m_pSplitterBill)
        return;
    if (m_title)
        m_title->ShowFloatingImage(false);
}

void CDlgExpenseWorkArea::userDataChanged()
{
    if (m_formView)
        m_formView->SetBill(m_formView->Bill(), m_formView->Bill().invoices, true);
}

void CDlgExpenseWorkArea::stopJobs()
{
    if (m_navigator) {
        m_navigator->StopMonthLoads();
        m_navigator->StopExport();
    }
}

CViewExpenseTree* CDlgExpenseWorkArea::Navigator() const
{
    return m_navigator;
}

CViewExpenseTitle* CDlgExpenseWorkArea::Title() const
{
    return m_title;
}

CViewExpenseReimbDetail* CDlgExpenseWorkArea::QueryList() const
{
    return m_nLayout == kBillLayout ? nullptr : m_queryList;
}

CViewExpenseList* CDlgExpenseWorkArea::InvoiceList() const
{
    return m_invoiceList;
}

CViewExpenseShowTable* CDlgExpenseWorkArea::FormView() const
{
    return m_formView;
}
