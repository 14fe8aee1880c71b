/*
 * Turns mouse, wheel and scroll bar input on a column of card rows into selection, folding,
 * scrolling and drag and drop, and reports each through one signal. Groups hold the data. Relayout
 * derives from them the row rectangles that painting and hit testing share, so a change to groups,
 * mode, row height or size has to run it. Rows are kept in document coordinates, which differ from
 * viewport ones by the scroll bar's value. A drag runs from StartDrag through DragTo and the
 * auto-scroll timer to Drop or EndDrag. The owner may change the grid inside a notification, so
 * handlers copy what they need before they send one.
 */
#include "review/CListViewEX.h"

#include "invoiceface/LeadingNumber.h"
#include "review/CardAutoScroll.h"
#include "review/CardDragImage.h"
#include "review/CardDragPicture.h"
#include "review/DragKeyCancelFilter.h"
#include "uikit/ProgramResource.h"
#include "uikit/ReportListSizing.h"
#include "foundation/CCommonTool.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kQuotaInvoiceType = QStringLiteral("定额发票");

// Whether a new card joins the stack: only quota invoices of equal amount stack.
bool StacksWith(const ScanCardMergeNode& stack, const ScanCardInfo& card)
{
    // The new card's type is tested first, so a card of another type gets a stack of its own even
    // beside an equal one.
    if (card.strInvType != kQuotaInvoiceType)
        return false;
    // Amounts are compared as the numbers read from their texts, not as the texts themselves. The
    // comparison is exact, without a tolerance.
    const double amount = LeadingNumber(card.strAmount);
    return std::any_of(stack.vecCards.begin(), stack.vecCards.end(), [&](const ScanCardInfo& other) {
        return other.strInvType == card.strInvType && LeadingNumber(other.strAmount) == amount;
    });
}

// The centre of a row, its right and bottom edges taken as exclusive.
QPoint RowCentre(const QRect& rect)
{
    // For a row at left 0, top 80, 300 wide and 40 high this gives (150, 100). QRect::center()
    // would give (149, 99), because its right and bottom edges are the last pixels inside.
    return QPoint((2 * rect.left() + rect.width()) / 2, (2 * rect.top() + rect.height()) / 2);
}

}  // namespace

// The key filter gets EndDrag as its callback, so a key that cancels ends the drag without any
// drop being notified.
CListViewEX::CListViewEX(int controlId, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_controlId(controlId),
      m_imgDrag(new CardDragImage(this)),
      m_keyFilter(std::make_unique<DragKeyCancelFilter>([this] { EndDrag(); }))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    m_autoScroll.setInterval(kAutoScrollPeriodMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &CListViewEX::OnAutoScrollTick);
    // actionTriggered comes from the user's actions on the bar, not from setValue.
    // ScrollToPosition therefore moves this pane without a notification, and two panes that align
    // each other do not answer back and forth.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CListViewEX::OnScrollBarAction);
    m_painter.SetItemHeight(m_nItemHeight);
}

CListViewEX::~CListViewEX()
{
    // The filter's callback uses this object, so it is taken out before the members go. A mouse
    // grab still held by a running drag is given back too.
    m_keyFilter->Remove();
    if (m_bDragging)
        viewport()->releaseMouse();
}

void CListViewEX::OnInitialUpdate()
{
    // Premultiplied ARGB is the format QPainter blends fastest, and the tick is drawn again with
    // each repaint of a matched row.
    m_imgMatched = uikit::LoadResourceImage(kMatchedTickResource).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_painter.SetTick(m_imgMatched);
    Relayout();
}

void CListViewEX::SetMode(int mode)
{
    m_nMode = mode;
    Relayout();
}

void CListViewEX::SetItemHeight(int height)
{
    if (height <= 0)
        return;
    m_nItemHeight = height;
    m_painter.SetItemHeight(height);
    Relayout();
}

