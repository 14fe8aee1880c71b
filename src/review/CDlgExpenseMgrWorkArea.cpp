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
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>

CDlgExpenseMgrWorkArea::CDlgExpenseMgrWorkArea(QRect, CParvaneSysAgentDoc* document, QWidget* parent)
    : SplitWorkArea(document, parent)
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
    m_navigator = new CViewExpenseManageTree(this);
    PlaceNavigator(m_navigator);
    NewRightSide();
    AddQueryList();

    // The navigator's first load fills the title and the query list the layout just built; its
    // switch to the query layout is nothing while the work area is being created.
    m_navigator->OnInitialUpdate();
    EndCreate(kQueryLayout);
    return true;
}

void CDlgExpenseMgrWorkArea::NewRightSide()
{
    NewRightSplitter();
    m_title = new CViewExpenseManageTitle;
    BoundTitle(height());
    m_pSplitterRight->addWidget(m_title);
}

void CDlgExpenseMgrWorkArea::BoundTitle(int pageHeight)
{
    if (!m_title)
        return;
    const int planned = BillPanesRule::TitleHeight(pageHeight);
    m_title->setMaximumHeight(std::max(m_title->minimumHeight(), planned));
}

void CDlgExpenseMgrWorkArea::resizeEvent(QResizeEvent* event)
{
    // Bound first: a taller page shares its room with the strip's new bound already in place.
    BoundTitle(event->size().height());
    SplitWorkArea::resizeEvent(event);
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
    m_pFormsPane->setWidget(m_pSplitterRightColumn);
    m_pFormsPane->installEventFilter(this);
    m_pSplitterMiddle->addWidget(m_pFormsPane);
    m_pSplitterRight->addWidget(m_pSplitterMiddle);
    // The form's height follows its bill (its rows, general or travel): the panes are shared
    // again for the bill it now holds.
    connect(m_mainTable->Page(), &CPageBillinputReimMain::FiguresShown, this, [this] {
        LayOutPanes(false);
        FitForms();
    });
    // Other rows or columns need another width of the invoices, and other columns may put the
    // check results beside or under them.
    connect(m_invoiceList, &CViewExpenseManageList::columnsRefitted, this, &CDlgExpenseMgrWorkArea::PlanBillAgain);
    m_draggedLeftColumn.Follow(m_pSplitterLeftColumn);
    // Settled before the drag is kept, so the next bill takes the split as it shows.
    connect(m_pSplitterRightColumn, &QSplitter::splitterMoved, this, &CDlgExpenseMgrWorkArea::SettleFormsSplit);
    m_draggedRightColumn.Follow(m_pSplitterRightColumn);
    // A sheet zoomed, or given its bill, needs another height: the bounds follow.
    for (ReviewSheetHost* host : {static_cast<ReviewSheetHost*>(m_mainTable), static_cast<ReviewSheetHost*>(m_detailTable)})
        connect(host->SheetPage(), &ReimbSheetPage::WholeSheetSizeChanged, this, &CDlgExpenseMgrWorkArea::BoundForms);
    // A saved in-place edit of the form shows the selected node again, once the form's own
    // handling of the edit is over.
    m_mainTable->Page()->SetSavedEditCallback([navigator = QPointer<CViewExpenseManageTree>(m_navigator)] {
        if (navigator)
            QMetaObject::invokeMethod(navigator, [navigator] { navigator->OnRefreshBillTree(0, 0); }, Qt::QueuedConnection);
    });
}

void CDlgExpenseMgrWorkArea::BuildPanes(int layout)
{
    NewRightSide();
    if (layout == kBillLayout)
        AddBillPanes();
    else
        AddQueryList();
}

void CDlgExpenseMgrWorkArea::ForgetPanes()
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
}

void CDlgExpenseMgrWorkArea::LayoutSwitched()
{
    if (m_nLayout == kBillLayout)
        m_draggedRightColumn.Restore(m_pSplitterRightColumn);
}

