/*
 * Checks how scanned pages are paired with the invoices of a bill, and when the timers that
 * refresh those pages hand over and stop. Pages and two layouts, one for the paper and one for the
 * bill, go into an opening or a refresh, which changes both layouts in place. The tests then read
 * the result back by walking the two layouts side by side, one group and one stack at a time. A
 * refresh works on layouts that an opening has already filled, so the opening comes first. The
 * timer rule is tested apart from the layouts, as a sequence of ticks whose result depends on the
 * page count, the fetch and the pages' states.
 */
#include "review/ScanPageMatching.h"
#include "review/ScanRefreshTimerRule.h"

#include <gtest/gtest.h>

namespace {

// Title expected on the group that holds pages without an invoice, in both layouts. Where just the
// kind of group matters, the helpers ask IsUnmatched() instead.
const QString kUnmatched = QStringLiteral("未匹配发票");

// A bill card of an invoice with the given type, code, number and amount.
ScanCardInfo Invoice(int invId, int type, const QString& code, const QString& number, const QString& amount)
{
    ScanCardInfo card;
    card.nId = invId;
    card.nInvType = type;
    card.strInvCode = code;
    card.strInvNumber = number;
    card.strAmount = amount;
    // Name and print number equal the ones Page() sets, so a type that compares them, such as 20
    // or 27, fits by default and a case has to override the page's value to break it.
    card.strName = QStringLiteral("张三");
    card.strPrintNumber = QStringLiteral("P-1");
    card.strFeeType = QStringLiteral("交通");
    return card;
}

ScanCheckInfo Page(int scanId, int type, const QString& code, const QString& number, const QString& amount)
{
    ScanCheckInfo page;
    page.scanId = scanId;
    page.invoiceTypeCode = type;
    // Gives "类型1" for type 1. Invoice() sets no type text, so this one shows that a card was
    // filled from a page.
    page.invoiceTypeText = QStringLiteral("类型%1").arg(type);
    page.invoiceCode = code;
    page.invoiceNumber = number;
    page.amountTax = amount;
    page.name = QStringLiteral("张三");
    page.printNumber = QStringLiteral("P-1");
    page.costType = QStringLiteral("交通");
    // The timer test counts a page in state 2 as finished and one in state 4 as still being
    // recognised.
    page.examineStateCode = 2;
    return page;
}

// One fee group, one card per stack.
std::vector<ScanCardGroup> BillLayout(const std::vector<ScanCardInfo>& cards)
{
    // With a single group, the position of an invoice in the input is also its stack index, so
    // expected results can be written in the order of the invoices.
    ScanCardGroup group;
    group.strGroupName = QStringLiteral("交通");
    for (const ScanCardInfo& card : cards) {
        ScanCardMergeNode stack;
        stack.vecCards.push_back(card);
        group.vecMerge.push_back(stack);
    }
    return {group};
}

const ScanCardInfo& CardAt(const std::vector<ScanCardGroup>& layout, size_t group, size_t stack)
{
    // at() throws for a missing group, stack or card, which fails the test instead of reading past
    // the end. The reference points into the layout and holds until that layout is changed.
    return layout.at(group).vecMerge.at(stack).vecCards.at(0);
}

// Page ids listed in "未匹配发票".
std::vector<int> UnmatchedPages(const std::vector<ScanCardGroup>& layout)
{
    // In the unmatched group nId is the page's id in both layouts, while elsewhere in the bill
    // layout it stays the invoice's id.
    std::vector<int> ids;
    for (const ScanCardGroup& group : layout)
        if (group.IsUnmatched())
            for (const ScanCardMergeNode& stack : group.vecMerge)
                ids.push_back(stack.vecCards.at(0).nId);
    return ids;
}

// Which page each bill card got in the paper layout: its id when matched, 0 for a free slot.
std::vector<int> PairedPages(const std::vector<ScanCardGroup>& paper, const std::vector<ScanCardGroup>& bill)
{
    // Looks up each bill row at the same group and stack of the paper layout, which relies on both
    // having the same shape. With three invoices and page 11 on the second, the result is {0, 11,
    // 0}.
    std::vector<int> pages;
    for (size_t g = 0; g < bill.size(); ++g) {
        // Skipped without shifting g, so fee groups after the unmatched one are still compared
        // with their counterpart.
        if (bill[g].IsUnmatched())
            continue;
        for (size_t s = 0; s < bill[g].vecMerge.size(); ++s) {
            const ScanCardInfo& paperCard = CardAt(paper, g, s);
            // Both panes have to agree that a row is paired; the ids alone would not show a flag
            // set on one side only.
            EXPECT_EQ(paperCard.bMatched, CardAt(bill, g, s).bMatched);
            pages.push_back(paperCard.bMatched ? paperCard.nId : 0);
        }
    }
    return pages;
}

}  // namespace