void CListViewEX::AddCard(ScanCardInfo card)
{
    // Groups are found by fee type and created at the end when missing, so they keep the order in
    // which their first cards came. A stack is looked for only inside that group: equal quota
    // invoices of two fee types stay apart.
    auto group = std::find_if(m_vecGroups.begin(), m_vecGroups.end(),
                              [&](const ScanCardGroup& g) { return g.strGroupName == card.strFeeType; });
    if (group == m_vecGroups.end()) {
        ScanCardGroup added;
        added.strGroupName = card.strFeeType;
        m_vecGroups.push_back(std::move(added));
        group = std::prev(m_vecGroups.end());
    }
    auto stack = std::find_if(group->vecMerge.begin(), group->vecMerge.end(),
                              [&](const ScanCardMergeNode& s) { return StacksWith(s, card); });
    if (stack != group->vecMerge.end()) {
        stack->vecCards.push_back(std::move(card));
    } else {
        ScanCardMergeNode single;
        // A new stack starts unfolded, so its cards show until the user folds it.
        single.bExpand = true;
        single.vecCards.push_back(std::move(card));
        group->vecMerge.push_back(std::move(single));
    }
    Relayout();
}

void CListViewEX::SetGroups(std::vector<ScanCardGroup> groups)
{
    // The selected and highlighted ids are left as they are. They mark a card again if the new
    // groups hold one with the same id.
    m_vecGroups = std::move(groups);
    Relayout();
}

void CListViewEX::SetSelectedCard(int id)
{
    m_nSelectId = id;
    viewport()->update();
}

void CListViewEX::SelectCardAt(int x, int y)
{
    const QPoint point(x, y);
    const CardGridRow* row = m_layout.RowAt(point);
    if (!row || row->kind != CardGridRow::Kind::Card) {
        // Nothing sits beside the card clicked in the other pane: this side shows nothing, so the
        // card it showed before does not look paired with the new one.
        m_nSelectId = -1;
        viewport()->update();
        Notify(LVEXN_CARDCLICK, 0, -1, 0, false, false, point);
        return;
    }
    m_nSelectId = CardOf(*row).nId;
    viewport()->update();
    Notify(LVEXN_CARDCLICK, 0, m_nSelectId, 0, false, false, point);
}

void CListViewEX::HighlightCard(int id)
{
    m_nHighlightId = id;
    viewport()->update();
    // The rows are collected before the first notification, since the owner may replace the groups
    // while it handles one and the loops would then run over freed cards. Each card with this id
    // is notified once; an unknown id notifies nothing.
    std::vector<QRect> rows;
    for (const ScanCardGroup& group : m_vecGroups)
        for (const ScanCardMergeNode& stack : group.vecMerge)
            for (const ScanCardInfo& card : stack.vecCards)
                if (card.nId == id)
                    rows.push_back(card.rcItem);
    for (const QRect& rect : rows) {
        m_rcHighlight = rect;
        Notify(LVEXN_CARDCLICK, 0, id);
    }
}

void CListViewEX::ScrollToPosition(QPoint position)
{
    verticalScrollBar()->setValue(position.y());
}

int CListViewEX::GetScrollPosition() const
{
    return verticalScrollBar()->value();
}

void CListViewEX::Relayout()
{
    // Build works from the viewport's width. When the scroll bar appears or goes, that width
    // changes and resizeEvent lays the rows out again.
    m_layout.Build(m_vecGroups, m_nMode, m_nItemHeight, viewport()->width());
    QScrollBar* bar = verticalScrollBar();
    const int page = std::max(1, viewport()->height());
    // The bar's value is the document line at the viewport's top, so content 1000 high in a
    // viewport of 600 scrolls from 0 to 400. Content that fits gives the range 0 to 0, which hides
    // the bar.
    bar->setRange(0, std::max(0, m_layout.ContentHeight() - viewport()->height()));
    bar->setPageStep(page);
    bar->setSingleStep(m_nItemHeight);
    viewport()->update();
}

void CListViewEX::Notify(int code, int state, int value1, int value2, bool srcMatched, bool dstMatched, QPoint mouse)
{
    // The signal is emitted synchronously, so a directly connected owner runs before this returns.
    // A CardGridRow pointer or a reference into the groups may be stale afterwards.
    ListViewExDispInfo info;
    info.hdr.from = this;
    info.hdr.idFrom = m_controlId;
    info.hdr.code = code;
    info.nState = state;
    info.nValue1 = value1;
    info.nValue2 = value2;
    info.bSrcMatched = srcMatched;
    info.bDstMatched = dstMatched;
    info.ptMouse = mouse;
    emit notification(info);
}

QPoint CListViewEX::ToDocument(QPoint viewportPoint) const
{
    return viewportPoint + QPoint(0, verticalScrollBar()->value());
}

