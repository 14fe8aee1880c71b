#include "review/CDlgExpenseMgrWorkArea.h"

#include "review/CDlgExpenseManageInvoiceReject.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/ReimbSheetPage.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTitle.h"
#include "review/CViewExpenseManageTree.h"
#include "review/ScanCheckReviewRunner.h"
#include "uikit/AcceleratorKeyFilter.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>

CDlgExpenseMgrWorkArea::PaneSizes CDlgExpenseMgrWorkArea::InitialSizes(int W, int H)
{
    PaneSizes sizes;
    sizes.navigatorWidth = static_cast<int>(0.25 * W);
    sizes.titleHeight = static_cast<int>(0.06 * H);
    sizes.queryListHeight = static_cast<int>(0.94 * H);
    sizes.billColumnWidth = static_cast<int>(0.4 * W);
    sizes.invoiceListHeight = static_cast<int>(0.77 * H);
    sizes.checkResultHeight = static_cast<int>(0.17 * H);
    sizes.formHeight = static_cast<int>(0.47 * H);
    sizes.detailHeight = static_cast<int>(0.47 * H);
    return sizes;
}

CDlgExpenseMgrWorkArea::CDlgExpenseMgrWorkArea(QRect rcArea, CParvaneSysAgentDoc* document, QWidget* parent)
    : SplitWorkArea(rcArea, document, parent)
{
}

CDlgExpenseMgrWorkArea::~CDlgExpenseMgrWorkArea()
{
    stopJobs();
}

bool CDlgExpenseMgrWorkArea::OnCreate()
{
    if (!BeginCreate())
        return false;
    const PaneSizes sizes = InitialSizes(m_rcArea.width(), m_rcArea.height());
    m_navigator = new CViewExpenseManageTree(this);
    m_pSplitterMain->addWidget(m_navigator);
    NewRightSide();
    AddQueryList();
    m_pSplitterMain->setSizes({sizes.navigatorWidth, m_rcArea.width() - sizes.navigatorWidth});
    m_pSplitterRight->setSizes({sizes.titleHeight, sizes.queryListHeight});

    // The navigator's first load fills the title and the query list the layout just built; its
    // switch to the query layout is nothing while the work area is being created.
    m_navigator->OnInitialUpdate();
    OpenNavigatorForNames(m_navigator->CompanyNamesWidth());
    EndCreate(kQueryLayout);
    return true;
}

void CDlgExpenseMgrWorkArea::NewRightSide()
{
    NewRightSplitter();
    m_title = new CViewExpenseManageTitle;
    m_pSplitterRight->addWidget(m_title);
}

void CDlgExpenseMgrWorkArea::AddQueryList()
{
    m_queryList = new CViewExpenseManageReimbDetail;
    m_pSplitterRight->addWidget(m_queryList);
    // A bill chosen in the list reaches the navigator once the list's own event is over.
    connect(m_queryList, &CViewExpenseReimbDetail::billChosen, m_navigator,
            [navigator = m_navigator](int bid) { navigator->OnRefreshBillTree(1, bid); }, Qt::QueuedConnection);
}

void CDlgExpenseMgrWorkArea::AddBillPanes()
{
    m_pSplitterMiddle = NewSplitter(Qt::Horizontal);
    m_pSplitterLeftColumn = NewSplitter(Qt::Vertical);
    m_pSplitterRightColumn = NewSplitter(Qt::Vertical);
    m_invoiceList = new CViewExpenseManageList;
    if (Document())
        m_invoiceList->SetScanReviewRunner(std::make_unique<ScanCheckReviewRunner>(*Document()));
    m_invoiceList->SetReviewDialog(std::make_unique<CDlgExpenseManageInvoiceReject>(m_invoiceList));
    m_checkResult = new CViewExpenseManageCheckResult;
    m_mainTable = new CViewExpenseManageMainTable;
    m_detailTable = new CViewExpenseManageDetailTable;
    m_pSplitterLeftColumn->addWidget(m_invoiceList);
    m_pSplitterLeftColumn->addWidget(m_checkResult);
    m_pSplitterRightColumn->addWidget(m_mainTable);
    m_pSplitterRightColumn->addWidget(m_detailTable);
    m_pSplitterMiddle->addWidget(m_pSplitterLeftColumn);
    m_pFormsPane = new QScrollArea;
    m_pFormsPane->setFrameShape(QFrame::NoFrame);
    m_pFormsPane->setFocusPolicy(Qt::NoFocus);
    m_pFormsPane->setWidgetResizable(true);
    // The forms scroll their sheets sideways themselves.
    m_pFormsPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFormsPane->setWidget(m_pSplitterRightColumn);
    m_pFormsPane->installEventFilter(this);
    m_pSplitterMiddle->addWidget(m_pFormsPane);
    m_pSplitterRight->addWidget(m_pSplitterMiddle);
    m_draggedMiddle.Follow(m_pSplitterMiddle);
    m_draggedLeftColumn.Follow(m_pSplitterLeftColumn);
    m_draggedRightColumn.Follow(m_pSplitterRightColumn);
    // A saved in-place edit of the form shows the selected node again, once the form's own
    // handling of the edit is over.
    m_mainTable->Page()->SetSavedEditCallback([navigator = QPointer<CViewExpenseManageTree>(m_navigator)] {
        if (navigator)
            QMetaObject::invokeMethod(navigator, [navigator] { navigator->OnRefreshBillTree(0, 0); }, Qt::QueuedConnection);
    });
}