TEST(ScanPageMatching, EveryTypeRuleComparesItsOwnFields)
{
    // Page and card share the type in each row, so the table shows which fields that type looks
    // at. Type 20 fits with code "X" and number "Y" because amount and name agree; type 25 fails
    // on "100.01" against "100" although code and number agree.
    struct Case { int type; const char* code; const char* number; const char* amount; const char* name; const char* print; bool fits; };
    // The card: code "C", number "N", amount "100", name "张三", print number "P-1".
    const Case cases[] = {
        {1, "C", "N", "100.00", "", "", true},   {2, "C", "N", "100", "", "", true},
        {3, "C", "N", "100", "", "", true},      {4, "C", "N", "100", "", "", true},
        {10, "C", "N", "100", "", "", true},     {11, "C", "N", "100", "", "", true},
        {14, "C", "N", "100", "", "", true},     {15, "C", "N", "100", "", "", true},
        {21, "C", "N", "100", "", "", true},     {23, "C", "N", "100", "", "", true},
        {24, "C", "N", "100", "", "", true},     {25, "C", "N", "100", "", "", true},
        {28, "C", "N", "100", "", "", true},
        {1, "c", "N", "100", "", "", false},     // texts compare exactly, case included
        {23, "C", "X", "100", "", "", false},    {25, "C", "N", "100.01", "", "", false},
        {20, "X", "Y", "100", "张三", "", true},  // train tickets: amount and name only
        {22, "", "", "100", "张三", "", true},    {26, "", "", "100", "李四", "", false},
        {20, "C", "N", "99", "张三", "", false},
        {27, "X", "Y", "100", "", "P-1", true},  // itineraries: print number and amount
        {27, "C", "N", "100", "", "P-2", false},
        {99, "X", "Y", "100", "", "", true},     {101, "", "", "100.0", "", "", true},
        {99, "C", "N", "101", "", "", false},
        {5, "C", "N", "100", "张三", "P-1", false},  // no rule: never by its fields
        {0, "C", "N", "100", "张三", "P-1", false},
    };
    for (const Case& c : cases) {
        const ScanCardInfo card = Invoice(1, c.type, "C", "N", "100");
        ScanCheckInfo page = Page(9, c.type, c.code, c.number, c.amount);
        // Overrides the default even with an empty text. A type that wrongly compared the name
        // would then fail its row, as the card's name is never empty.
        page.name = QString::fromUtf8(c.name);
        page.printNumber = c.print;
        EXPECT_EQ(ScanFitsCard(page, card), c.fits) << "type " << c.type << " code " << c.code << " amount " << c.amount;
    }
}

