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

CDlgExpenseWorkArea::CDlgExpenseWorkArea(QRect, CParvaneSysAgentDoc* document, QWidget* parent)
    : SplitWorkArea(document, parent)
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
    m_navigator = new CViewExpenseTree(this);
    PlaceNavigator(m_navigator);
    NewRightSplitter();
    AddQueryList();
    AddTitle();

    // The navigator comes last: its first load already fills the title and the query list, and
    // its switch to the query layout is nothing while the work area is being created.
    m_navigator->OnInitialUpdate();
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
    // The form's pane scrolls the form where it shows its sheet whole; else the sheet scrolls
    // itself and the form fills the pane.
    m_formScroll = new QScrollArea;
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setFocusPolicy(Qt::NoFocus);
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setWidget(m_formView);
    m_formScroll->viewport()->installEventFilter(this);
    m_pSplitterBill->addWidget(m_formScroll);
    m_pSplitterRight->addWidget(m_pSplitterBill);
    // The list's columns fitted to the bill's rows may need another width beside the form: the
    // panes are shared again for them.
    connect(m_invoiceList, &CViewExpenseList::columnsFitted, this, [this] { LayOutPanes(false); }, Qt::QueuedConnection);
    // A saved edit of the form brings the navigator's record of the bill up to date.
    m_formView->MainPage()->SetSavedEditCallback(
        [navigator = QPointer<CViewExpenseTree>(m_navigator)] {
            if (navigator)
                navigator->RefreshSelectedBill();
        });
}

void CDlgExpenseWorkArea::BuildPanes(int layout)
{
    NewRightSplitter();
    AddTitle();
    if (layout == kBillLayout)
        AddBillPanes();
    else
        AddQueryList();
}

void CDlgExpenseWorkArea::ForgetPanes()
{
    // The invoice list stops its capture and polling.
    if (m_invoiceList)
        m_invoiceList->PrepareToClose();
    m_title = nullptr;
    m_queryList = nullptr;
    m_invoiceList = nullptr;
    m_formView = nullptr;
    m_formScroll = nullptr;
    m_pSplitterBill = nullptr;
}

void CDlgExpenseWorkArea::DeletePanesLater(QSplitter* old)
{
    auto* closingList = old->findChild<CViewExpenseList*>();
    if (closingList && closingList->IsBusy())
        connect(closingList, &CViewExpenseList::closingDone, old, &QObject::deleteLater);
    else
        SplitWorkArea::DeletePanesLater(old);
}

void CDlgExpenseWorkArea::MeasureBill(BillPanesNeeds& needs) const
{
    // The list beside the form is as high as the column under the title; over the form it keeps
    // its header and three rows across the column.
    const int columnHeight = ColumnHeight();
    needs.listsLeastWidth = m_invoiceList->LeastUsefulWidth(columnHeight);
    const int stackedWidth = width() - m_navigator->minimumSizeHint().width() - m_pSplitterMain->handleWidth();
    needs.formsLeastHeight = m_formView->LeastUsefulHeight();
    needs.listsLeastHeight = ListLeastHeight(stackedWidth, columnHeight - m_pSplitterBill->handleWidth(), needs.formsLeastHeight);
    // Beside the list the form's pane has no bar of its own; over it, its pane's bar stands beside
    // the form.
    needs.formsWholeWidth = m_formView->WholeFormWidth();
    needs.formsFittedWidth = m_formView->FittedFormWidth() + m_formScroll->verticalScrollBar()->sizeHint().width();
}

int CDlgExpenseWorkArea::ListLeastHeight(int width, int room, int formLeast) const
{
    // Three rows over the list's sideways bar; on a page too low for that beside the form's least
    // (a laptop at 200 %), the bar may cover the third.
    const int overBar = m_invoiceList->LeastHeightForRows(3, width);
    return overBar + formLeast <= room ? overBar : m_invoiceList->LeastHeightForRows(3, width, false);
}

void CDlgExpenseWorkArea::BillPlaced(const BillPanesPlan& plan)
{
    // A drag stops where either pane would no longer be of use: beside each other, the list at its
    // buttons and the columns that tell its invoices apart (no narrower than the page planned it)
    // and the form at its least fitted sheet; over each other, the list
    // at its header and three rows and the form at its buttons and tabs with lines of the sheet,
    // each within what the page gives it.
    if (plan.lists == Qt::Horizontal) {
        m_invoiceList->setMinimumSize(std::min(plan.listsSize, m_invoiceList->LeastUsefulWidth(m_pSplitterBill->height())), 0);
        m_formScroll->setMinimumSize(std::min(plan.formsSize, m_formView->FittedFormWidth()), 0);
    } else {
        // The title strip may take more than its share on a low page: both leasts within what is
        // left, the list's its header and three rows where the form keeps its own least beside
        // them, else at most half of it, or what shows its header and a row where half does not
        // and the form still keeps its least.
        const int room = std::max(0, m_pSplitterRight->sizes().value(1) - m_pSplitterBill->handleWidth());
        const int width = m_pSplitterBill->width();
        const int formLeast = std::min(plan.formsSize, m_formView->LeastUsefulHeight());
        const int threeRows = ListLeastHeight(width, room, formLeast);
        const int listShare = threeRows + formLeast <= room
                                  ? threeRows
                                  : std::max(room / 2, std::min(m_invoiceList->LeastHeightForRows(1, width), room - formLeast));
        const int list = std::min(threeRows, listShare);
        m_invoiceList->setMinimumSize(0, std::max(1, list));
        m_formScroll->setMinimumSize(0, std::max(1, std::min(formLeast, room - list)));
    }
}

void CDlgExpenseWorkArea::FitFormToPane()
{
    if (m_formScroll && m_formView)
        m_formView->FitToPane(*m_formScroll);
}

bool CDlgExpenseWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_formScroll && watched == m_formScroll->viewport())
        FitFormToPane();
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