void CDlgExpenseMgrWorkArea::MeasureBill(BillPanesNeeds& needs) const
{
    // Beside the forms, the invoices stand over their check results; over the forms, beside them,
    // keeping their header and three rows.
    needs.listsLeastWidth = std::max(m_invoiceList->LeastUsefulWidth(), m_checkResult->minimumSizeHint().width());
    needs.listsNarrowestWidth = std::max(m_invoiceList->LeastWidthBesideForms(), m_checkResult->minimumSizeHint().width());
    needs.listsLeastHeight = std::max(m_invoiceList->minimumSizeHint().height(), m_checkResult->minimumSizeHint().height());
    needs.formsLeastHeight = FormsLeastHeightUnderLists();
    needs.formsWholeWidth = m_mainTable->WholeSheetWidth();
    needs.formsFittedWidth = m_mainTable->FittedSheetWidth() + m_pFormsPane->verticalScrollBar()->sizeHint().width();
    // The forms stand beside the invoices where they write there at least as large as the sheets
    // are fitted at beside the invoices' least; there they take the width that writes them as
    // large as the list first, the invoices' columns but 发票号码 and the amounts giving way for
    // it, and the invoices take the rest. Planned from the fonts and the page's columns alone,
    // never from the bill's rows: every bill opens in one layout.
    needs.formsMostWidth = needs.formsWholeWidth;
    needs.formsBesideWidth = m_mainTable->FittedSheetWidth();
    // Over the forms with the check results under the invoices, both keep their leasts one over
    // the other.
    if (const BillPanesPlan plan = BillPanesRule::PlanBill(needs);
        plan.lists == Qt::Vertical && CheckResultsUnderInvoices(ListsRowWidth(plan.navigatorWidth))) {
        needs.listsLeastHeight = m_invoiceList->minimumSizeHint().height() + m_pSplitterLeftColumn->handleWidth() +
                                 m_checkResult->minimumSizeHint().height();
    }
}

int CDlgExpenseMgrWorkArea::ListsRowWidth(int navigatorWidth) const
{
    return width() - navigatorWidth - m_pSplitterMain->handleWidth();
}

int CDlgExpenseMgrWorkArea::FormsLeastHeightUnderLists() const
{
    // Under the invoices the forms' pane shows the top of the form across the column, over its
    // sideways bar where the sheet is wider than that.
    const int column = width() - m_navigator->minimumSizeHint().width() - m_pSplitterMain->handleWidth();
    const int sideways = m_mainTable->FittedSheetWidth() > column ? m_pFormsPane->horizontalScrollBar()->sizeHint().height() : 0;
    return m_mainTable->LeastUsefulHeight(column) + sideways;
}

bool CDlgExpenseMgrWorkArea::CheckResultsUnderInvoices(int rowWidth) const
{
    const int handle = m_pSplitterLeftColumn->handleWidth();
    const int beside = rowWidth - handle - m_checkResult->minimumSizeHint().width();
    if (m_invoiceList->TellingWidthAtTitles() <= beside)
        return false;
    // Their leasts one over the other cost the forms under them height. The telling columns are
    // worth the forms' pane scrolling to the rows of its sheet (a laptop at 150 %), not the top of
    // the sheet itself: a page too low to leave the forms half the height that shows it (a laptop
    // at 200 %) keeps both side by side.
    const int stacked = m_invoiceList->minimumSizeHint().height() + handle + m_checkResult->minimumSizeHint().height();
    return stacked + m_pSplitterMiddle->handleWidth() + FormsLeastHeightUnderLists() / 2 <= ColumnHeight();
}

