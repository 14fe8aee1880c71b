/*
 * Drives the card list with synthetic mouse, wheel and key events and checks what it lays out,
 * paints and reports. A test fills the grid with groups of stacks of cards, sends events straight
 * to its viewport, then reads the layout through the getters, the look through recorded texts or
 * grabbed pixels, and the notifications the fixture collected in order. That collection grows
 * until a test clears it, so an expected count runs from the last clear. Mouse points are computed
 * from row numbers, so they depend on how many headers and cards lie above.
 */
#include "review/CListViewEX.h"
#include "review/CardDragImage.h"
#include "review/CardGridPainter.h"

#include "support/TextRecorder.h"
#include "support/GlyphFace.h"
#include "support/Waits.h"
#include "foundation/CCommonTool.h"
#include "uikit/ReportListSizing.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

using testsupport::PaintedTexts;
using testsupport::TextRecorder;

namespace {

// Row pitch of a grid whose height was never set, 40 pixels as the item height test shows.
// RowPoint and the expected heights are multiples of it, so they no longer fit once a test calls
// SetItemHeight.
constexpr int kRow = CListViewEX::kDefaultItemHeight;
const QString kQuota = QStringLiteral("定额发票");
const QString kVat = QStringLiteral("增值税普通发票");
// Group() sets nothing but the name and the stacks, so this name is what makes the grid treat a
// group as the one for unmatched pages.
const QString kUnmatched = QStringLiteral("未匹配发票");

// Derives the texts from the id, so that a painted text tells which card was drawn: id 2 gets the
// number 10002, which a test then looks for as "发票号码:10002".
ScanCardInfo Card(int id, const QString& fee, const QString& type, const QString& amount, bool matched = false)
{
    ScanCardInfo card;
    card.nId = id;
    card.strFeeType = fee;
    card.strInvType = type;
    card.strAmount = amount;
    card.strInvNumber = QString::number(10000 + id);
    card.strSalesName = QStringLiteral("销方%1").arg(id);
    // The remainder keeps the day to one digit from 1 to 9, which the fixed "0" before it needs:
    // id 101 leaves 2 and gives 2026-11-03.
    card.strBillingDate = QStringLiteral("2026-11-0%1").arg(id % 9 + 1);
    card.strCheckState = QStringLiteral("查验成功");
    // Goes with the text set above it; a test that wants another check state has to change both,
    // as the pending page does with 4.
    card.nCheckState = 2;
    card.bMatched = matched;
    return card;
}

// Each inner vector becomes one stack exactly as given; nothing is merged or compared here, unlike
// with AddCard. So {{a}, {b}} gives two stacks of one, without headers, and {{a, b}} gives one
// stack of two, which takes a header row as well.
ScanCardGroup Group(const QString& name, std::vector<std::vector<ScanCardInfo>> stacks)
{
    ScanCardGroup group;
    group.strGroupName = name;
    for (auto& cards : stacks) {
        ScanCardMergeNode stack;
        stack.vecCards = std::move(cards);
        group.vecMerge.push_back(std::move(stack));
    }
    return group;
}

// Flattens the stacks in display order. The stack borders are lost, so a test that cares about
// them checks the sizes of vecMerge and vecCards too.
std::vector<int> Ids(const ScanCardGroup& group)
{
    std::vector<int> ids;
    for (const ScanCardMergeNode& stack : group.vecMerge)
        for (const ScanCardInfo& card : stack.vecCards)
            ids.push_back(card.nId);
    return ids;
}

// Puts the grid beside a line edit in a shown window. The line edit gives the keyboard a place
// outside the grid, which the test of keys during a drag needs.
class CardGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 420);
        m_edit = new QLineEdit(m_window.get());
        m_edit->setGeometry(0, 0, 100, 20);
        m_grid = new CListViewEX(1656, m_window.get());
        m_grid->setGeometry(10, 10, 400, 400);
        m_grid->OnInitialUpdate();
        // Connected after OnInitialUpdate, so the record starts with what the tests themselves
        // bring about. Notifications are stored by value and can be examined after the event that
        // sent them.
        QObject::connect(m_grid, &CListViewEX::notification, [this](ListViewExDispInfo info) { m_notes.push_back(info); });
        m_window->show();
        // Dragging, popups and mapToGlobal work on a window that is really on the screen, so a
        // test does not begin before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // A menu left open by a failed test would still be the application's active popup and would be
    // found by the next test.
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    QWidget* Viewport() const { return m_grid->viewport(); }
    // A point inside row n of the visible part.
    static QPoint RowPoint(int row, int x = 60) { return QPoint(x, row * kRow + kRow / 2); }

    // Delivers the event synchronously to the viewport, so its notifications are already in
    // m_notes on return. A right press that opens the menu does not return until the menu is
    // closed.
    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, Viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }
    void Press(QPoint point, Qt::MouseButton button = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, point, button, button); }
    // A move has no button that caused it, but the left one is still reported as held; that is
    // what marks it as part of a drag.
    void MoveHeld(QPoint point) { Mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint point) { Mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton); }

    // Renders the viewport into a recorder instead of onto the screen, so the result holds the
    // texts drawn at this moment. Take a new one after each change.
    PaintedTexts Paint()
    {
        TextRecorder recorder(Viewport()->size());
        Viewport()->render(&recorder);
        return recorder.Painted();
    }

    // Paper pane: a fee group with a matched page (id 101 in the invoice's row), a free slot
    // (invoice 2) and a stack of two quota invoices; then "未匹配发票" with page 300.
    void ShowPaperPane()
    {
        // Mode 2 is the paper pane; a grid whose mode was never set behaves as the bill pane.
        m_grid->SetMode(2);
        m_grid->SetGroups({Group(QStringLiteral("交通"), {{Card(101, "交通", kVat, "12.50", true)},
                                                         {Card(2, "交通", kVat, "30")},
                                                         {Card(3, "交通", kQuota, "10"), Card(4, "交通", kQuota, "10")}}),
                           Group(kUnmatched, {{Card(300, kUnmatched, kVat, "99", true)}})});
        // Rows: 0 交通, 1 card 101, 2 card 2, 3 stack header, 4 card 3, 5 card 4, 6 未匹配发票, 7 card 300.
    }

    std::unique_ptr<QWidget> m_window;
    // Both children belong to m_window through Qt's parent link and are deleted with it, hence the
    // raw pointers.
    QLineEdit* m_edit = nullptr;
    CListViewEX* m_grid = nullptr;
    std::vector<ListViewExDispInfo> m_notes;
};