void CDlgExpenseMgrWorkArea::DropRightPanes()
{
    m_pSplitterMiddle = nullptr;
    m_pSplitterLeftColumn = nullptr;
    m_pSplitterRightColumn = nullptr;
    m_pFormsPane = nullptr;
    m_title = nullptr;
    m_queryList = nullptr;
    m_invoiceList = nullptr;
    m_checkResult = nullptr;
    m_mainTable = nullptr;
    m_detailTable = nullptr;
    // Code of a pane may still be on the stack; the panes go once control is back in the loop.
    if (QSplitter* old = TakeRightSplitter(m_navigator->m_treeBill))
        old->deleteLater();
}

void CDlgExpenseMgrWorkArea::SwitchLayout(int nLayout)
{
    if (!m_bCreated || nLayout == m_nLayout)
        return;
    if (nLayout != kBillLayout && nLayout != kQueryLayout)
        return;
    const PaneSizes sizes = InitialSizes(m_rcArea.width(), m_rcArea.height());
    // The navigator keeps the column the user gave it.
    const QList<int> columns = m_pSplitterMain->sizes();
    DropRightPanes();
    NewRightSide();
    if (nLayout == kBillLayout) {
        AddBillPanes();
        m_pSplitterLeftColumn->setSizes({sizes.invoiceListHeight, sizes.checkResultHeight});
        m_pSplitterRight->setSizes({sizes.titleHeight, m_rcArea.height() - sizes.titleHeight});
        SizeBillColumns(sizes.billColumnWidth, columns.value(1), m_rcArea.height() - sizes.titleHeight);
    } else {
        AddQueryList();
        m_pSplitterRight->setSizes({sizes.titleHeight, sizes.queryListHeight});
    }
    m_pSplitterMain->setSizes(columns);
    m_pSplitterRight->show();
    m_nLayout = nLayout;
}

void CDlgExpenseMgrWorkArea::SizeBillColumns(int billColumnWidth, int width, int rightHeight)
{
    const int room = width - m_pSplitterMiddle->handleWidth();
    const int billMinimum = m_pSplitterLeftColumn->minimumSizeHint().width();
    const int formWhole = m_mainTable->WholeSheetWidth();
    // Side by side: the invoices keep their planned share where the forms beside them show the
    // useful share of their sheet at least; else the invoices narrow towards the width their
    // controls need where that leaves the forms their whole sheet at the lists' text size.
    int billWidth = std::max(billMinimum, billColumnWidth);
    if (room - billWidth < static_cast<int>(formWhole * ReimbSheetPage::kUsefulSheetShare))
        billWidth = billMinimum + formWhole <= room ? room - formWhole : 0;
    if (billWidth > 0) {
        m_pSplitterMiddle->setSizes({billWidth, qMax(1, width - billWidth)});
        KeepFormsUsable(width - billWidth - m_pSplitterMiddle->handleWidth());
        SplitForms(rightHeight);
    } else {
        // Too narrow for both (a small screen, a large scale): the invoices beside their check
        // results over the forms, which take the whole width and the rest of the height.
        m_pSplitterMiddle->setOrientation(Qt::Vertical);
        m_pSplitterLeftColumn->setOrientation(Qt::Horizontal);
        m_pSplitterMiddle->setStretchFactor(0, 0);
        m_pSplitterMiddle->setStretchFactor(1, 1);
        const int height = rightHeight - m_pSplitterMiddle->handleWidth();
        const int invoicesHeight = m_pSplitterLeftColumn->minimumSizeHint().height();
        m_pSplitterMiddle->setSizes({invoicesHeight, qMax(1, height - invoicesHeight)});
        // The row starts with the room beyond both panes' leasts shared between them, so the
        // reviewer can widen either.
        const int rowRoom = width - m_pSplitterLeftColumn->handleWidth();
        const int checkLeast = m_checkResult->minimumSizeHint().width();
        int listLeast = m_invoiceList->minimumSizeHint().width();
        if (listLeast + checkLeast >= rowRoom) {
            // A row too narrow for both (a laptop screen at 200 %): the list's least gives way to
            // half the room the check results leave, so the split still moves.
            listLeast = std::max(1, (rowRoom - checkLeast) / 2);
            m_invoiceList->setMinimumWidth(listLeast);
        }
        const int checkWidth = std::min(std::max(1, rowRoom - listLeast), checkLeast + std::max(0, rowRoom - listLeast - checkLeast) / 2);
        m_pSplitterLeftColumn->setSizes({qMax(1, rowRoom - checkWidth), checkWidth});
        KeepFormsUsable(width);
        SplitForms(height - invoicesHeight);
    }
    m_draggedMiddle.Restore(m_pSplitterMiddle);
    m_draggedLeftColumn.Restore(m_pSplitterLeftColumn);
    m_draggedRightColumn.Restore(m_pSplitterRightColumn);
}