void CDlgExpenseMgrWorkArea::BillPlaced(const BillPanesPlan& plan)
{
    const int rightHeight = height() - plan.titleHeight - m_pSplitterRight->handleWidth();
    m_invoiceList->SetBesideForms(plan.lists == Qt::Horizontal);
    if (plan.lists == Qt::Horizontal) {
        // The invoices over their check results. The check results stand at the pane's foot and
        // use no more than their least: the room above them went blank, at the start and after a
        // drag of the splitter upwards, where the invoices show it as rows.
        m_pSplitterLeftColumn->setOrientation(Qt::Vertical);
        const int checkHeight = m_checkResult->minimumSizeHint().height();
        m_checkResult->setMaximumHeight(checkHeight);
        m_pSplitterLeftColumn->setSizes({std::max(1, rightHeight - checkHeight - m_pSplitterLeftColumn->handleWidth()), checkHeight});
        m_pFormsPane->setMinimumSize(std::min(plan.formsSize, m_mainTable->FittedSheetWidth()), 0);
        // A drag stops where 发票号码 and the amounts would leave sight.
        m_invoiceList->setMinimumWidth(std::min(plan.listsSize, m_invoiceList->LeastWidthBesideForms()));
    } else if (const int row = ListsRowWidth(plan.navigatorWidth); CheckResultsUnderInvoices(row)) {
        // The invoices over their check results across the row, which their telling columns and
        // the titles before them need whole; the check results at their least under them.
        m_pSplitterLeftColumn->setOrientation(Qt::Vertical);
        m_invoiceList->setMinimumWidth(0);
        const int checkHeight = m_checkResult->minimumSizeHint().height();
        m_checkResult->setMaximumHeight(checkHeight);
        const int handle = m_pSplitterLeftColumn->handleWidth();
        m_pSplitterLeftColumn->setSizes({std::max(1, plan.listsSize - checkHeight - handle), checkHeight});
        SetFormsLeastUnderLists(plan, row);
    } else {
        // The invoices beside their check results over the forms, which take the whole width and
        // the rest of the height. The invoices take the width their columns reach for the bill's
        // rows, as far as the check results' least leaves it; the check results take the rest, and
        // the reviewer can widen either.
        m_pSplitterLeftColumn->setOrientation(Qt::Horizontal);
        m_checkResult->setMaximumHeight(QWIDGETSIZE_MAX);
        const int rowRoom = row - m_pSplitterLeftColumn->handleWidth();
        const int checkLeast = m_checkResult->minimumSizeHint().width();
        m_invoiceList->setMinimumWidth(0);
        int listLeast = m_invoiceList->minimumSizeHint().width();
        int checkWidth = rowRoom - listLeast;
        if (listLeast + checkLeast >= rowRoom) {
            // A row too narrow for both (a laptop screen at 200 %): the list's least gives way to
            // half the room the check results leave, and the room beyond is shared, so the split
            // still moves either way.
            listLeast = std::max(1, (rowRoom - checkLeast) / 2);
            m_invoiceList->setMinimumWidth(listLeast);
            checkWidth = std::min(std::max(1, rowRoom - listLeast), checkLeast + std::max(0, rowRoom - listLeast - checkLeast) / 2);
        } else {
            checkWidth = rowRoom - std::clamp(m_invoiceList->TellingWidthWhole(), listLeast, rowRoom - checkLeast);
        }
        m_pSplitterLeftColumn->setSizes({std::max(1, rowRoom - checkWidth), checkWidth});
        SetFormsLeastUnderLists(plan, row);
    }
    // The reviewer's own split of the invoices and their check results, in the same direction.
    m_draggedLeftColumn.Restore(m_pSplitterLeftColumn);
}

void CDlgExpenseMgrWorkArea::SetFormsLeastUnderLists(const BillPanesPlan& plan, int row)
{
    const int room = std::max(0, m_pSplitterRight->sizes().value(1) - m_pSplitterMiddle->handleWidth());
    const int lists = m_pSplitterLeftColumn->minimumSizeHint().height();
    m_pFormsPane->setMinimumSize(0, std::max(1, std::min({plan.formsSize, m_mainTable->LeastUsefulHeight(row), room - lists})));
}

