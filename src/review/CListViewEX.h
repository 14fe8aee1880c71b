#pragma once
// The scrolling grid of invoice cards of the scan-and-compare dialog, placed twice side by side:
// the bill pane (mode 1) lists the bill's invoices, the paper pane (mode 2) the scanned pages in
// rows that line up with the bill pane. Cards are grouped by fee type; equal quota invoices of a
// group stack and fold. In the paper pane a scanned card can be dragged onto a free row, and a
// context menu deletes scans. Every user action reaches the owner through `notification`, which
// it connects directly so it handles each one before the grid goes on. The grid decides nothing
// about invoices.

#include "foundation/ListViewExDispInfo.h"
#include "foundation/ScanCardInfo.h"
#include "review/CardGridLayout.h"
#include "review/CardGridPainter.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <memory>
#include <vector>

class CardDragImage;
class DragKeyCancelFilter;

class CListViewEX : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // The tick of matched cards among the program's pictures.
    static constexpr unsigned kMatchedTickResource = 544;
    static constexpr int kDefaultItemHeight = 40;
    static constexpr int kAutoScrollPeriodMs = 10;

    explicit CListViewEX(int controlId = 0, QWidget* parent = nullptr);
    ~CListViewEX() override;

    // Loads the tick picture and starts with nothing to scroll.
    void OnInitialUpdate();

    // 1 bill pane, 2 paper pane: dragging, the context menu, the "未匹配" and "可放置" rows and
    // the counts of matched scans exist only in the paper pane.
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    // Row height in pixels; 0 or less keeps the current one. Fonts and the tick follow it.
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_nItemHeight; }

    // Files the card under its fee group, stacking it onto an equal quota invoice of the group.
    void AddCard(ScanCardInfo card);
    void SetGroups(std::vector<ScanCardGroup> groups);
    // A copy of all groups, with the rows of the last layout.
    std::vector<ScanCardGroup> GetGroups() const { return m_vecGroups; }

    // Selects without notifying.
    void SetSelectedCard(int id);
    int GetSelectedCard() const { return m_nSelectId; }
    // Selects the card at the document point and notifies (state 0); where there is none it
    // selects nothing and notifies the id -1.
    void SelectCardAt(int x, int y);
    // Marks the card with that id as the one under a drag and notifies a click on it (state 0).
    void HighlightCard(int id);
    int GetHighlightedCard() const { return m_nHighlightId; }

    // Scrolls to the document position without notifying (aligning the two panes).
    void ScrollToPosition(QPoint position);
    int GetScrollPosition() const;
    // Height of all rows, those the bill pane only reserves included.
    int GetContentHeight() const { return m_layout.ContentHeight(); }

    bool IsDragging() const { return m_bDragging; }
    int GetControlId() const { return m_controlId; }

signals:
    void notification(ListViewExDispInfo info);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Relayout();
    void Notify(int code, int state, int value1 = 0, int value2 = 0, bool srcMatched = false, bool dstMatched = false,
                QPoint mouse = QPoint());
    QPoint ToDocument(QPoint viewportPoint) const;
    const ScanCardInfo& CardOf(const CardGridRow& row) const;
    ScanCardMergeNode& StackOf(const CardGridRow& row);

    void OnLeftButtonDown(QMouseEvent* event);
    void OnRightButtonDown(QMouseEvent* event);
    void StartDrag(const ScanCardInfo& card, QPoint grab, QPoint globalPoint);
    void DragTo(QPoint viewportPoint, QPoint globalPoint);
    void Drop(QPoint viewportPoint);
    void EndDrag();
    void OnAutoScrollTick();
    void OnScrollBarAction(int action);
    void ShowContextMenu(const ScanCardInfo& card, QPoint globalPoint);

    const int m_controlId;
    std::vector<ScanCardGroup> m_vecGroups;
    CardGridLayout m_layout;
    CardGridPainter m_painter;
    int m_nItemHeight = kDefaultItemHeight;
    int m_nMode = CardGridLayout::kBillPane;
    int m_nHighlightId = -1;
    QRect m_rcHighlight;
    int m_nSelectId = -1;
    QRect m_rcSelect;
    int m_nMenuId = -1;
    int m_nDropId = -1;
    int m_nDragId = -1;
    bool m_bSelectMatched = false;
    bool m_bDropMatched = false;
    bool m_bDragging = false;
    QPoint m_ptGrab;
    QPoint m_ptCursor;
    CardDragImage* m_imgDrag = nullptr;
    std::unique_ptr<DragKeyCancelFilter> m_keyFilter;
    QTimer m_autoScroll;
    QImage m_imgMatched;
};
