/*
 * Paints one row at a time from the indexes a CardGridRow carries. PaintRow picks the group, stack
 * and card and passes them to the painter for that kind of row, which lays down fill and separator
 * first and then places the texts by shares of the row's width and height. Fonts and the scaled
 * tick are made beforehand by SetItemHeight and SetTick, so painting only reads them. The groups
 * passed in must be the ones the rows were built from, unchanged since.
 */
#include "review/CardGridPainter.h"

#include "uikit/CellHeightFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kFeeText(94, 137, 241);
const QColor kAmountText(51, 51, 51);
// The small texts are written as dark as the amount: a lighter grey at their size reads as a
// smudge beside the lists' black text.
const QColor kTypeText(kAmountText);
const QColor kDateText(kAmountText);
const QColor kCheckStateText(kAmountText);
const QColor kMatchedText(10, 190, 43);
const QColor kDragAmountText(255, 120, 0);
const QColor kDropHereText(100, 200, 150);
const QColor kNoMatchText(216, 216, 216);
const QColor kSelectedText(Qt::white);

const QColor kRowFill(Qt::white);
const QColor kSelectedFill(50, 100, 255);
const QColor kHighlightFill(240, 254, 255);
const QColor kHighlightOutline(153, 160, 255);
const QColor kSeparator(245, 245, 245);
const QColor kNoMatchOutline(255, 179, 179);
const QColor kIconFill(94, 137, 241);

// The tick's width over its height; at a row height of 40 the tick is 0.4 * 40 * 1.09375 = 17.5,
// cut to 17 pixels wide.
constexpr double kTickAspect = 140.0 / 128.0;
// The share of a row's height the line of its smallest texts takes.
constexpr double kSmallTextShare = 0.3;

// A row's edges, right and bottom exclusive, with its width and height.
struct RowBox
{
    // QRect's own right() and bottom() name the last pixel inside, so the exclusive edges are
    // built from width and height: a rectangle at 0,0 of 300 by 39 gives R 300 and B 39.
    explicit RowBox(const QRect& rect)
        : L(rect.left()), T(rect.top()), R(rect.left() + rect.width()), B(rect.top() + rect.height()),
          W(rect.width()), H(rect.height())
    {
    }

    static QRect Span(double x1, double y1, double x2, double y2) { return CardGridPainter::Span(x1, y1, x2, y2); }
    // The horizontal limits are shares of the row's width, the vertical ones plain coordinates. In
    // a row 400 wide starting at 0, shares 0.5 to 0.75 give x 200 and a width of 100.
    QRect Across(double from, double to, double y1, double y2) const { return Span(L + from * W, y1, L + to * W, y2); }

    int L, T, R, B;
    double W, H;
};

enum class Align { Left, Centre };

void Text(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& colour,
          Align align = Align::Left, bool ellipsis = false)
{
    painter.setFont(font);
    painter.setPen(colour);
    const int flags = (align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine;
    // The text is shortened with the metrics of the very font it is drawn in, so the shortened
    // form fits the rectangle.
    const QString shown = ellipsis ? QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()) : text;
    painter.drawText(rect, flags, shown);
}

void WrappedText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

QString Money(const QString& amount) { return CardGridPainter::AmountText(amount); }

void RowShape(QPainter& painter, const QRect& rect, const QColor& fill, const QPen& outline)
{
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 2.5, 2.5);
}

void Separator(QPainter& painter, const RowBox& box)
{
    painter.setPen(QPen(kSeparator, 1));
    // B is the first line below the row's rectangle, the one the layout leaves free, so neither
    // this row's fill nor the next one's covers the separator.
    painter.drawLine(QPointF(box.L + 0.05 * box.W, box.B), QPointF(box.L + 0.95 * box.W, box.B));
}