// Compares every field, including those a code leaves at 0, false or a null point. For clicks
// value1 is the card id; for drops value1 is the dragged page and value2 the target invoice, or -1
// for none; for scrolling value1 is the requested position. The state depends on the code: a press
// on a card gives 1 where SelectCardAt gives 0.
void ExpectNote(const ListViewExDispInfo& info, int code, int state, int value1, int value2, bool src, bool dst,
                QPoint mouse)
{
    EXPECT_EQ(info.hdr.code, code);
    EXPECT_EQ(info.hdr.idFrom, 1656);
    EXPECT_EQ(info.nState, state);
    EXPECT_EQ(info.nValue1, value1);
    EXPECT_EQ(info.nValue2, value2);
    EXPECT_EQ(info.bSrcMatched, src);
    EXPECT_EQ(info.bDstMatched, dst);
    EXPECT_EQ(info.ptMouse, mouse);
    EXPECT_TRUE(info.strText.isEmpty());
}

}  // namespace

TEST_F(CardGridTest, StacksOnlyEqualQuotaInvoicesOfOneFeeGroupAndAppendsNewGroups)
{
    // Cards 1 and 2 stack because 10 and 10.00 are the same amount. Cards 3 and 4 are just as
    // equal but no quota invoices, 5 is in another fee group and 6 has another amount, so each of
    // them stands alone.
    m_grid->AddCard(Card(1, "交通", kQuota, "10"));
    m_grid->AddCard(Card(2, "交通", kQuota, "10.00"));
    m_grid->AddCard(Card(3, "交通", kVat, "10"));
    m_grid->AddCard(Card(4, "交通", kVat, "10.00"));
    m_grid->AddCard(Card(5, "餐饮", kQuota, "10"));
    m_grid->AddCard(Card(6, "交通", kQuota, "20"));
    m_grid->AddCard(Card(7, "住宿", kVat, "300"));

    const std::vector<ScanCardGroup> groups = m_grid->GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].strGroupName, QStringLiteral("交通"));
    EXPECT_EQ(groups[1].strGroupName, QStringLiteral("餐饮"));
    EXPECT_EQ(groups[2].strGroupName, QStringLiteral("住宿"));
    // The stacks are {1, 2}, {3}, {4} and {6}: card 6 joins its group at the end although two
    // groups follow by then or later.
    ASSERT_EQ(groups[0].vecMerge.size(), 4u);
    EXPECT_EQ(Ids(groups[0]), (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(groups[0].vecMerge[0].vecCards.size(), 2u);
    EXPECT_TRUE(groups[0].vecMerge[0].bExpand);

    // 交通, stack header, 1, 2, 3, 4, 6, 餐饮, 5, 住宿, 7.
    EXPECT_EQ(m_grid->GetContentHeight(), 11 * kRow);
    // Rectangles count from the top of the content: the stack header is row 1, card 1 is row 2 and
    // card 2 is row 3. A card is one pixel lower than its row is high.
    EXPECT_EQ(groups[0].vecMerge[0].rcItem.top(), kRow);
    EXPECT_EQ(groups[0].vecMerge[0].vecCards[1].rcItem.top(), 3 * kRow);
    EXPECT_EQ(groups[0].vecMerge[0].vecCards[1].rcItem.height(), kRow - 1);
    EXPECT_TRUE(groups[0].vecMerge[1].rcItem.isNull());  // a stack of one has no header

    const PaintedTexts painted = Paint();
    EXPECT_EQ(painted.Count(QStringLiteral("×2")), 1);
    EXPECT_EQ(painted.Count(QStringLiteral("︽")), 1);
    EXPECT_TRUE(painted.Has(QStringLiteral("发票号码:10002")));
}

// In the bill pane the unmatched group takes up its height but is neither drawn nor hit, and a
// group behind it adds no rows. The paper pane shows them all.
TEST_F(CardGridTest, BillPaneReservesTheUnmatchedGroupWithoutDrawingIt)
{
    m_grid->SetGroups({Group("交通", {{Card(1, "交通", kVat, "1")}, {Card(2, "交通", kVat, "2")}}),
                       Group(kUnmatched, {{Card(11, kUnmatched, kVat, "3", true)}, {Card(12, kUnmatched, kVat, "4", true)}}),
                       Group("餐饮", {{Card(3, "餐饮", kVat, "5")}})});
    EXPECT_EQ(m_grid->GetContentHeight(), 6 * kRow);  // 交通 and its two cards, then 1 + 2 reserved rows
    PaintedTexts painted = Paint();
    EXPECT_TRUE(painted.Has(QStringLiteral("交通")));
    EXPECT_FALSE(painted.Has(kUnmatched));
    EXPECT_FALSE(painted.Has(QStringLiteral("餐饮")));
    EXPECT_FALSE(painted.Has(QStringLiteral("¥3")));
    Press(RowPoint(4));  // the reserved rows are not there for the mouse
    EXPECT_TRUE(m_notes.empty());
    EXPECT_TRUE(m_grid->GetGroups()[1].vecMerge[0].vecCards[0].rcItem.isNull());

    // The mode alone changes here, so the grid has to lay out the groups it already holds anew: 3
    // rows for 交通, 3 for the unmatched pages and 2 for 餐饮.
    m_grid->SetMode(2);
    EXPECT_EQ(m_grid->GetContentHeight(), 8 * kRow);
    painted = Paint();
    EXPECT_TRUE(painted.Has(kUnmatched));
    EXPECT_TRUE(painted.Has(QStringLiteral("餐饮")));
    EXPECT_TRUE(painted.Has(QStringLiteral("查验成功")));  // a page of "未匹配发票" shows its check state
}

// A page still being checked has no amount yet: its card shows none, not a lone "¥"; a page
// with its amount shows it.
TEST_F(CardGridTest, APageWithoutAnAmountYetShowsNoYenSign)
{
    // An empty amount is what "not known yet" looks like to the grid; the cards with 12.50 and 7
    // prove that the sign still appears where there is a number.
    ScanCardInfo pending = Card(301, kUnmatched, kVat, "", true);
    pending.strCheckState = QStringLiteral("查验中");
    pending.nCheckState = 4;
    m_grid->SetMode(2);
    m_grid->SetGroups({Group(QStringLiteral("交通"), {{Card(1, "交通", kVat, "12.50", true)}}),
                       Group(kUnmatched, {{pending}, {Card(302, kUnmatched, kVat, "7", true)}})});
    const PaintedTexts painted = Paint();
    EXPECT_TRUE(painted.Has(QStringLiteral("查验中")));
    EXPECT_TRUE(painted.Has(QStringLiteral("¥12.50")));
    EXPECT_TRUE(painted.Has(QStringLiteral("¥7")));
    // Goes through the drawn texts one by one and trims them, since a lone sign with blanks around
    // it would slip past an exact search.
    for (const auto& drawn : painted.Texts())
        EXPECT_NE(drawn.text.trimmed(), QStringLiteral("¥")) << "a bare yen sign";

    // The drag picture writes the amount as the cards do.
    EXPECT_EQ(CardGridPainter::AmountText(QString()), QString());
    EXPECT_EQ(CardGridPainter::AmountText(QStringLiteral("7")), QStringLiteral("¥7"));
}

// Open, the group takes 4 rows: its name, the stack header and two cards. Folded, the cards go and
// 2 remain. The header stays in row 1, so the same point opens it again; the notification's state
// tells the result, 0 for folded and 1 for open.
TEST_F(CardGridTest, StackHeaderClickFoldsAndUnfolds)
{
    m_grid->SetGroups({Group("交通", {{Card(1, "交通", kQuota, "10"), Card(2, "交通", kQuota, "10")}})});
    EXPECT_EQ(m_grid->GetContentHeight(), 4 * kRow);

    Press(RowPoint(1));
    ASSERT_EQ(m_notes.size(), 1u);
    ExpectNote(m_notes[0], LVEXN_GROUPTOGGLE, 0, 0, 0, false, false, QPoint());
    EXPECT_FALSE(m_grid->GetGroups()[0].vecMerge[0].bExpand);
    EXPECT_EQ(m_grid->GetContentHeight(), 2 * kRow);
    PaintedTexts painted = Paint();
    EXPECT_TRUE(painted.Has(QStringLiteral("︾")));
    EXPECT_FALSE(painted.Has(QStringLiteral("发票号码:10001")));

    Press(RowPoint(1));
    ASSERT_EQ(m_notes.size(), 2u);
    EXPECT_EQ(m_notes[1].nState, 1);
    EXPECT_EQ(m_grid->GetContentHeight(), 4 * kRow);
}

TEST_F(CardGridTest, ItemHeightKeepsItsValueForZeroAndBelow)
{
    m_grid->SetGroups({Group("交通", {{Card(1, "交通", kVat, "1")}})});
    // Heights of zero and below are ignored rather than clamped, so the 40 from before stays. With
    // 30 the two rows give 60, and the card starts at 30 and is 29 high.
    m_grid->SetItemHeight(0);
    m_grid->SetItemHeight(-5);
    EXPECT_EQ(m_grid->GetItemHeight(), 40);
    m_grid->SetItemHeight(30);
    EXPECT_EQ(m_grid->GetItemHeight(), 30);
    EXPECT_EQ(m_grid->GetContentHeight(), 60);
    EXPECT_EQ(m_grid->GetGroups()[0].vecMerge[0].vecCards[0].rcItem, QRect(0, 30, Viewport()->width(), 29));
}

// The bill pane counts all cards of a stack, the paper pane just the matched ones: with one page
// of two it says ×1, and with none the header stays without count and arrow.
TEST_F(CardGridTest, PaperPaneNamesAStackOnlyWhileItHoldsAPage)
{
    auto quotaStack = [](bool secondMatched) {
        return std::vector<ScanCardInfo>{Card(1, "交通", kQuota, "10"), Card(2, "交通", kQuota, "10", secondMatched)};
    };
    struct Case { int mode; bool matched; QString expected; };
    const Case cases[] = {
        {1, false, QStringLiteral("×2")},
        {2, false, QString()},
        {2, true, QStringLiteral("×1")},
    };
    for (const Case& c : cases) {
        m_grid->SetMode(c.mode);
        // The second group is a stack of two matched pages that must add neither a count nor an
        // arrow; if it did, the exact count below would be off.
        m_grid->SetGroups({Group("交通", {quotaStack(c.matched)}),
                           Group(kUnmatched, {{Card(7, kUnmatched, kQuota, "5", true), Card(8, kUnmatched, kQuota, "5", true)}})});
        const PaintedTexts painted = Paint();
        int counts = 0;
        for (const auto& text : painted.Texts())
            counts += text.text.startsWith(QStringLiteral("×")) ? 1 : 0;
        // Counts the texts that begin with × instead of asking for the expected one, so that a
        // wrong or additional count fails as well.
        EXPECT_EQ(counts, c.expected.isEmpty() ? 0 : 1) << "mode " << c.mode << " matched " << c.matched;
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(painted.Has(c.expected));
        }
        EXPECT_EQ(painted.Has(QStringLiteral("︽")), !c.expected.isEmpty());
    }
}

