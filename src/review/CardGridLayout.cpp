/*
 * Turns groups, stacks and cards into a flat list of rows of equal height. Build walks the groups
 * in order, appends the rows and writes the same rectangles back into the groups. Because the rows
 * have no gaps between them, RowAt and RowsBetween find a row by dividing by the height instead of
 * searching. Rows refer to their data by index, so they hold only until the groups change; Build
 * must then run again.
 */
#include "review/CardGridLayout.h"

#include <algorithm>

void CardGridLayout::Build(std::vector<ScanCardGroup>& groups, int mode, int itemHeight, int width)
{
    m_rows.clear();
    // RowAt and RowsBetween divide by this height, so it must not be zero.
    m_itemHeight = std::max(1, itemHeight);
    int y = 0;
    // Rows span the full width and leave their last line free for the separator.
    auto nextRow = [&] {
        // At height 40 the first row covers y 0 to 38 and the next starts at 40; y 39 stays free.
        const QRect rect(0, y, width, m_itemHeight - 1);
        y += m_itemHeight;
        return rect;
    };
    auto addRow = [&](CardGridRow::Kind kind, int g, int s, int c, bool member) -> QRect {
        CardGridRow row;
        row.kind = kind;
        row.group = g;
        row.stack = s;
        row.card = c;
        row.member = member;
        row.rect = nextRow();
        m_rows.push_back(row);
        return row.rect;
    };

    bool stopped = false;
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        ScanCardGroup& group = groups[static_cast<size_t>(g)];
        // True for the first unmatched group outside the paper pane only, since `stopped` is set
        // right after it. With three stacks it reserves four row heights. Later groups get neither
        // rows nor height. As no row follows the reserved space, a row's index times the height
        // remains its top.
        const bool reserveOnly = !stopped && mode != kPaperPane && group.IsUnmatched();
        if (stopped || reserveOnly) {
            if (reserveOnly)
                y += m_itemHeight * (1 + static_cast<int>(group.vecMerge.size()));
            stopped = true;
            group.rcItem = QRect();
            for (ScanCardMergeNode& stack : group.vecMerge) {
                stack.rcItem = QRect();
                for (ScanCardInfo& card : stack.vecCards)
                    card.rcItem = QRect();
            }
            continue;
        }
        group.rcItem = addRow(CardGridRow::Kind::GroupHeader, g, -1, -1, false);
        for (int s = 0; s < static_cast<int>(group.vecMerge.size()); ++s) {
            ScanCardMergeNode& stack = group.vecMerge[static_cast<size_t>(s)];
            // A stack of one has no header: its card stands as a row of its own, whether or not
            // the stack is unfolded.
            if (stack.vecCards.size() == 1) {
                stack.rcItem = QRect();
                stack.vecCards.front().rcItem = addRow(CardGridRow::Kind::Card, g, s, 0, false);
                continue;
            }
            // An empty stack gets no header, which lets the painter read the first card of any
            // stack whose header it draws.
            stack.rcItem = stack.vecCards.empty() ? QRect() : addRow(CardGridRow::Kind::StackHeader, g, s, -1, false);
            for (int c = 0; c < static_cast<int>(stack.vecCards.size()); ++c) {
                ScanCardInfo& card = stack.vecCards[static_cast<size_t>(c)];
                card.rcItem = stack.bExpand ? addRow(CardGridRow::Kind::Card, g, s, c, true) : QRect();
            }
        }
    }
    m_contentHeight = y;
}

const CardGridRow* CardGridLayout::RowAt(QPoint documentPoint) const
{
    if (documentPoint.y() < 0)
        return nullptr;
    // Rows follow each other at one row height from the top.
    const size_t index = static_cast<size_t>(documentPoint.y() / m_itemHeight);
    // The division alone would also accept the free line under a row and points beside it; the
    // rectangle test turns them away.
    if (index >= m_rows.size() || !m_rows[index].rect.contains(documentPoint))
        return nullptr;
    return &m_rows[index];
}

std::pair<size_t, size_t> CardGridLayout::RowsBetween(int top, int bottom) const
{
    const size_t first = static_cast<size_t>(std::max(0, top) / m_itemHeight);
    // One is added because the end is exclusive: at height 40 a bottom of 85 lies in row 2 and
    // gives 3. Both ends are then cut to the number of rows, so the range can be empty but never
    // leaves the list.
    const size_t last = bottom < 0 ? 0 : static_cast<size_t>(bottom / m_itemHeight) + 1;
    return {std::min(first, m_rows.size()), std::min(last, m_rows.size())};
}
