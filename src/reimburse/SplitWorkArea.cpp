#include "reimburse/SplitWorkArea.h"

#include "reimburse/CViewExpenseTree.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

SplitWorkArea::SplitWorkArea(CParvaneSysAgentDoc* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

bool SplitWorkArea::BeginCreate()
{
    if (m_bCreated || m_bCreating)
        return false;
    m_bCreating = true;
    m_pFrameWnd = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_pFrameWnd);
    m_pSplitterMain = NewSplitter(Qt::Horizontal);
    m_pSplitterMain->setParent(m_pFrameWnd);
    auto* splitterLayout = new QVBoxLayout(m_pFrameWnd);
    splitterLayout->setContentsMargins(0, 0, 0, 0);
    splitterLayout->addWidget(m_pSplitterMain);
    return true;
}

void SplitWorkArea::EndCreate(int layout)
{
    m_bCreating = false;
    m_bCreated = true;
    m_nLayout = layout;
    LayOutPanes(true);
}

void SplitWorkArea::PlaceNavigator(CViewExpenseTree* navigator)
{
    m_navigatorPane = navigator;
    m_pSplitterMain->insertWidget(0, navigator);
    // Its least follows the names it holds (the review navigator's): the page's shares follow it
    // in every layout, or the edge stood elsewhere over a month's list than beside its bills.
    navigator->installEventFilter(this);
    MeasureBillAhead();
    connect(m_pSplitterMain, &QSplitter::splitterMoved, this, [this] {
        m_navigatorDragged = m_pSplitterMain->sizes().value(0);
        m_navigatorDraggedWithBill = BillSplitter() != nullptr;
        m_navigatorMoving = true;
    });
}

void SplitWorkArea::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The switcher places the page before it shows it: the first showing builds it at its size.
    if (!m_bCreated && !m_bCreating)
        QMetaObject::invokeMethod(this, [this] { OnCreate(); }, Qt::QueuedConnection);
}

void SplitWorkArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A restored, maximised or moved window gives the page another size: the shares follow it.
    if (m_bCreated)
        LayOutPanes(false);
}

void SplitWorkArea::MeasureBillAhead()
{
    // A bill's panes, built for their measures alone and gone before the page's first layout.
    BuildPanes(kBillLayout);
    BillPanesNeeds needs;
    needs.page = size();
    needs.handle = m_pSplitterMain->handleWidth();
    MeasureBill(needs);
    m_billWidths = {needs.listsLeastWidth, needs.formsWholeWidth, needs.formsFittedWidth, needs.formsMostWidth, needs.formsBesideWidth};
    DropRightPanes();
}