TEST(ScanPageMatching, AmountsCompareAsNumbers)
{
    // Type 99 compares the amount alone, so nothing but the reading of the numbers decides here.
    // Blanks in front are ignored, "12abc" reads as 12, and an empty text equals "0.00".
    struct Case { const char* page; const char* card; bool fits; };
    const Case cases[] = {
        {"128.5", "128.50", true}, {"100", "100.00", true}, {" 7.0", "7", true},
        {"壹佰元", "0", true},   // a text that is no number reads 0
        {"壹佰元", "100", false}, {"12abc", "12", true}, {"", "0.00", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanFitsCard(Page(1, 99, "", "", c.page), Invoice(1, 99, "", "", c.card)), c.fits) << c.page;
}

TEST(ScanPageMatching, OpeningPairsPagesInOrderAndListsTheRestAsUnmatched)
{
    std::vector<ScanCardGroup> bill = BillLayout({Invoice(1, 1, "C1", "N1", "100"), Invoice(2, 23, "Q", "1", "10"),
                                                  Invoice(3, 23, "Q", "2", "10"), Invoice(4, 99, "", "", "50"),
                                                  Invoice(5, 99, "", "", "50")});
    // Starts empty: the opening gives it the bill's fee group and then adds the unmatched group to
    // both layouts.
    std::vector<ScanCardGroup> paper;
    const std::vector<ScanCheckInfo> pages = {
        Page(11, 1, "C1", "N1", "100.00"),   // takes invoice 1
        Page(12, 1, "C1", "N1", "100"),      // the same invoice again: the earlier page won
        Page(13, 23, "Q", "2", "10.0"),      // quota invoices pair by their own code and number
        Page(14, 23, "Q", "1", "10"),
        Page(15, 99, "", "", "50"),          // amount only: invoices of equal amount in layout order
        Page(16, 99, "", "", "50"),
        Page(17, 99, "", "", "50"),          // nothing left
    };
    OpenScanLayouts(pages, paper, bill);

    // One entry per invoice. Pages 13 and 14 come in the opposite order to invoices 2 and 3, so
    // they cross over; pages 15 and 16 take the two equal amounts in turn, and page 17 finds both
    // gone.
    EXPECT_EQ(PairedPages(paper, bill), (std::vector<int>{11, 14, 13, 15, 16}));
    EXPECT_EQ(UnmatchedPages(paper), (std::vector<int>{12, 17}));
    EXPECT_EQ(UnmatchedPages(bill), (std::vector<int>{12, 17}));
    ASSERT_EQ(paper.size(), 2u);
    EXPECT_EQ(paper.back().strGroupName, kUnmatched);
    // The bill pane keeps its invoice ids; the paper pane's matched row keeps the invoice's fields.
    EXPECT_EQ(CardAt(bill, 0, 0).nId, 1);
    EXPECT_EQ(CardAt(paper, 0, 0).strInvCode, QStringLiteral("C1"));
    // A page without invoice shows its own fields.
    const ScanCardInfo& lone = CardAt(paper, 1, 0);
    // A page without an invoice has bMatched set in the paper layout too. There the flag says that
    // the row shows a page; the group says whether an invoice belongs to it.
    EXPECT_TRUE(lone.bMatched);
    EXPECT_EQ(lone.strAmount, QStringLiteral("100"));
    EXPECT_EQ(lone.strInvType, QStringLiteral("类型1"));
    EXPECT_TRUE(paper.back().vecMerge[0].bExpand);
}

TEST(ScanPageMatching, PairingsByHandAndByTheServiceFollowTheVariant)
{
    const std::vector<ScanCardInfo> invoices = {Invoice(1, 1, "C1", "N1", "100"), Invoice(2, 1, "C2", "N2", "200"),
                                                Invoice(3, 20, "", "", "300")};
    // Both helpers change a copy of the page. With manual set, reimbId 2 pins the page to invoice
    // 2 and reimbId 0 keeps it released; without manual, reimbId is the service's pairing.
    auto manual = [](ScanCheckInfo page, int reimbId) { page.manual = true; page.reimbId = reimbId; return page; };
    auto byService = [](ScanCheckInfo page, int reimbId) { page.reimbId = reimbId; return page; };

    struct Case {
        const char* what;
        std::vector<ScanCheckInfo> pages;
        std::vector<int> opening;   // pages per invoice after opening
        std::vector<int> refresh;   // after a refresh of the same pages
    };
    // Opening and refresh differ in one row: page 11 fits invoice 1 but is recorded for invoice 2.
    // Opening walks the layout and stops at invoice 1, the first that fits, while a refresh goes
    // by the record and picks invoice 2.
    const Case cases[] = {
        {"by hand, whatever its fields and type", {manual(Page(11, 99, "X", "Y", "1"), 2)}, {0, 11, 0}, {0, 11, 0}},
        {"released by hand stays unmatched though its fields fit", {manual(Page(11, 1, "C1", "N1", "100"), 0)},
         {0, 0, 0}, {0, 0, 0}},
        {"an earlier page took the invoice", {Page(10, 1, "C2", "N2", "200"), manual(Page(11, 1, "Z", "Z", "0"), 2)},
         {0, 10, 0}, {0, 10, 0}},
        {"paired by the service: its invoice, or at opening a fitting one first in layout order",
         {byService(Page(11, 1, "C1", "N1", "100"), 2)}, {11, 0, 0}, {0, 11, 0}},
        {"paired by the service with an invoice an earlier page took",
         {Page(10, 1, "C2", "N2", "200"), byService(Page(11, 1, "Q", "Q", "5"), 2)}, {0, 10, 0}, {0, 10, 0}},
        {"paired by the service: a card of another type is never its own", {byService(Page(11, 1, "", "", "300"), 3)},
         {0, 0, 0}, {0, 0, 0}},
        {"train ticket by amount and name", {Page(11, 20, "A", "B", "300.0")}, {0, 0, 11}, {0, 0, 11}},
    };
    for (const Case& c : cases) {
        std::vector<ScanCardGroup> bill = BillLayout(invoices);
        std::vector<ScanCardGroup> paper;
        OpenScanLayouts(c.pages, paper, bill);
        EXPECT_EQ(PairedPages(paper, bill), c.opening) << c.what;
        // Runs on the layouts just opened, so it also has to undo pairings: in the row above,
        // invoice 1 must become a free slot again when page 11 moves to invoice 2.
        RefreshScanLayouts(c.pages, paper, bill);
        EXPECT_EQ(PairedPages(paper, bill), c.refresh) << c.what;
        ASSERT_EQ(paper.size(), 2u) << c.what;
        // Unmatched pages plus paired ones, the 3 invoices less the zeros, must add up to the
        // pages given. For pages 10 and 11 with {0, 10, 0} that is 1 + 3 - 2 = 2.
        EXPECT_EQ(UnmatchedPages(paper).size() + 3 - std::count(c.refresh.begin(), c.refresh.end(), 0), c.pages.size())
            << c.what;
    }
}

TEST(ScanPageMatching, RefreshReplacesTheUnmatchedGroupWhereItStood)
{
    std::vector<ScanCardGroup> bill = BillLayout({Invoice(1, 1, "C1", "N1", "100")});
    std::vector<ScanCardGroup> paper;
    OpenScanLayouts({Page(11, 1, "C1", "N1", "100"), Page(12, 1, "C9", "N9", "5")}, paper, bill);
    // The owner folded a stack and keeps its groups; a later fee group follows "未匹配发票".
    ScanCardGroup later;
    later.strGroupName = QStringLiteral("餐饮");
    ScanCardMergeNode stack;
    stack.vecCards.push_back(Invoice(2, 1, "C2", "N2", "20"));
    later.vecMerge.push_back(stack);
    // Added to the bill only, so the paper has two groups when the refresh starts and must come
    // out with three, in the bill's order.
    bill.push_back(later);

    RefreshScanLayouts({Page(12, 1, "C9", "N9", "5"), Page(13, 1, "C2", "N2", "20")}, paper, bill);
    ASSERT_EQ(paper.size(), 3u);
    EXPECT_EQ(paper[1].strGroupName, kUnmatched);
    EXPECT_EQ(bill[1].strGroupName, kUnmatched);
    EXPECT_EQ(UnmatchedPages(paper), (std::vector<int>{12}));
    EXPECT_FALSE(CardAt(bill, 0, 0).bMatched);  // page 11 is gone
    EXPECT_TRUE(CardAt(bill, 2, 0).bMatched);
    EXPECT_EQ(CardAt(paper, 2, 0).nId, 13);

    // Every page deleted: "未匹配发票" becomes empty and every row a free slot.
    bill.pop_back();
    paper.pop_back();
    RefreshScanLayouts({}, paper, bill);
    ASSERT_EQ(paper.size(), 2u);
    EXPECT_TRUE(paper.back().IsUnmatched());
    EXPECT_TRUE(paper.back().vecMerge.empty());
    EXPECT_TRUE(bill.back().vecMerge.empty());
    EXPECT_EQ(PairedPages(paper, bill), (std::vector<int>{0}));
}

TEST(ScanRefreshTimerRule, QuietTicksHandOverToTheConfirmingTimerThenStop)
{
    ScanCheckInfo done = Page(1, 1, "", "", "1");
    ScanCheckInfo recognising = done;
    recognising.examineStateCode = 4;
    const ScanTimerCommand none;
    // As the rows below use them, the first number is the timer that ends and the second the one
    // that follows, with 0 for none. A default command leaves the timers alone.
    const ScanTimerCommand toConfirm{1, 2, 1000};
    const ScanTimerCommand stop{2, 0, 0};

    // "before" is the page count known ahead of the fetch. A tick is quiet when the fetch returned
    // code 0 and a complete list, the count is unchanged and no page is being recognised; each of
    // the first four rows breaks one of these.
    struct Tick { int timer; int before; int code; bool complete; std::vector<ScanCheckInfo> pages; bool quiet; ScanTimerCommand command; };
    const Tick sequence[] = {
        {1, 0, 0, true, {done}, false, none},              // the number of pages changed
        {1, 1, 0, true, {recognising}, false, none},       // still being recognised
        {1, 1, 0, false, {done}, false, none},             // an upload not listed yet
        {1, 1, -100, true, {done}, false, none},           // the fetch failed
        {1, 1, 0, true, {done}, true, toConfirm},          // quiet: timer 2 takes over
        {2, 1, 0, true, {done, done}, false, none},        // busy: timer 2 keeps running
        {2, 2, 0, true, {done, done}, true, stop},         // quiet again: stop
        {3, 2, 0, true, {done, done}, true, none},         // another timer: nothing to do
    };
    ScanRefreshTimerRule rule;
    for (const Tick& tick : sequence) {
        // One rule object serves all ticks, in the order begin, fetch, end. EndTick() gets just
        // the timer's number, so it depends on what FetchDone() found in the same tick.
        rule.BeginTick(tick.before);
        EXPECT_EQ(rule.FetchDone(tick.code, tick.complete, tick.pages), tick.quiet) << "timer " << tick.timer;
        EXPECT_EQ(rule.EndTick(tick.timer), tick.command) << "timer " << tick.timer << " before " << tick.before;
    }
}