TEST_F(CardGridTest, PaperPaneShowsFreeSlotsAndTheDropTargetDuringADrag)
{
    ShowPaperPane();
    PaintedTexts painted = Paint();
    // The group title 未匹配发票 is not among the three, as the count goes by whole texts.
    EXPECT_EQ(painted.Count(QStringLiteral("未匹配")), 3);  // card 2 and both quota cards
    EXPECT_FALSE(painted.Has(QStringLiteral("可放置")));

    Press(RowPoint(1, 70));
    // The dragged card's picture rides in its own window under the cursor, never in the way of input.
    auto* picture = m_grid->findChild<CardDragImage*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_TRUE(picture->isWindow());
    EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(picture->size(), QSize(Viewport()->width(), kRow - 1));
    MoveHeld(RowPoint(2, 90));
    // The picture keeps the point at which the card was grabbed under the cursor: the press was 70
    // pixels from the left and half a row below the card's top, and that offset is taken off the
    // new cursor position.
    EXPECT_EQ(picture->pos(), Viewport()->mapToGlobal(RowPoint(2, 90)) - QPoint(70, kRow / 2));
    painted = Paint();
    EXPECT_TRUE(painted.Has(QStringLiteral("可放置")));
    EXPECT_TRUE(painted.Has(QStringLiteral("¥30")));
    // Card 2 under the cursor says 可放置 in place of 未匹配, so the three labels become two; its amount
    // stays visible.
    EXPECT_EQ(painted.Count(QStringLiteral("未匹配")), 2);
    Release(RowPoint(2));
    EXPECT_FALSE(picture->isVisible());
}