void CDlgExpenseMgrWorkArea::KeepFormsUsable(int paneWidth)
{
    // Measured on the pane's whole width, its scroll bar's coming and going aside: the least
    // heights never shrink because the bar showed, which would hide it again.
    m_mainTable->setMinimumHeight(m_mainTable->LeastUsefulHeight(paneWidth));
    m_detailTable->setMinimumHeight(m_detailTable->LeastUsefulHeight(paneWidth));
}

void CDlgExpenseMgrWorkArea::SplitForms(int paneHeight)
{
    const int room = paneHeight - m_pSplitterRightColumn->handleWidth();
    const int formLeast = m_mainTable->minimumHeight();
    const int detailLeast = m_detailTable->minimumHeight();
    const int form = std::clamp(room / 2, formLeast, std::max(formLeast, room - detailLeast));
    m_pSplitterRightColumn->setSizes({form, std::max(detailLeast, room - form)});
}

bool CDlgExpenseMgrWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_pFormsPane && m_mainTable && m_detailTable)
        KeepFormsUsable(m_pFormsPane->width());
    return SplitWorkArea::eventFilter(watched, event);
}

void CDlgExpenseMgrWorkArea::PostHotKeyRelay(int wParam, int lParam)
{
    if (wParam != kRelayModifier || lParam != kRelayEnter || m_nLayout != kBillLayout || !m_checkResult)
        return;
    // Dropped when the pane went meanwhile, or is no longer the one shown.
    QMetaObject::invokeMethod(
        m_checkResult,
        [area = QPointer<CDlgExpenseMgrWorkArea>(this), pane = m_checkResult, wParam, lParam] {
            if (area && area->m_checkResult == pane)
                pane->OnHotKeyRelay(wParam, lParam);
        },
        Qt::QueuedConnection);
}

CDlgExpenseMgrWorkArea* CDlgExpenseMgrWorkArea::Of(const QWidget* pane)
{
    for (QWidget* ancestor = pane ? pane->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<CDlgExpenseMgrWorkArea*>(ancestor))
            return area;
    }
    return nullptr;
}

AcceleratorKeyFilter* CDlgExpenseMgrWorkArea::InstallPaneKeys(QWidget* pane)
{
    // The command set of the bill pages, with only Ctrl+Enter going anywhere: Ctrl+P prints
    // nothing on this page.
    return CDlgExpenseWorkArea::InstallPaneKeys(pane, [pane](int key) {
        if (key != kRelayEnter)
            return;
        if (CDlgExpenseMgrWorkArea* area = Of(pane))
            area->PostHotKeyRelay(kRelayModifier, kRelayEnter);
    });
}

void CDlgExpenseMgrWorkArea::EnterPage()
{
    if (!m_pSplitterMain || !m_pSplitterRight)
        return;
    m_navigator->Refresh();
    if (m_title)
        m_title->ShowStateImage(true);
}

void CDlgExpenseMgrWorkArea::LeavePage()
{
    if (!m_pSplitterMain || !m_pSplitterRight || !m_pSplitterMiddle || !m_pSplitterLeftColumn ||
        !m_pSplitterRightColumn)
        return;
    if (m_title)
        m_title->ShowStateImage(false);
    if (m_invoiceList)
        m_invoiceList->ShowReviewDialog(false);
}

void CDlgExpenseMgrWorkArea::stopJobs()
{
    if (m_navigator) {
        m_navigator->StopMonthLoads();
        m_navigator->StopExport();
    }
}
