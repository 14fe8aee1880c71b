#pragma once
// The rows of a card grid: group headers, stack headers and cards laid out top to bottom in
// document coordinates, one row height each. Built whenever the groups, the folding, the row
// height or the width change; painting and hit tests only read it.

#include "foundation/ScanCardInfo.h"

#include <QPoint>
#include <QRect>

#include <utility>
#include <vector>

struct CardGridRow
{
    enum class Kind { GroupHeader, StackHeader, Card };
    Kind kind = Kind::Card;
    int group = -1;
    int stack = -1;
    int card = -1;          // -1 for headers
    bool member = false;    // a card shown inside an unfolded stack of two or more
    QRect rect;
};

class CardGridLayout
{
public:
    static constexpr int kBillPane = 1;
    static constexpr int kPaperPane = 2;

    // Lays the groups out for a pane of that mode. Every laid-out row is written into the rcItem
    // of its group, stack or card; the rcItem of everything not laid out (folded cards, stacks of
    // one, what the bill pane does not draw) becomes empty, so no hit test finds it.
    // The bill pane draws nothing from the unmatched group on, yet reserves the height of that
    // group's header and of one row per stack.
    void Build(std::vector<ScanCardGroup>& groups, int mode, int itemHeight, int width);

    const std::vector<CardGridRow>& Rows() const { return m_rows; }
    int ContentHeight() const { return m_contentHeight; }

    // The row whose rectangle holds the document point; nullptr for none.
    const CardGridRow* RowAt(QPoint documentPoint) const;
    // Index range [first, last) of the rows that reach into the document lines top..bottom.
    std::pair<size_t, size_t> RowsBetween(int top, int bottom) const;

private:
    std::vector<CardGridRow> m_rows;
    int m_itemHeight = 40;
    int m_contentHeight = 0;
};