const ScanCardInfo& CListViewEX::CardOf(const CardGridRow& row) const
{
    // The indices come from the last layout. at() throws if a row is used with groups it was not
    // built from, instead of reading outside them.
    return m_vecGroups.at(static_cast<size_t>(row.group))
        .vecMerge.at(static_cast<size_t>(row.stack))
        .vecCards.at(static_cast<size_t>(row.card));
}

ScanCardMergeNode& CListViewEX::StackOf(const CardGridRow& row)
{
    return m_vecGroups.at(static_cast<size_t>(row.group)).vecMerge.at(static_cast<size_t>(row.stack));
}

// ---- painting and size ----

void CListViewEX::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // The background is filled before the painter is shifted, because the exposed rectangle is in
    // viewport coordinates while the rows are in document ones. With the bar at 200, an exposed
    // strip 0 to 99 asks for the rows between 200 and 299; the index last is exclusive.
    painter.fillRect(exposed, Qt::white);
    const int offset = verticalScrollBar()->value();
    painter.translate(0, -offset);
    const auto [first, last] = m_layout.RowsBetween(exposed.top() + offset, exposed.bottom() + offset);
    const CardGridPaintState state{m_nMode, m_nSelectId, m_nHighlightId, m_bDragging};
    for (size_t i = first; i < last; ++i)
        m_painter.PaintRow(painter, m_layout.Rows()[i], m_vecGroups, state);
}

void CListViewEX::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void CListViewEX::scrollContentsBy(int, int)
{
    // The rows are painted at the bar's current offset, so a scroll only needs a repaint and no
    // pixels are moved.
    viewport()->update();
}

// ---- mouse ----

void CListViewEX::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLeftButtonDown(event);
    else if (event->button() == Qt::RightButton)
        OnRightButtonDown(event);
    event->accept();
}

void CListViewEX::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        DragTo(event->position().toPoint(), event->globalPosition().toPoint());
    event->accept();
}

void CListViewEX::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bDragging)
        Drop(event->position().toPoint());
    event->accept();
}

void CListViewEX::OnLeftButtonDown(QMouseEvent* event)
{
    if (m_bDragging)
        return;
    const QPoint point = ToDocument(event->position().toPoint());
    const CardGridRow* row = m_layout.RowAt(point);
    if (!row || row->kind == CardGridRow::Kind::GroupHeader)
        return;
    if (row->kind == CardGridRow::Kind::StackHeader) {
        // Relayout rebuilds the rows that the row pointer points into, so the indices and the new
        // fold state are copied before it.
        const int group = row->group;
        const int stackIndex = row->stack;
        ScanCardMergeNode& stack = StackOf(*row);
        stack.bExpand = !stack.bExpand;
        const bool expanded = stack.bExpand;
        Relayout();
        Notify(LVEXN_GROUPTOGGLE, expanded ? 1 : 0, group, stackIndex);
        return;
    }
    // Copies: the owner may replace the groups while it handles the click.
    const ScanCardInfo card = CardOf(*row);
    const QRect rect = row->rect;
    // The row of the card under the mouse, also when it was already selected, so a drag that
    // lands nowhere reports the dragged card's row.
    m_rcSelect = rect;
    // Pressing the card already selected does not notify again, but it can still start a drag
    // below.
    if (card.nId != m_nSelectId) {
        m_nSelectId = card.nId;
        viewport()->update();
        Notify(LVEXN_CARDCLICK, 1, card.nId, 0, false, false, point);
    }
    // Kept for the drop, which reports it as the matched state of the dragged card.
    m_bSelectMatched = card.bMatched;
    // The drag starts on the press itself, without a minimum distance. The grab point is the
    // mouse's offset inside the row: a press at document (120, 95) on a row starting at (0, 80)
    // gives (120, 15).
    if (m_nMode == CardGridLayout::kPaperPane && card.bMatched)
        StartDrag(card, point - rect.topLeft(), event->globalPosition().toPoint());
}