int Advance(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// A card's texts on two lines where its shares of the row are too narrow for them (a pane of a
// laptop screen scaled to 200 %): the upper line the amount at the left and the check state at
// the right, the lower line the seller at the left and the date at the right, each between the
// row's margins (left and right 5 % of its width, the right one ending at `right`). What is
// drawn whole: the amount, the date and the check state; the seller takes the room left over.
struct TwoLines
{
    // Example: a row of 200 by 39 at 0,0 with right 190, a date 70 wide and a state 40 wide. The
    // state starts at 150 and the date at 120; with a gap of 3 the amount runs from 10 to 147 and
    // the seller from 10 to 117. A width of 0 means there is no such text, and its neighbour then
    // runs up to `right` without a gap.
    TwoLines(const QRect& rect, int right, int dateWidth, int stateWidth)
    {
        const int left = rect.left() + static_cast<int>(0.05 * rect.width());
        const int middle = rect.top() + static_cast<int>(0.5 * rect.height());
        const int bottom = rect.top() + rect.height();
        const int gap = std::max(2, rect.height() / 10);
        // A text wider than the row starts at the left margin rather than before it; the neighbour
        // on its line is then left with no width.
        const int stateLeft = std::max(left, right - stateWidth);
        const int dateLeft = std::max(left, right - dateWidth);
        state = QRect(stateLeft, rect.top(), right - stateLeft, middle - rect.top());
        amount = QRect(left, rect.top(), std::max(0, (stateWidth > 0 ? stateLeft - gap : right) - left), middle - rect.top());
        date = QRect(dateLeft, middle, right - dateLeft, bottom - middle);
        seller = QRect(left, middle, std::max(0, (dateWidth > 0 ? dateLeft - gap : right) - left), bottom - middle);
    }
    QRect amount, seller, date, state;
};

QFont FontAt(const char16_t* face, int itemHeight, double factor)
{
    return uikit::FontByCellHeight(QString::fromUtf16(face), static_cast<int>(itemHeight * factor));
}

}  // namespace

QRect CardGridPainter::Span(double x1, double y1, double x2, double y2)
{
    // The edges are truncated, not the width, so two spans that share an edge meet without gap or
    // overlap: 10.6 to 20.4 becomes x 10 with width 10, and a span from 20.4 starts at 20.
    const int left = static_cast<int>(x1);
    const int top = static_cast<int>(y1);
    return QRect(left, top, static_cast<int>(x2) - left, static_cast<int>(y2) - top);
}

QString CardGridPainter::AmountText(const QString& amount)
{
    // A page still being checked has no amount yet: its card shows none rather than a lone "¥".
    return amount.trimmed().isEmpty() ? QString() : QStringLiteral("¥") + amount;
}

CardGridPainter::CardGridPainter()
{
    SetItemHeight(m_itemHeight);
}

// The height should be the one the layout was built with: fonts and tick are scaled from it, while
// the rectangles they are drawn into come from the rows.
void CardGridPainter::SetItemHeight(int itemHeight)
{
    m_itemHeight = itemHeight;
    m_fonts.fee = FontAt(u"黑体", itemHeight, 0.4);
    m_fonts.money = FontAt(u"黑体", itemHeight, 0.4);
    m_fonts.invType = FontAt(u"黑体", itemHeight, kSmallTextShare);
    m_fonts.other = FontAt(u"黑体", itemHeight, kSmallTextShare);
    m_fonts.dragMoney = FontAt(u"Lobster", itemHeight, 0.5);
    m_fonts.dragInfo = FontAt(u"楷体", itemHeight, 0.35);
    m_fonts.noMatch = FontAt(u"黑体", itemHeight, 0.5);
    RescaleTick();
}

int CardGridPainter::ReadableItemHeight(const QFont& textFont)
{
    // A cell of a line's height holds a 黑体 a few pixels smaller than the font's own, as the
    // lists write it: the row grows until the small texts are as large as the given font.
    const int wanted = QFontInfo(textFont).pixelSize();
    // The smallest height whose small-text share holds a whole line of the given font: a line of
    // 20 pixels gives 20 / 0.3, rounded up to 67.
    const int least = static_cast<int>(std::ceil(QFontMetrics(textFont).height() / kSmallTextShare));
    int height = least;
    // The limit of four times the starting height ends the search even if the face never reaches
    // the wanted size.
    while (height < 4 * least && QFontInfo(FontAt(u"黑体", height, kSmallTextShare)).pixelSize() < wanted)
        ++height;
    return height;
}

void CardGridPainter::SetTick(const QImage& tick)
{
    // The unscaled image is kept, so that each new row height scales from it and not from an
    // already scaled copy, which would blur more each time.
    m_tick = tick;
    RescaleTick();
}

