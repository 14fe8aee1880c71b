#pragma once
// Draws the rows of a card grid onto any painter, from the layout and the grid's state; it
// computes nothing that outlives the painting.

#include "foundation/ScanCardInfo.h"
#include "review/CardGridLayout.h"

#include <QFont>
#include <QImage>
#include <QPixmap>

#include <vector>

class QPainter;

// The grid's state that decides how a row looks.
struct CardGridPaintState
{
    int mode = CardGridLayout::kBillPane;
    int selectId = -1;
    int highlightId = -1;
    bool dragging = false;
};

class CardGridPainter
{
public:
    CardGridPainter();

    // The rectangle from (x1, y1) to (x2, y2), right and bottom exclusive, coordinates truncated
    // the way the card layouts give them as fractions of a row.
    static QRect Span(double x1, double y1, double x2, double y2);
    // A card's amount as its cards show it: "¥" and the amount; nothing while it has none.
    static QString AmountText(const QString& amount);

    // Fonts and the tick follow the row height.
    void SetItemHeight(int itemHeight);
    // The lowest row height whose smallest texts (seller, type, date, check state) are drawn as
    // large as the given font: below it they shrink to specks.
    static int ReadableItemHeight(const QFont& textFont);
    // The tick drawn on matched cards (any size; drawn scaled, with its alpha).
    void SetTick(const QImage& tick);

    void PaintRow(QPainter& painter, const CardGridRow& row, const std::vector<ScanCardGroup>& groups,
                  const CardGridPaintState& state) const;

private:
    struct Fonts
    {
        QFont fee, money, invType, other, dragMoney, dragInfo, noMatch;
    };

    void PaintGroupHeader(QPainter& painter, const QRect& rect, const ScanCardGroup& group) const;
    void PaintStackHeader(QPainter& painter, const QRect& rect, const ScanCardGroup& group,
                          const ScanCardMergeNode& stack, int mode) const;
    void PaintCard(QPainter& painter, const CardGridRow& row, const ScanCardGroup& group,
                   const ScanCardMergeNode& stack, const CardGridPaintState& state) const;
    void PaintTick(QPainter& painter, const QRect& rect) const;
    // Where the tick of a matched card in that row goes.
    QRect TickRect(const QRect& rect) const;
    void RescaleTick();

    int m_itemHeight = 40;
    Fonts m_fonts;
    QImage m_tick;
    QPixmap m_scaledTick;
};