void CListViewEX::OnRightButtonDown(QMouseEvent* event)
{
    if (m_nMode != CardGridLayout::kPaperPane)
        return;
    // A right click during a drag cancels it first, so the menu does not open while the mouse is
    // grabbed.
    EndDrag();
    const bool anyMatched = std::any_of(m_vecGroups.begin(), m_vecGroups.end(), [](const ScanCardGroup& group) {
        return std::any_of(group.vecMerge.begin(), group.vecMerge.end(), [](const ScanCardMergeNode& stack) {
            return std::any_of(stack.vecCards.begin(), stack.vecCards.end(),
                               [](const ScanCardInfo& card) { return card.bMatched; });
        });
    });
    // With no matched card in the whole pane there is no menu. With at least one it opens over
    // unmatched cards too, where only the deletion of all is enabled.
    if (!anyMatched)
        return;
    const CardGridRow* row = m_layout.RowAt(ToDocument(event->position().toPoint()));
    if (!row || row->kind != CardGridRow::Kind::Card)
        return;
    const ScanCardInfo card = CardOf(*row);
    m_nMenuId = card.nId;
    ShowContextMenu(card, event->globalPosition().toPoint());
}

void CListViewEX::ShowContextMenu(const ScanCardInfo& card, QPoint globalPoint)
{
    QMenu menu(this);
    // A menu is a window of its own and takes no font from the page: it writes in the lists'
    // text, as large as the rows it is opened over.
    menu.setFont(uikit::ScaledListFont(theCommonTool.GetDpiScale()));
    QAction* deleteOne = menu.addAction(QStringLiteral("删除"));
    deleteOne->setEnabled(card.bMatched);
    QAction* deleteAll = menu.addAction(QStringLiteral("全部删除"));
    // exec runs its own event loop until the menu closes, so the groups may change meanwhile; the
    // caller passes a copy of the card. A dismissed menu returns null, which equals neither
    // action, and nothing is notified.
    QAction* chosen = menu.exec(globalPoint);
    if (chosen == deleteOne)
        Notify(LVEXN_DELETECARD, 0, m_nMenuId);
    else if (chosen == deleteAll)
        Notify(LVEXN_DELETEALL, 0);
}

void CListViewEX::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const int delta = event->angleDelta().y();
    // With no vertical turn or nothing to scroll, the event is left to the parent widget.
    if (delta == 0 || bar->maximum() == 0) {
        event->ignore();
        return;
    }
    // Three rows per notch, never more than a page at once.
    const int page = std::max(1, viewport()->height());
    // A notch is 120 units, so at a row height of 40 one notch towards the user moves 120 pixels
    // down. In a viewport only 100 high the same notch is held to 100.
    const int change = std::clamp(-delta * 3 * m_nItemHeight / 120, -page, page);
    const int requested = bar->value() + change;
    // The owner hears the requested position before the bar moves. It is not yet limited to the
    // bar's range, which setValue does.
    Notify(LVEXN_SCROLL, -1, requested);
    bar->setValue(requested);
    event->accept();
}

void CListViewEX::OnScrollBarAction(int action)
{
    // Qt emits actionTriggered before the value changes, so the coming position is worked out
    // here: at value 100 with a step of 40, a single step down notifies 140. For a dragged slider
    // the new place is already in sliderPosition.
    QScrollBar* bar = verticalScrollBar();
    int change = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: change = bar->singleStep(); break;
    case QAbstractSlider::SliderSingleStepSub: change = -bar->singleStep(); break;
    case QAbstractSlider::SliderPageStepAdd: change = bar->pageStep(); break;
    case QAbstractSlider::SliderPageStepSub: change = -bar->pageStep(); break;
    case QAbstractSlider::SliderToMinimum: change = bar->minimum() - bar->value(); break;
    case QAbstractSlider::SliderToMaximum: change = bar->maximum() - bar->value(); break;
    case QAbstractSlider::SliderMove: change = bar->sliderPosition() - bar->value(); break;
    default: return;
    }
    Notify(LVEXN_SCROLL, -1, bar->value() + change);
}

// ---- dragging ----

void CListViewEX::StartDrag(const ScanCardInfo& card, QPoint grab, QPoint globalPoint)
{
    m_bDragging = true;
    m_nDragId = card.nId;
    m_nDropId = -1;
    m_bDropMatched = false;
    m_ptGrab = grab;
    m_ptCursor = globalPoint;
    // The picture has the size of m_rcSelect, which the press has to set before it starts the
    // drag.
    m_imgDrag->Begin(DrawCardDragPicture(card, m_rcSelect.size(), m_nItemHeight), m_ptGrab, globalPoint);
    // With the mouse grabbed, moves and the release outside the viewport still arrive here.
    // EndDrag gives the grab back.
    viewport()->grabMouse();
    m_keyFilter->Install();
}