QSplitter* SplitWorkArea::NewSplitter(Qt::Orientation orientation)
{
    auto* splitter = new QSplitter(orientation);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

QSplitter* SplitWorkArea::NewRightSplitter()
{
    m_pSplitterRight = NewSplitter(Qt::Vertical);
    if (m_pSplitterMain->count() > 1)
        m_pSplitterMain->replaceWidget(1, m_pSplitterRight);
    else
        m_pSplitterMain->addWidget(m_pSplitterRight);
    // The release of the navigator's edge tells when a drag of it ended.
    if (QSplitterHandle* edge = m_pSplitterMain->handle(1))
        edge->installEventFilter(this);
    return m_pSplitterRight;
}

void SplitWorkArea::DropRightPanes()
{
    ForgetPanes();
    QSplitter* old = std::exchange(m_pSplitterRight, nullptr);
    if (!old)
        return;
    // The focus must not stay in a pane that goes.
    QWidget* focusHome = m_navigatorPane->m_treeBill;
    if (QWidget* focused = QApplication::focusWidget(); focused && focusHome && old->isAncestorOf(focused))
        focusHome->setFocus();
    old->hide();
    old->setParent(nullptr);
    DeletePanesLater(old);
}

void SplitWorkArea::DeletePanesLater(QSplitter* old)
{
    // Code of a pane may still be on the stack; the panes go once control is back in the loop.
    old->deleteLater();
}

void SplitWorkArea::SwitchLayout(int nLayout)
{
    if (!m_bCreated || nLayout == m_nLayout)
        return;
    if (nLayout != kBillLayout && nLayout != kQueryLayout)
        return;
    DropRightPanes();
    BuildPanes(nLayout);
    m_pSplitterRight->show();
    m_nLayout = nLayout;
    LayOutPanes(true);
    LayoutSwitched();
}

int SplitWorkArea::ColumnHeight() const
{
    const int handle = m_pSplitterRight ? m_pSplitterRight->handleWidth() : 0;
    return height() - BillPanesRule::TitleHeight(height()) - handle;
}

void SplitWorkArea::LayOutPanes(bool newPanes)
{
    if (!m_pSplitterMain || !m_pSplitterRight || !m_navigatorPane || m_layingOut || width() <= 0 || height() <= 0)
        return;
    // Sizing the splitters resizes the page's panes, never the page: no second round from here.
    QScopedValueRollback guard(m_layingOut, true);
    BillPanesNeeds needs;
    needs.page = size();
    needs.handle = m_pSplitterMain->handleWidth();
    needs.navigatorNames = m_navigatorPane->CompanyNamesWidth();
    needs.navigatorDragged = m_navigatorDragged;
    QSplitter* bill = BillSplitter();
    // A width dragged over the month's list of bills suits that list: beside a bill it gives way
    // for the forms as the width the page opened with does, or the form is cut at the right.
    needs.navigatorDraggedElsewhere = bill && !m_navigatorDraggedWithBill;
    // The navigator's least as its names and buttons ask for it, unless the plan lets it give way.
    m_navigatorPane->setMinimumWidth(0);
    needs.navigatorLeast = m_navigatorPane->minimumSizeHint().width();
    needs.navigatorFloor = m_navigatorPane->NamesFloorWidth(width());
    needs.navigatorOwnParts = m_navigatorPane->OwnPartsWidth(width());
    if (bill) {
        MeasureBill(needs);
        m_billWidths = {needs.listsLeastWidth, needs.formsWholeWidth, needs.formsFittedWidth, needs.formsMostWidth, needs.formsBesideWidth};
    } else {
        // The month's list stands beside the navigator the page's bills give it: one edge for the
        // page, with or without a bill open.
        needs.listsLeastWidth = m_billWidths.listsLeast;
        needs.formsWholeWidth = m_billWidths.formsWhole;
        needs.formsFittedWidth = m_billWidths.formsFitted;
        needs.formsMostWidth = m_billWidths.formsMost;
        needs.formsBesideWidth = m_billWidths.formsBeside;
    }
    const BillPanesPlan plan = bill ? BillPanesRule::PlanBill(needs) : BillPanesRule::PlanPage(needs);
    // Where the navigator gave way below its least, that is its stop; a width the user dragged it
    // to there is kept as it is over every later layout (a decision, a refresh of the trees, the
    // query layout), or the splitter would widen it to its least at the next one.
    int stop = plan.navigatorBelowLeast ? plan.navigatorWidth : needs.navigatorLeast;
    if (bill && needs.navigatorDragged > 0) {
        BillPanesNeeds undragged = needs;
        undragged.navigatorDragged = 0;
        if (const BillPanesPlan given = BillPanesRule::PlanBill(undragged); given.navigatorBelowLeast)
            stop = given.navigatorWidth;
    }
    if (needs.navigatorDragged > 0)
        stop = std::min(stop, plan.navigatorWidth);
    if (stop < needs.navigatorLeast)
        m_navigatorPane->setMinimumWidth(stop);
    const int W = width();
    const int H = height();
    m_pSplitterMain->setSizes({plan.navigatorWidth, std::max(1, W - plan.navigatorWidth - needs.handle)});
    m_pSplitterRight->setSizes({plan.titleHeight, std::max(1, H - plan.titleHeight - m_pSplitterRight->handleWidth())});
    if (!bill)
        return;
    bill->setOrientation(plan.lists);
    // The forms take what the page gains or loses, the lists keep theirs.
    bill->setStretchFactor(0, 0);
    bill->setStretchFactor(1, 1);
    BillPlaced(plan);
    // The split the user dragged, in the direction the panes stand now, comes back on new panes
    // and on every resize, shared out in its proportions (the splitter keeps each pane's least).
    const bool dragged = m_draggedBill.Restore(bill);
    if (!dragged)
        bill->setSizes({plan.listsSize, plan.formsSize});
    if (newPanes) {
        m_draggedBill.Follow(bill);
        // The splitter takes its new length after the page's resize: the dragged split follows it.
        bill->installEventFilter(this);
    }
}

bool SplitWorkArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && watched == m_navigatorPane && m_bCreated && !m_navigatorRefit) {
        m_navigatorRefit = true;
        QMetaObject::invokeMethod(this, [this] {
            m_navigatorRefit = false;
            LayOutPanes(false);
        }, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::Resize && watched == BillSplitter()) {
        m_draggedBill.Restore(BillSplitter());
    }
    if (event->type() == QEvent::MouseButtonRelease && m_pSplitterMain && watched == m_pSplitterMain->handle(1)) {
        // While the edge moves, the splitter gives the bill's forms all the room the navigator
        // frees or takes, whatever the bill's orientation and shares: once the drag ended (a
        // splitter that moves only at the release moves after this event), they are planned
        // for the new column, the navigator staying where it was dragged.
        QMetaObject::invokeMethod(this, [this] {
            if (!std::exchange(m_navigatorMoving, false) || !BillSplitter())
                return;
            PlanBillAgain();
        }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