// Of the four combinations of pane and match, the matched page in the paper pane is the one that
// can be dragged. The press alone starts the drag, without any movement.
TEST_F(CardGridTest, DragsStartOnlyInThePaperPaneFromMatchedCards)
{
    struct Case { int mode; bool matched; bool drags; };
    const Case cases[] = {{1, true, false}, {1, false, false}, {2, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        m_grid->SetMode(c.mode);
        m_grid->SetGroups({Group("交通", {{Card(1, "交通", kVat, "1", c.matched)}})});
        // The press of the case before may have left card 1 selected, and a press on a selected
        // card is treated differently, so every case starts without a selection.
        m_grid->SetSelectedCard(-1);
        Press(RowPoint(1));
        EXPECT_EQ(m_grid->IsDragging(), c.drags) << "mode " << c.mode << " matched " << c.matched;
        Release(RowPoint(1));
        EXPECT_FALSE(m_grid->IsDragging());
    }
}

TEST_F(CardGridTest, ClicksSelectionAndHighlightNotifyTheirCards)
{
    m_grid->SetGroups({Group("交通", {{Card(1, "交通", kVat, "1")}, {Card(2, "交通", kVat, "2")}}),
                       Group("餐饮", {{Card(2, "餐饮", kVat, "3")}})});
    Press(RowPoint(1, 33));
    ASSERT_EQ(m_notes.size(), 1u);
    ExpectNote(m_notes[0], LVEXN_CARDCLICK, 1, 1, 0, false, false, RowPoint(1, 33));
    EXPECT_EQ(m_grid->GetSelectedCard(), 1);
    // Neither press is reported: the first changes no selection, the second meets no card.
    // SelectCardAt differs on a header, where it clears the selection and reports -1.
    Press(RowPoint(1));  // already selected
    Press(RowPoint(0));  // a group header is not hit
    EXPECT_EQ(m_notes.size(), 1u);

    m_notes.clear();
    m_grid->SelectCardAt(5, 2 * kRow + 3);
    ASSERT_EQ(m_notes.size(), 1u);
    ExpectNote(m_notes[0], LVEXN_CARDCLICK, 0, 2, 0, false, false, QPoint(5, 2 * kRow + 3));
    EXPECT_EQ(m_grid->GetSelectedCard(), 2);
    m_grid->SelectCardAt(5, 3 * kRow + 3);  // the header of 餐饮: no card, and the owner hears so
    EXPECT_EQ(m_grid->GetSelectedCard(), -1);
    ASSERT_EQ(m_notes.size(), 2u);
    ExpectNote(m_notes[1], LVEXN_CARDCLICK, 0, -1, 0, false, false, QPoint(5, 3 * kRow + 3));

    m_notes.clear();
    // Highlighting goes by id and visits every card that has it, across groups. An id of -1 fits
    // no card and so reports nothing.
    m_grid->HighlightCard(2);  // two cards carry id 2: one notification each
    ASSERT_EQ(m_notes.size(), 2u);
    ExpectNote(m_notes[1], LVEXN_CARDCLICK, 0, 2, 0, false, false, QPoint());
    EXPECT_EQ(m_grid->GetHighlightedCard(), 2);
    m_grid->HighlightCard(-1);
    EXPECT_EQ(m_notes.size(), 2u);

    m_notes.clear();
    // Setting the selection from code is silent, so an owner can do it while handling a
    // notification without getting another one.
    m_grid->SetSelectedCard(1);
    EXPECT_EQ(m_grid->GetSelectedCard(), 1);
    EXPECT_TRUE(m_notes.empty());
}

TEST_F(CardGridTest, DropsNotifyTheirTargets)
{
    ShowPaperPane();
    // On a free row: the page goes to that invoice.
    Press(RowPoint(1, 70));
    ASSERT_TRUE(m_grid->IsDragging());
    // The press has already reported a click on card 101; clearing it leaves just what the
    // movement causes.
    m_notes.clear();
    MoveHeld(RowPoint(2, 70));
    ASSERT_EQ(m_notes.size(), 1u);
    ExpectNote(m_notes[0], LVEXN_DRAGOVER, 0, 2, 0, false, false, RowPoint(2, 70));
    EXPECT_EQ(m_grid->GetHighlightedCard(), 2);
    MoveHeld(RowPoint(2, 90));  // the same card again: no news
    EXPECT_EQ(m_notes.size(), 1u);
    Release(RowPoint(2, 80));
    ASSERT_EQ(m_notes.size(), 2u);
    ExpectNote(m_notes[1], LVEXN_DROP, 0, 101, 2, true, false, RowPoint(2, 80));
    EXPECT_FALSE(m_grid->IsDragging());
    EXPECT_EQ(m_grid->GetHighlightedCard(), -1);

    // On the header of "未匹配发票": the page is released, and the drop landed on no free row.
    m_notes.clear();
    // Card 101 is still selected from the first drag, so this press adds no click and the record
    // begins with the drop.
    Press(RowPoint(1));
    Release(RowPoint(6));
    ASSERT_EQ(m_notes.size(), 3u);
    ExpectNote(m_notes[0], LVEXN_DROP, 1, 101, -1, true, false, RowPoint(6));
    // The click that comes with the drop is placed at the middle of the dragged card, not at the
    // cursor. With rows of 40 the card starts at 40 and is 39 high, so y is 40 + 19 = 59.
    const QPoint centre(Viewport()->width() / 2, kRow + (kRow - 1) / 2);
    ExpectNote(m_notes[1], LVEXN_CARDCLICK, 1, 101, 0, false, false, centre);
    // The closing drop has the two matched flags the other way round from the first and no target
    // invoice.
    ExpectNote(m_notes[2], LVEXN_DROP, 0, 101, -1, false, true, RowPoint(6));

    // On itself: a click on the dragged card, then a drop on nothing.
    m_notes.clear();
    Press(RowPoint(7));  // page 300 of "未匹配发票"
    // Page 300 was not selected before, so this press does report a click, and the release adds
    // two more notifications.
    ASSERT_EQ(m_notes.size(), 1u);
    ExpectNote(m_notes[0], LVEXN_CARDCLICK, 1, 300, 0, false, false, RowPoint(7));
    Release(RowPoint(7, 200));
    ASSERT_EQ(m_notes.size(), 3u);
    ExpectNote(m_notes[1], LVEXN_CARDCLICK, 1, 300, 0, false, false, QPoint(Viewport()->width() / 2, 7 * kRow + (kRow - 1) / 2));
    ExpectNote(m_notes[2], LVEXN_DROP, 0, 300, -1, false, true, RowPoint(7, 200));
}

TEST_F(CardGridTest, AKeyDuringADragCancelsItSilentlyAndIsSwallowed)
{
    ShowPaperPane();
    m_edit->setFocus();
    Press(RowPoint(1));
    ASSERT_TRUE(m_grid->IsDragging());
    m_notes.clear();
    // The key goes to the line edit, which has the focus, and not to the grid. The grid must
    // therefore see keys meant for other widgets while it drags, and the empty line edit shows
    // that it kept this one.
    QTest::keyClick(m_edit, Qt::Key_A);
    EXPECT_FALSE(m_grid->IsDragging());
    EXPECT_TRUE(m_notes.empty());
    EXPECT_TRUE(m_edit->text().isEmpty());
    Release(RowPoint(2));  // the button comes up after the cancel: no drop
    EXPECT_TRUE(m_notes.empty());

    QTest::keyClick(m_edit, Qt::Key_B);  // no drag, keys flow again
    EXPECT_EQ(m_edit->text(), QStringLiteral("b"));
}

TEST_F(CardGridTest, ContextMenuDeletesScans)
{
    ShowPaperPane();
    struct Case { int row; int choice; bool deleteEnabled; int code; int value1; };
    // Row 1 is page 101 and row 7 page 300. Deleting one scan reports its id, deleting all reports
    // 0, and the free slot in row 2 has no scan to delete.
    const Case cases[] = {
        {1, 0, true, LVEXN_DELETECARD, 101},
        {7, 1, true, LVEXN_DELETEALL, 0},
        {2, -1, false, 0, 0},  // a free slot: "删除" greyed, the menu closed
    };
    for (const Case& c : cases) {
        m_notes.clear();
        bool shown = false;
        // Starts as the opposite of what is expected, so the check below cannot pass unless the
        // menu was really looked at.
        bool enabled = !c.deleteEnabled;
        QStringList captions;
        testsupport::GlyphFace menuFace;
        int menuPixels = 0;
        // Has to be queued before the press: the menu runs its own event loop inside Press, and
        // this timer fires there. Everything about the menu is copied out now, because it may be
        // gone once Press returns.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            menuFace = testsupport::FaceOfGlyph(menu->font(), QStringLiteral("删"));
            menuPixels = QFontInfo(menu->font()).pixelSize();
            for (QAction* action : menu->actions())
                captions << action->text();
            enabled = menu->actions().at(0)->isEnabled();
            if (c.choice < 0) {
                menu->close();
                return;
            }
            // Picks the entry by keyboard, which also closes the menu and so lets Press return.
            menu->setActiveAction(menu->actions().at(c.choice));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        Press(RowPoint(c.row), Qt::RightButton);
        ASSERT_TRUE(shown) << "row " << c.row;
        EXPECT_EQ(captions, (QStringList{QStringLiteral("删除"), QStringLiteral("全部删除")}));
        // 删 from the message boxes' face, not smeared by a fallback one.
        EXPECT_EQ(menuFace, testsupport::MessageBoxFaceOf(QStringLiteral("删")));
        // As large as the lists' rows, not the dialogs' smaller text.
        EXPECT_GE(menuPixels, QFontInfo(uikit::ScaledListFont(theCommonTool.GetDpiScale())).pixelSize());
        EXPECT_EQ(enabled, c.deleteEnabled) << "row " << c.row;
        if (c.code == 0) {
            EXPECT_TRUE(m_notes.empty());
            continue;
        }
        // Exactly one notification: the right press itself reports no click on the card.
        ASSERT_EQ(m_notes.size(), 1u) << "row " << c.row;
        ExpectNote(m_notes[0], c.code, 0, c.value1, 0, false, false, QPoint());
    }
}

TEST_F(CardGridTest, RightClickCancelsADragAndShowsNoMenuWithoutScans)
{
    m_grid->SetMode(2);
    m_grid->SetGroups({Group("交通", {{Card(1, "交通", kVat, "1")}, {Card(2, "交通", kVat, "2")}})});
    // Neither card has a page, so there is nothing to delete and no menu opens; if one did, Press
    // would wait here for it to close.
    Press(RowPoint(1), Qt::RightButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(m_notes.empty());

    // A right click during a drag ends the drag before the menu opens.
    ShowPaperPane();
    Press(RowPoint(1));
    ASSERT_TRUE(m_grid->IsDragging());
    m_notes.clear();
    // Starts as true so that it can turn false just by the timer finding the drag already over
    // while the menu is up.
    bool draggingAtMenu = true;
    QTimer::singleShot(0, [&] {
        draggingAtMenu = m_grid->IsDragging();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // The left button is still down from the drag, so both buttons are reported as held while the
    // right one is the cause.
    Mouse(QEvent::MouseButtonPress, RowPoint(2), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(draggingAtMenu);
    EXPECT_FALSE(m_grid->IsDragging());
    EXPECT_TRUE(m_notes.empty());
}

TEST_F(CardGridTest, UserScrollingNotifiesTheRequestedPositionFirstAndOwnerScrollingNothing)
{
    std::vector<std::vector<ScanCardInfo>> stacks;
    for (int id = 1; id <= 30; ++id)
        stacks.push_back({Card(id, "交通", kVat, QString::number(id))});
    m_grid->SetGroups({Group("交通", stacks)});
    QScrollBar* bar = m_grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Holds the scroll bar's value at the moment of the notification, which shows whether the
    // owner hears of a scroll before or after it takes place.
    int positionWhenNotified = -1;
    QObject::connect(m_grid, &CListViewEX::notification, [&](ListViewExDispInfo) { positionWhenNotified = bar->value(); });
    QWheelEvent up(QPointF(50, 50), Viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &up);
    ASSERT_EQ(m_notes.size(), 1u);
    // One notch up asks for three rows above the current position: 0 - 120. The owner gets that
    // figure as it is, while the bar stays at 0.
    ExpectNote(m_notes[0], LVEXN_SCROLL, -1, -3 * kRow, 0, false, false, QPoint());  // not clamped
    EXPECT_EQ(positionWhenNotified, 0);

    QWheelEvent down(QPointF(50, 50), Viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -60), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &down);
    ASSERT_EQ(m_notes.size(), 2u);
    // Half a notch moves half as far, 60 pixels down. The owner is told 60 while the bar still
    // stands at 0, and the bar follows afterwards.
    EXPECT_EQ(m_notes[1].nValue1, 3 * kRow / 2);
    EXPECT_EQ(positionWhenNotified, 0);
    EXPECT_EQ(bar->value(), 3 * kRow / 2);

    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(m_notes.size(), 3u);
    EXPECT_EQ(m_notes[2].nValue1, 3 * kRow / 2 + bar->pageStep());
    EXPECT_EQ(positionWhenNotified, 3 * kRow / 2);

    // Scrolling by the owner moves the grid without a notification, so two panes that follow each
    // other do not answer back and forth.
    m_grid->ScrollToPosition(QPoint(0, 200));
    EXPECT_EQ(m_grid->GetScrollPosition(), 200);
    EXPECT_EQ(m_notes.size(), 3u);
}

TEST_F(CardGridTest, DragNearTheEdgesScrollsByAFifthOfTheDistance)
{
    std::vector<std::vector<ScanCardInfo>> stacks;
    for (int id = 1; id <= 40; ++id)
        stacks.push_back({Card(id, "交通", kVat, QString::number(id), true)});
    m_grid->SetMode(2);
    m_grid->SetGroups({Group("交通", stacks)});
    // 400 pixels are ten whole rows, so RowPoint still hits the middle of a row. All cards are
    // matched, as the press could not start a drag otherwise.
    m_grid->ScrollToPosition(QPoint(0, 400));
    const int height = Viewport()->height();

    Press(RowPoint(3));
    ASSERT_TRUE(m_grid->IsDragging());
    // 37 pixels above the view's top edge: (0.06 height + 37) / 5, truncated, per tick.
    m_notes.clear();
    MoveHeld(QPoint(60, -37));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !m_notes.empty() && m_notes.back().hdr.code == LVEXN_SCROLL; }));
    // Ticks go on while the test waits, so the first scroll is the one to compare; later ones
    // start from a position already moved.
    const ListViewExDispInfo firstUp = *std::find_if(m_notes.begin(), m_notes.end(),
                                                     [](const ListViewExDispInfo& n) { return n.hdr.code == LVEXN_SCROLL; });
    EXPECT_EQ(firstUp.nState, -1);
    // With a view 400 pixels high the band is 24, so the step is (24 + 37) / 5 = 12.2, cut to 12,
    // and the first request is 388.
    EXPECT_EQ(firstUp.nValue1, 400 - static_cast<int>((0.06 * height + 37) / 5.0));

    // Inside the view below the band: the scrolling stops.
    MoveHeld(QPoint(60, height / 2));
    QTest::qWait(30);  // time is the subject: a tick already due may still come
    // Read after the pause, so that a late tick is already included and the next expected position
    // starts from the right place.
    const int resting = m_grid->GetScrollPosition();
    m_notes.clear();
    QTest::qWait(30);  // time is the subject: several scroll ticks' worth pass without a scroll
    EXPECT_TRUE(m_notes.empty());

    // 23 pixels below the bottom: 23 / 5 = 4 per tick.
    MoveHeld(QPoint(60, height + 23));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return std::any_of(m_notes.begin(), m_notes.end(), [](const ListViewExDispInfo& n) { return n.hdr.code == LVEXN_SCROLL; });
    }));
    const ListViewExDispInfo firstDown = *std::find_if(m_notes.begin(), m_notes.end(),
                                                       [](const ListViewExDispInfo& n) { return n.hdr.code == LVEXN_SCROLL; });
    EXPECT_EQ(firstDown.nValue1, resting + 4);
    Release(QPoint(60, height + 23));
    EXPECT_FALSE(m_grid->IsDragging());
}