void CListViewEX::DragTo(QPoint viewportPoint, QPoint globalPoint)
{
    m_ptCursor = globalPoint;
    const CardGridRow* row = m_layout.RowAt(ToDocument(viewportPoint));
    if (row && row->kind == CardGridRow::Kind::Card) {
        const int id = CardOf(*row).nId;
        // The owner is told only when the mouse enters another card. Between cards or over a
        // header the last one stays highlighted.
        if (id != m_nHighlightId) {
            m_nHighlightId = id;
            m_rcHighlight = row->rect;
            viewport()->update();
            Notify(LVEXN_DRAGOVER, 0, id, 0, false, false, viewportPoint);
        }
    }
    // The drag can end while the owner handles the notification. Going on would start the timer
    // again and move a drag image that has ended.
    if (!m_bDragging)
        return;
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    if (IsInAutoScrollZone(globalPoint.y(), origin.y(), viewport()->height())) {
        if (!m_autoScroll.isActive())
            m_autoScroll.start();
    } else {
        m_autoScroll.stop();
    }
    m_imgDrag->MoveTo(globalPoint);
}

void CListViewEX::OnAutoScrollTick()
{
    if (!m_bDragging) {
        m_autoScroll.stop();
        return;
    }
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    // The timer repeats the scroll while the mouse rests in the zone, using the last cursor
    // position. Outside the zone a tick does nothing; the next mouse move stops the timer.
    if (!IsInAutoScrollZone(m_ptCursor.y(), origin.y(), viewport()->height()))
        return;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(AutoScrollPosition(bar->value(), m_ptCursor.y(), origin.y(), viewport()->height()));
    // Notified after the move, so the owner gets the position the bar really took within its
    // range.
    Notify(LVEXN_SCROLL, -1, bar->value());
}

void CListViewEX::Drop(QPoint viewportPoint)
{
    const int dragged = m_nDragId;
    // The grab, the timer and the drag image go before the owner hears of the drop. EndDrag leaves
    // m_bSelectMatched and m_rcSelect alone, and both are still used below.
    EndDrag();
    const QPoint point = ToDocument(viewportPoint);

    // Everything the drop hit is read before the owner hears of it.
    const bool onUnmatchedHeader = std::any_of(m_vecGroups.begin(), m_vecGroups.end(), [&](const ScanCardGroup& group) {
        return group.IsUnmatched() && group.rcItem.contains(point);
    });
    const CardGridRow* row = m_layout.RowAt(point);
    const bool onCard = row && row->kind == CardGridRow::Kind::Card;
    const ScanCardInfo target = onCard ? CardOf(*row) : ScanCardInfo();

    // State 1 marks a drop on the header of an unmatched group. It does not count as landed, so
    // the two notifications at the end follow unless the point also hit an unmatched card.
    if (onUnmatchedHeader)
        Notify(LVEXN_DROP, 1, dragged, -1, m_bSelectMatched, m_bDropMatched, point);
    bool landed = false;
    if (onCard) {
        m_nDropId = target.nId;
        m_bDropMatched = target.bMatched;
        // Only an unmatched card takes the drop. One with the dragged card's own id counts as
        // landed but notifies nothing.
        if (!target.bMatched) {
            landed = true;
            if (target.nId != dragged)
                Notify(LVEXN_DROP, 0, dragged, target.nId, m_bSelectMatched, false, point);
        }
    }
    // No free card was hit: the dragged card is reported as clicked again, at the centre of its
    // row, and then a drop with the target -1.
    if (!landed) {
        Notify(LVEXN_CARDCLICK, 1, dragged, 0, false, false, RowCentre(m_rcSelect));
        Notify(LVEXN_DROP, 0, dragged, -1, false, true, point);
    }
}

void CListViewEX::EndDrag()
{
    if (!m_bDragging)
        return;
    // Cleared first, so a second call, from the key filter or from within the steps below, returns
    // at once.
    m_bDragging = false;
    m_keyFilter->Remove();
    m_imgDrag->End();
    viewport()->releaseMouse();
    m_autoScroll.stop();
    m_nHighlightId = -1;
    viewport()->update();
}