void CDlgExpenseMgrWorkArea::FitForms()
{
    if (!m_pFormsPane || !m_mainTable || !m_detailTable || m_fittingForms)
        return;
    // Fitting resizes the forms inside the pane, and may add or take the pane's bars.
    QScopedValueRollback guard(m_fittingForms, true);
    const QSize sight = m_pFormsPane->size() - QSize(2 * m_pFormsPane->frameWidth(), 2 * m_pFormsPane->frameWidth());
    const int handle = m_pSplitterRightColumn->handleWidth();
    // Measured on the pane's whole width, its scroll bar's coming and going aside: the least
    // heights never shrink because the bar showed, which would hide it again.
    const int formLeast = m_mainTable->LeastUsefulHeight(sight.width());
    const int detailLeast = m_detailTable->LeastUsefulHeight(sight.width());
    const bool whole = sight.height() < formLeast + detailLeast + handle;
    m_pFormsPane->setVerticalScrollBarPolicy(whole ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_pFormsPane->setHorizontalScrollBarPolicy(whole ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_formsWhole = whole;
    const int hostWidth = sight.width() - (whole ? m_pFormsPane->verticalScrollBar()->sizeHint().width() : 0);
    m_mainTable->ShowWhole(whole, hostWidth);
    m_detailTable->ShowWhole(whole, hostWidth);
    if (whole) {
        BoundForms();
        // The sheets' new heights (their bill's figures just came in) take room the pane would
        // give them only at its next layout: the sheets' column grows now, so neither is squeezed.
        m_pSplitterRightColumn->resize(m_pSplitterRightColumn->size().expandedTo(m_pSplitterRightColumn->minimumSizeHint()));
        if (!m_draggedRightColumn.Restore(m_pSplitterRightColumn))
            m_pSplitterRightColumn->setSizes({m_mainTable->minimumHeight(), m_detailTable->minimumHeight()});
        return;
    }
    m_mainTable->setMinimumHeight(formLeast);
    m_detailTable->setMinimumHeight(detailLeast);
    BoundForms();
    // The pane takes its height after the bill's panes were built: the reviewer's own split of the
    // forms comes back at that height, not stretched from the one before.
    if (!m_draggedRightColumn.Restore(m_pSplitterRightColumn))
        SplitForms(sight.height());
    SettleFormsSplit();
}

void CDlgExpenseMgrWorkArea::BoundForms()
{
    if (!m_pFormsPane || !m_mainTable || !m_detailTable)
        return;
    const QSize sight = m_pFormsPane->size() - QSize(2 * m_pFormsPane->frameWidth(), 2 * m_pFormsPane->frameWidth());
    const int formWhole = m_formsWhole ? 0 : m_mainTable->WholeHeightAt(sight.width());
    if (formWhole <= 0) {
        // Shown whole, the sheets are as high as they are drawn; a form that cannot tell its height
        // is not held to one.
        m_mainTable->setMaximumHeight(QWIDGETSIZE_MAX);
        m_detailTable->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int room = sight.height() - m_pSplitterRightColumn->handleWidth();
    const int formMost = std::max(m_mainTable->minimumHeight(), formWhole);
    const int detailWhole = m_detailTable->WholeHeightAt(sight.width());
    m_mainTable->setMaximumHeight(formMost);
    m_detailTable->setMaximumHeight(std::max({m_detailTable->minimumHeight(), detailWhole, room - formMost}));
}

void CDlgExpenseMgrWorkArea::SettleFormsSplit()
{
    if (!m_pSplitterRightColumn || !m_mainTable || !m_detailTable || m_formsWhole)
        return;
    const QList<int> sizes = m_pSplitterRightColumn->sizes();
    const int formMost = m_mainTable->maximumHeight();
    if (sizes.size() != 2 || formMost >= QWIDGETSIZE_MAX)
        return;
    const int shortBy = formMost - sizes[0];
    const int detail = sizes[1] - shortBy;
    if (shortBy <= 0 || shortBy > m_mainTable->SheetUnitAt(m_mainTable->width()) || detail < m_detailTable->minimumHeight())
        return;
    m_pSplitterRightColumn->setSizes({formMost, detail});
}

void CDlgExpenseMgrWorkArea::SplitForms(int paneHeight)
{
    const int room = paneHeight - m_pSplitterRightColumn->handleWidth();
    const int formLeast = m_mainTable->minimumHeight();
    const int detailLeast = m_detailTable->minimumHeight();
    // The form whole first, the detail table the rest; half each where the form cannot tell.
    const int formWhole = m_mainTable->WholeHeightAt(m_pFormsPane->width() - 2 * m_pFormsPane->frameWidth());
    const int formWanted = formWhole > 0 ? formWhole : room / 2;
    const int form = std::clamp(formWanted, formLeast, std::max(formLeast, room - detailLeast));
    m_pSplitterRightColumn->setSizes({form, std::max(detailLeast, room - form)});
}

void CDlgExpenseMgrWorkArea::PlanBillAgain()
{
    LayOutPanes(false);
    FitForms();
}

bool CDlgExpenseMgrWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_pFormsPane)
        FitForms();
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