void CardGridPainter::RescaleTick()
{
    // Cleared first, so that a null image or a height too small for a tick leaves no old one
    // behind; PaintTick then draws nothing.
    m_scaledTick = QPixmap();
    if (m_tick.isNull())
        return;
    // A sample row of the layout's height, one less than the item height. Its width plays no part
    // in the size. At 40 the tick's height runs from 11 to 27, which is 16 pixels.
    const RowBox box(QRect(0, 0, 1000, m_itemHeight - 1));
    const int width = static_cast<int>(0.4 * m_itemHeight * kTickAspect);
    const int height = static_cast<int>(box.B - 0.3 * box.H) - static_cast<int>(box.T + 0.3 * box.H);
    if (width > 0 && height > 0)
        m_scaledTick = QPixmap::fromImage(m_tick.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void CardGridPainter::PaintRow(QPainter& painter, const CardGridRow& row, const std::vector<ScanCardGroup>& groups,
                               const CardGridPaintState& state) const
{
    // A row's index past the end of the groups throws std::out_of_range here instead of reading
    // beyond them; the same holds for stacks and cards below.
    const ScanCardGroup& group = groups.at(static_cast<size_t>(row.group));
    switch (row.kind) {
    case CardGridRow::Kind::GroupHeader:
        PaintGroupHeader(painter, row.rect, group);
        break;
    case CardGridRow::Kind::StackHeader:
        PaintStackHeader(painter, row.rect, group, group.vecMerge.at(static_cast<size_t>(row.stack)), state.mode);
        break;
    case CardGridRow::Kind::Card:
        PaintCard(painter, row, group, group.vecMerge.at(static_cast<size_t>(row.stack)), state);
        break;
    }
}

void CardGridPainter::PaintGroupHeader(QPainter& painter, const QRect& rect, const ScanCardGroup& group) const
{
    const RowBox box(rect);
    RowShape(painter, rect, kRowFill, Qt::NoPen);
    Separator(painter, box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kIconFill);
    // The bar takes the middle half of the height: in a row 39 high at 0,0 it is 3 pixels wide and
    // runs from y 9 to 29, while the name starts at x 11, clear of it.
    painter.drawRoundedRect(RowBox::Span(box.L + 2, box.T + 0.25 * box.H, box.L + 2 + 0.1 * box.H, box.B - 0.25 * box.H), 0.5, 0.5);
    Text(painter, RowBox::Span(box.L + 0.3 * box.H, box.T, box.R, box.B), group.strGroupName, m_fonts.fee, kFeeText);
}

void CardGridPainter::PaintStackHeader(QPainter& painter, const QRect& rect, const ScanCardGroup& group,
                                       const ScanCardMergeNode& stack, int mode) const
{
    const RowBox box(rect);
    RowShape(painter, rect, kRowFill, Qt::NoPen);
    Separator(painter, box);
    // The bill pane shows the number of cards in the stack, the paper pane only those that are
    // matched: three cards with two matched read ×3 in the one and ×2 in the other. Where the
    // paper pane leaves early, fill and separator are already drawn, so the row keeps its place as
    // a blank one.
    int count = static_cast<int>(stack.vecCards.size());
    if (mode == CardGridLayout::kPaperPane) {
        count = static_cast<int>(std::count_if(stack.vecCards.begin(), stack.vecCards.end(),
                                               [](const ScanCardInfo& card) { return card.bMatched; }));
        // The paper pane names a stack only while it holds a page.
        if (count == 0 || group.IsUnmatched())
            return;
    }
    // Amount and type are those of the first card and stand for the whole stack. The layout gives
    // empty stacks no header, so there is one.
    const ScanCardInfo& first = stack.vecCards.front();
    Text(painter, box.Across(0.05, 0.5, box.T + 0.05 * box.H, box.T + 0.5 * box.H), Money(first.strAmount),
         m_fonts.money, kAmountText);
    WrappedText(painter, box.Across(0.05, 0.5, box.T + 0.5 * box.H, box.B), first.strInvType, m_fonts.invType, kTypeText);
    Text(painter, box.Across(0.5, 0.75, box.T, box.B), QStringLiteral("×%1").arg(count), m_fonts.money, kDateText,
         Align::Centre);
    Text(painter, box.Across(0.75, 1.0, box.T, box.B), stack.bExpand ? QStringLiteral("︽") : QStringLiteral("︾"),
         m_fonts.money, kTypeText, Align::Centre);
}

QRect CardGridPainter::TickRect(const QRect& rect) const
{
    const RowBox box(rect);
    // The tick ends at the right margin of 5 % of the width. In a row 400 wide at height 40 it
    // spans x 362 to 380, 18 pixels against the 17 of the scaled pixmap; truncation can make such
    // a difference, and drawing into the rectangle evens it out.
    return RowBox::Span(box.R - 0.05 * box.W - 0.4 * m_itemHeight * kTickAspect, box.T + 0.3 * box.H, box.R - 0.05 * box.W,
                        box.B - 0.3 * box.H);
}

void CardGridPainter::PaintTick(QPainter& painter, const QRect& rect) const
{
    if (m_scaledTick.isNull())
        return;
    painter.drawPixmap(TickRect(rect), m_scaledTick);
}

// Three cases are tried in order, and the first that applies returns: in the paper pane a card
// that is not matched, then in the same pane a card of the unmatched group, and last a matched
// card or a bill pane card. The order matters, because a card of the unmatched group reaches the
// second case only with bMatched set.
void CardGridPainter::PaintCard(QPainter& painter, const CardGridRow& row, const ScanCardGroup& group,
                                const ScanCardMergeNode& stack, const CardGridPaintState& state) const
{
    const ScanCardInfo& card = stack.vecCards.at(static_cast<size_t>(row.card));
    const RowBox box(row.rect);
    const bool selected = card.nId == state.selectId;
    // A matched card is never highlighted, even when its id is the highlighted one.
    const bool highlighted = card.nId == state.highlightId && !card.bMatched;
    const bool paperPane = state.mode == CardGridLayout::kPaperPane;

    QColor fill = kRowFill;
    QPen outline = Qt::NoPen;
    // Selection goes before the highlight: a card that is both gets the selected fill and no
    // outline.
    if (selected) {
        fill = kSelectedFill;
    } else if (highlighted) {
        fill = kHighlightFill;
        outline = QPen(kHighlightOutline, 1);
    }
    RowShape(painter, row.rect, fill, outline);
    Separator(painter, box);

    auto onSelected = [selected](const QColor& colour) { return selected ? kSelectedText : colour; };
    // The date turns white on a selected card of its own, never inside a stack.
    const QColor dateColour = selected && !row.member ? kSelectedText : kDateText;
    const QString seller = card.strSalesName.isEmpty() ? card.strInvType : card.strSalesName;
    const QString numberText = QStringLiteral("发票号码:") + card.strInvNumber;

    if (paperPane && !card.bMatched) {
        // While dragging, the highlighted card shows its amount large beside the drop hint instead
        // of the no-match text.
        if (state.dragging && card.nId == state.highlightId) {
            if (row.member) {
                // Inside a stack the amount is that of the first card, as in the stack's header,
                // and starts further in, at 10 % of the width instead of 5 %.
                Text(painter, box.Across(0.1, 0.5, box.T + 0.05 * box.H, box.T + 0.95 * box.H),
                     Money(stack.vecCards.front().strAmount), m_fonts.dragMoney, kDragAmountText);
                Text(painter, box.Across(0.5, 1.0, box.T + 0.05 * box.H, box.T + 0.95 * box.H), QStringLiteral("可放置"),
                     m_fonts.dragInfo, kDropHereText, Align::Centre);
            } else {
                Text(painter, box.Across(0.05, 0.5, box.T + 0.05 * box.H, box.T + 0.95 * box.H), Money(card.strAmount),
                     m_fonts.dragMoney, kDragAmountText);
                Text(painter, box.Across(0.5, 1.0, box.T, box.B), QStringLiteral("可放置"), m_fonts.dragInfo,
                     kDropHereText, Align::Centre);
            }
            return;
        }
        // Drawn a second time to put the no-match outline around the row; the fill stays the one
        // chosen above, so a selected card keeps its colour.
        RowShape(painter, row.rect, fill, QPen(kNoMatchOutline, 1));
        Text(painter, RowBox::Span(box.L, box.T + 0.05 * box.H, box.R, box.T + 0.95 * box.H), QStringLiteral("未匹配"),
             m_fonts.noMatch, kNoMatchText, Align::Centre);
        return;
    }

    if (paperPane && group.IsUnmatched()) {
        // A page that matched no invoice: its own fields with its check state.
        if (row.member) {
            Text(painter, box.Across(0.1, 0.5, box.T, box.B), numberText, m_fonts.invType, onSelected(kTypeText));
            Text(painter, box.Across(0.5, 0.75, box.T, box.B), card.strBillingDate, m_fonts.other, dateColour, Align::Centre);
        } else {
            const int dateWidth = Advance(m_fonts.other, card.strBillingDate);
            const int stateWidth = Advance(m_fonts.other, card.strCheckState);
            // Each text is measured against its own share: in a row 300 wide the amount may take
            // 135 pixels, the date and the check state 75 each. One that is too wide moves the
            // whole card to the two-line form. The seller is not measured, since it is shortened
            // where needed. The y values 0 and 1 do not affect the widths.
            const bool fits = Advance(m_fonts.money, Money(card.strAmount)) <= box.Across(0.05, 0.5, 0, 1).width() &&
                              dateWidth <= box.Across(0.5, 0.75, 0, 1).width() &&
                              stateWidth <= box.Across(0.75, 1.0, 0, 1).width();
            if (!fits) {
                const TwoLines lines(row.rect, static_cast<int>(box.R - 0.05 * box.W), dateWidth, stateWidth);
                Text(painter, lines.amount, Money(card.strAmount), m_fonts.money, onSelected(kAmountText));
                Text(painter, lines.state, card.strCheckState, m_fonts.other, onSelected(kCheckStateText));
                Text(painter, lines.seller, seller, m_fonts.invType, onSelected(kTypeText), Align::Left, true);
                Text(painter, lines.date, card.strBillingDate, m_fonts.other, dateColour);
                return;
            }
            Text(painter, box.Across(0.05, 0.5, box.T, box.T + 0.5 * box.H), Money(card.strAmount), m_fonts.money,
                 onSelected(kAmountText));
            Text(painter, box.Across(0.05, 0.5, box.T + 0.5 * box.H, box.B), seller, m_fonts.invType,
                 onSelected(kTypeText), Align::Left, true);
            Text(painter, box.Across(0.5, 0.75, box.T, box.B), card.strBillingDate, m_fonts.other, dateColour,
                 Align::Centre, true);
        }
        // Reached by stack members and by single cards whose texts fit; the two-line form has
        // drawn its state already and returned.
        Text(painter, box.Across(0.75, 1.0, box.T, box.B), card.strCheckState, m_fonts.other, onSelected(kCheckStateText),
             Align::Centre);
        return;
    }

    // A matched card (ticked, in the matched colour) or a bill card without its paper.
    const bool ticked = card.bMatched;
    if (ticked)
        PaintTick(painter, row.rect);
    // White on a selected card wins over the matched colour, which would be hard to read on the
    // blue fill.
    const QColor amountColour = onSelected(ticked ? kMatchedText : kAmountText);
    const QColor sellerColour = onSelected(ticked ? kMatchedText : kTypeText);
    if (row.member) {
        // The number ends at three quarters of the width, which leaves the last quarter to the
        // tick.
        Text(painter, box.Across(0.1, 0.75, box.T, box.B), numberText, m_fonts.invType, sellerColour);
        return;
    }
    const QColor shownDateColour = ticked ? onSelected(kMatchedText) : dateColour;
    const int dateWidth = Advance(m_fonts.other, card.strBillingDate);
    // No check state is drawn in this case, so only amount and date decide; the last quarter holds
    // the tick or stays empty.
    const bool fits = Advance(m_fonts.money, Money(card.strAmount)) <= box.Across(0.05, 0.5, 0, 1).width() &&
                      dateWidth <= box.Across(0.5, 0.75, 0, 1).width();
    if (!fits) {
        // Left of the tick, or of the margin where there is none.
        const int right = ticked ? TickRect(row.rect).left() - std::max(2, row.rect.height() / 10)
                                 : static_cast<int>(box.R - 0.05 * box.W);
        // The state width of 0 lets the amount use the upper line as far as `right`, and the date
        // ends there too, so neither runs into the tick.
        const TwoLines lines(row.rect, right, dateWidth, 0);
        Text(painter, lines.amount, Money(card.strAmount), m_fonts.money, amountColour);
        Text(painter, lines.seller, seller, m_fonts.invType, sellerColour, Align::Left, true);
        Text(painter, lines.date, card.strBillingDate, m_fonts.other, shownDateColour);
        return;
    }
    Text(painter, box.Across(0.05, 0.5, box.T, box.T + 0.5 * box.H), Money(card.strAmount), m_fonts.money, amountColour);
    Text(painter, box.Across(0.05, 0.5, box.T + 0.5 * box.H, box.B), seller, m_fonts.invType, sellerColour, Align::Left,
         true);
    // Not shortened, because the date was measured to fit this quarter before this point is
    // reached.
    Text(painter, box.Across(0.5, 0.75, box.T, box.B), card.strBillingDate, m_fonts.other, shownDateColour, Align::Centre);
}