TEST_F(CardGridTest, MatchedCardsCarryTheTickAndTheSelectedCardIsBlue)
{
    m_grid->SetGroups({Group("交通", {{Card(1, "交通", kVat, "1", true)}, {Card(2, "交通", kVat, "2")}})});
    m_grid->SetSelectedCard(2);
    const QImage image = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int width = Viewport()->width();
    // Counts clearly green pixels in the last quarter of a row, where the tick is drawn. The blue
    // of a selected card, with green 100 and blue 255, does not count.
    auto greenIn = [&](int row) {
        int count = 0;
        for (int y = row * kRow; y < (row + 1) * kRow - 1; ++y)
            for (int x = width * 3 / 4; x < width; ++x) {
                const QColor c(image.pixel(x, y));
                count += (c.green() > 150 && c.red() < 120 && c.blue() < 120) ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(greenIn(1), 50);
    EXPECT_EQ(greenIn(2), 0);
    // Both samples lie close to the right edge, away from the writing, so they meet the bare
    // background: blue for the selected row 2, white for row 1.
    EXPECT_EQ(QColor(image.pixel(width - 4, 2 * kRow + kRow / 2)), QColor(50, 100, 255));
    EXPECT_EQ(QColor(image.pixel(width - 4, kRow + 3)), QColor(Qt::white));
}

TEST_F(CardGridTest, TheSelectedUnmatchedPageShowsItsCheckStateInWhite)
{
    m_grid->SetMode(2);
    m_grid->SetGroups({Group(kUnmatched, {{Card(11, kUnmatched, kVat, "3", true)}, {Card(12, kUnmatched, kVat, "4", true)}})});
    m_grid->SetSelectedCard(11);
    const QImage image = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int width = Viewport()->width();
    // Pixels of the check state's column (the last quarter of a row) by colour: grey text on the
    // row that is not selected, none on the selected blue row.
    auto count = [&](int row, auto&& is) {
        int n = 0;
        for (int y = row * kRow + 2; y < (row + 1) * kRow - 2; ++y)
            for (int x = width * 3 / 4; x < width - 2; ++x) n += is(QColor(image.pixel(x, y))) ? 1 : 0;
        return n;
    };
    // Grey means three nearly equal channels of middle brightness. White is too bright and the
    // selection's blue too uneven; an even blend of the two has equal channels only when red is
    // already near 239, above the limit of 180.
    const auto grey = [](const QColor& c) {
        return std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() > 60 && c.red() < 180;
    };
    // Row 1 is the selected page 11 and row 2 page 12. The second check proves that the grey text
    // is found where it is expected, without which the zero would mean little.
    EXPECT_EQ(count(1, grey), 0);
    EXPECT_GT(count(2, grey), 20);
}
